#pragma once
// A host whose interfaces the test fixes, so address choices and MAC texts can be pinned.
#include "AddressProvider.h"

#include <utility>

class FixedAddressProvider : public AddressProvider {
 public:
  explicit FixedAddressProvider(std::vector<NetworkInterface> interfaces)
      : interfaces(std::move(interfaces)) {}
  std::vector<NetworkInterface> Interfaces() const override { return interfaces; }

 private:
  std::vector<NetworkInterface> interfaces;
};

// One wired adapter that is up, with the address 192.168.10.20 and MAC 02:1a:2b:3c:4d:5e.
inline std::shared_ptr<const AddressProvider> OneAdapterHost() {
  return std::make_shared<FixedAddressProvider>(std::vector<NetworkInterface>{
      {"lo", true, true, "127.0.0.1", {}},
      {"eth0", true, false, "192.168.10.20", {0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
  });
}
