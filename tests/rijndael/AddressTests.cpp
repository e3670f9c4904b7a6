// Which address CAES reports for this host, and the text form of the link-layer address.
#include "CAES.h"
#include "FixedAddressProvider.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

// Checks which IPv4 address CAES reports for a host and the text form of that address's link-layer
// bytes. Each case builds a CAES on a fixed list of interfaces, so the choice depends only on the
// list and never on the machine running the test. The list's order, each interface's up flag, its
// address and its link bytes decide the result. One last test reads the real host through the
// system provider and checks CAES against it.
const std::vector<std::uint8_t> kMac{0x02, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const std::vector<std::uint8_t> kOtherMac{0xaa, 0xbb, 0xcc, 0x00, 0x01, 0xff};

// The provider hands CAES exactly the given list, so these tests never read the machine's
// interfaces; the key text plays no part here.
CAES cipherOn(std::vector<NetworkInterface> interfaces) {
  return CAES(QStringLiteral("k"), std::make_shared<FixedAddressProvider>(std::move(interfaces)));
}

// One host's interface list with the IP and MAC texts expected for it; an empty text means CAES
// must report nothing.
struct HostCase {
  const char* name;
  std::vector<NetworkInterface> interfaces;
  QString ip;
  QString mac;
};
// Lets gtest print a failing case by its name instead of dumping the interface vectors.
void PrintTo(const HostCase& c, std::ostream* out) { *out << c.name; }


class HostAddresses : public ::testing::TestWithParam<HostCase> {};

// The MAC is asked for the reported IP, so a host that reports no IP (OnlyLoopback, NoInterfaces)
// must also give an empty MAC.
TEST_P(HostAddresses, FirstUpNonLoopbackIpv4InterfaceAndItsMac) {
  CAES cipher = cipherOn(GetParam().interfaces);
  EXPECT_EQ(cipher.GetIPAddress(), GetParam().ip);
  EXPECT_EQ(cipher.GetMacAddress(cipher.GetIPAddress()), GetParam().mac);
}

// In SkipsLoopbackDownAndAddressless, lo, the down eth0 and the addressless wlan0 are passed over,
// and eth1 wins over eth2 only by coming first; its MAC comes from kMac, not from the kOtherMac
// that the others hold.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostAddresses,
    ::testing::Values(
        HostCase{"OneAdapter", {{"eth0", true, false, "10.0.0.5", kMac}}, "10.0.0.5", "02:1a:2b:3c:4d:5e"},
        HostCase{"SkipsLoopbackDownAndAddressless",
                 {{"lo", true, true, "127.0.0.1", {}},
                  {"eth0", false, false, "10.0.0.5", kOtherMac},
                  {"wlan0", true, false, "", kOtherMac},
                  {"eth1", true, false, "172.16.1.9", kMac},
                  {"eth2", true, false, "172.16.2.9", kOtherMac}},
                 "172.16.1.9", "02:1a:2b:3c:4d:5e"},
        HostCase{"TunnelWithoutLinkAddress", {{"tun0", true, false, "10.8.0.2", {}}}, "10.8.0.2", ""},
        HostCase{"OnlyLoopback", {{"lo", true, true, "127.0.0.1", {}}}, "", ""},
        HostCase{"NoInterfaces", {}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The MAC lookup takes any listed holder of the address, even the down eth1; an address nobody
// holds, or an empty one, gives a null QString.
TEST(HostAddresses, MacOfAnyHeldAddressButNotOfAnUnknownOne) {
  CAES cipher = cipherOn({{"eth0", true, false, "10.0.0.5", kMac},
                          {"eth1", false, false, "10.0.0.6", kOtherMac}});
  EXPECT_EQ(cipher.GetMacAddress(QStringLiteral("10.0.0.6")), QStringLiteral("aa:bb:cc:00:01:ff"));
  EXPECT_EQ(cipher.GetMacAddress(QStringLiteral("10.0.0.7")), QString());
  EXPECT_EQ(cipher.GetMacAddress(QString()), QString());
}

// The real host: whatever it has, what CAES reports must be a usable, non-loopback IPv4 address
// that the system itself lists.
TEST(SystemAddressProvider, ReportsAnAddressTheSystemLists) {
  SystemAddressProvider system;
  std::vector<NetworkInterface> interfaces = system.Interfaces();
  ASSERT_FALSE(interfaces.empty()) << "every Linux host has at least a loopback interface";
  // The default constructor reads the real host, so its answer is checked against the same system
  // list fetched above.
  CAES cipher;
  QString ip = cipher.GetIPAddress();
  if (ip.isEmpty()) GTEST_SKIP() << "this host has no non-loopback IPv4 interface that is up";
  in_addr parsed{};
  ASSERT_EQ(inet_pton(AF_INET, ip.toLatin1().constData(), &parsed), 1) << ip.toStdString();
  EXPECT_FALSE(ip.startsWith(QStringLiteral("127.")));
  auto holder = std::find_if(interfaces.begin(), interfaces.end(),
                             [&](const NetworkInterface& i) { return i.ipv4Address == ip; });
  ASSERT_NE(holder, interfaces.end());
  EXPECT_TRUE(holder->up);
  // The MAC text is empty exactly when the interface holding the address has no link bytes.
  EXPECT_EQ(cipher.GetMacAddress(ip).isEmpty(), holder->linkAddress.empty());
}

}  // namespace
