#pragma once
// The host's network interfaces as CAES sees them. The system provider reads them with
// getifaddrs; tests hand CAES a provider with fixed interfaces instead.
#include <QString>

#include <cstdint>
#include <vector>

struct NetworkInterface {
  QString name;
  bool up = false;
  bool loopback = false;
  QString ipv4Address;                  // dotted text; empty when the interface has none
  std::vector<std::uint8_t> linkAddress;  // hardware address; empty when the interface has none
};

class AddressProvider {
 public:
  virtual ~AddressProvider() = default;
  // In the order the system lists them.
  virtual std::vector<NetworkInterface> Interfaces() const = 0;
};

class SystemAddressProvider : public AddressProvider {
 public:
  std::vector<NetworkInterface> Interfaces() const override;
};
