/*
 * Builds the interface list from getifaddrs, which gives one entry per address, by merging the
 * entries that share a name into one NetworkInterface in first-seen order. Per interface it keeps
 * the first IPv4 address and the link-layer address.
 */
#include "AddressProvider.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <memory>

namespace {

struct IfaddrsDeleter {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// A linear search by name; a name not seen yet is appended, so the list keeps the system's order.
NetworkInterface& interfaceNamed(std::vector<NetworkInterface>& interfaces, const QString& name) {
  auto found = std::find_if(interfaces.begin(), interfaces.end(),
                            [&](const NetworkInterface& i) { return i.name == name; });
  if (found != interfaces.end()) return *found;
  NetworkInterface& added = interfaces.emplace_back();
  added.name = name;
  return added;
}

}  // namespace

std::vector<NetworkInterface> SystemAddressProvider::Interfaces() const {
  std::vector<NetworkInterface> interfaces;
  ifaddrs* raw = nullptr;
  // If getifaddrs fails the result is an empty list, not an error.
  if (getifaddrs(&raw) != 0) return interfaces;
  std::unique_ptr<ifaddrs, IfaddrsDeleter> list(raw);
  // getifaddrs lists one entry per address, so an interface shows up once per family.
  for (ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    NetworkInterface& item = interfaceNamed(interfaces, QString::fromLocal8Bit(entry->ifa_name));
    // Taken again from each entry of the interface; the last entry seen decides.
    item.up = (entry->ifa_flags & IFF_UP) != 0;
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    // An entry without an address still registers the interface and its flags.
    if (entry->ifa_addr == nullptr) continue;
    if (entry->ifa_addr->sa_family == AF_INET && item.ipv4Address.isEmpty()) {
      char text[INET_ADDRSTRLEN] = {};
      const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
        item.ipv4Address = QString::fromLatin1(text);
    } else if (entry->ifa_addr->sa_family == AF_PACKET) {
      const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
      // Clamped to the size of sll_addr, so a reported length larger than that field reads no
      // further.
      std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
      item.linkAddress.assign(link->sll_addr, link->sll_addr + length);
    }
  }
  return interfaces;
}
