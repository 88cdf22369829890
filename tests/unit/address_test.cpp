// This machine's addresses as the host shows them: those another machine
// can use, the default route's first, and the board's lines for them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/address.h"

namespace {

const std::string ROUTE_HEADING =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// A line of /proc/net/route: a default route when the destination and the
// mask are 0.
std::string route(const std::string &name, const std::string &destination, int flags, int metric,
                  const std::string &mask)
{
    char line[160];
    snprintf(line, sizeof line, "%s\t%s\t0102000A\t%04X\t0\t0\t%d\t%s\t0\t0\t0\n", name.c_str(),
             destination.c_str(), flags, metric, mask.c_str());
    return line;
}

TEST(Addresses, TheDefaultRoutesInterfaceIsRead)
{
    const struct {
        std::string routes, interface;
    } cases[] = {
        {ROUTE_HEADING + route("eth0", "0002000A", 1, 0, "00FFFFFF") +
             route("wlan0", "00000000", 3, 600, "00000000"),
         "wlan0"},
        // Of two default routes, the one of the lower metric.
        {ROUTE_HEADING + route("wlan0", "00000000", 3, 600, "00000000") +
             route("eth0", "00000000", 3, 100, "00000000"),
         "eth0"},
        // A default route that is not up is none.
        {ROUTE_HEADING + route("eth0", "00000000", 2, 0, "00000000"), ""},
        {ROUTE_HEADING + route("eth0", "0002000A", 1, 0, "00FFFFFF"), ""},
        {ROUTE_HEADING, ""},
        {"", ""},
        {"garbage\nmore garbage\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.routes);
        EXPECT_EQ(default_route_interface(c.routes), c.interface);
    }
}

TEST(Addresses, OnlyRunningInterfacesButTheLoopbackTheDefaultRoutesFirst)
{
    const std::vector<InterfaceAddress> all = {
        {"lo", "127.0.0.1", true, true},
        {"eth0", "192.0.2.7", false, false},  // up, no cable: no carrier
        {"docker0", "172.17.0.1", true, false},
        {"wlan0", "198.51.100.4", true, false},
        {"wlan0", "198.51.100.5", true, false},
        {"eth1", "203.0.113.9", true, false},
    };
    const struct {
        std::string default_interface;
        std::vector<std::string> addresses;
    } cases[] = {
        {"wlan0", {"198.51.100.4", "198.51.100.5", "172.17.0.1", "203.0.113.9"}},
        {"eth1", {"203.0.113.9", "172.17.0.1", "198.51.100.4", "198.51.100.5"}},
        // No default route, or one by an interface without an address of
        // its own, or one without a carrier: the interfaces' order.
        {"", {"172.17.0.1", "198.51.100.4", "198.51.100.5", "203.0.113.9"}},
        {"tun0", {"172.17.0.1", "198.51.100.4", "198.51.100.5", "203.0.113.9"}},
        {"eth0", {"172.17.0.1", "198.51.100.4", "198.51.100.5", "203.0.113.9"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.default_interface);
        EXPECT_EQ(usable_addresses(all, c.default_interface), c.addresses);
    }
}

TEST(Addresses, TheBoardShowsThreeAndSaysHowManyMore)
{
    const struct {
        int addresses;
        std::vector<std::string> more;  // the last line, if any
    } cases[] = {
        {1, {}}, {3, {}}, {4, {"i 1 inny adres"}}, {5, {"i 2 inne adresy"}},
        {7, {"i 4 inne adresy"}}, {8, {"i 5 innych adresow"}}, {15, {"i 12 innych adresow"}},
        {25, {"i 22 inne adresy"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.addresses);
        std::vector<std::string> addresses, lines = {"Czekam na drugiego gracza. Dolacz:"};
        for (int i = 0; i < c.addresses; i++) {
            addresses.push_back("192.0.2." + std::to_string(i + 1));
            if (i < NOTICE_ADDRESSES)
                lines.push_back("dromelka --join " + addresses.back() + ":4000");
        }
        lines.insert(lines.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(hosting_notice(addresses, 4000), lines);
    }
}

}  // namespace
