// The addresses the host's board and stderr give to join it, on a machine
// of the test's own (test_lan.h) with more interfaces than eth0: one up
// without a carrier (a veth whose peer is down), listed first, which no
// other machine can reach; and one with three addresses, by which the
// default route goes, listed last. The board shows those another player
// can use, the default route's first, three of them and how many more;
// stderr all of them, in that order. Skipped, saying why, where namespaces
// cannot be made.

#include <gtest/gtest.h>

#include "network_play.h"
#include "test_lan.h"
#include "wait.h"

namespace {

TEST(HostAddresses, TheBoardShowsTheUsableOnesTheDefaultRoutesFirst)
{
    TestLan lan(2);
    if (!lan.made())
        GTEST_SKIP() << "no network of the test's own: " << lan.why();
    const std::vector<std::vector<std::string>> setup = {
        {"ip", "link", "add", "dead0", "type", "veth", "peer", "name", "dead1"},
        {"ip", "address", "add", "198.51.100.1/24", "dev", "dead0"},
        {"ip", "link", "set", "dead0", "up"},
        {"ip", "link", "add", "side0", "type", "veth", "peer", "name", "side1"},
        {"ip", "address", "add", "203.0.113.1/24", "dev", "side0"},
        {"ip", "address", "add", "203.0.113.2/24", "dev", "side0"},
        {"ip", "address", "add", "203.0.113.3/24", "dev", "side0"},
        {"ip", "link", "set", "side0", "up"},
        {"ip", "link", "set", "side1", "up"},
        {"ip", "route", "add", "default", "via", "203.0.113.254", "dev", "side0"},
    };
    for (const std::vector<std::string> &command : setup)
        ASSERT_EQ(lan.run_command_on(0, command), "");
    // side0's carrier comes when both its ends are up, in a moment.
    Waited carrier = wait_until(
        [&] {
            return lan.run_command_on(0, {"sh", "-c", "ip -o link show dev side0 | grep -q LOWER_UP"})
                .empty();
        },
        "side0's carrier", QUICK_SECONDS, 0.05);
    ASSERT_TRUE(carrier) << carrier.failure;

    Machine machine(SOUND_NONE);
    GameStart start = network_game(machine, {"--host", "--no-port-mapping", "--computer", "right"});
    start.command_prefix = lan.run_on(0);
    GameSession host(start);
    const std::string port = ":29190";
    const std::vector<std::string> board = {
        "Czekam na drugiego gracza. Dołącz:", "dromelka --join 203.0.113.1" + port,
        "dromelka --join 203.0.113.2" + port, "dromelka --join 203.0.113.3" + port,
        "i 1 inny adres"};
    host.wait_for([&](const Scene &s) { return notice_shown(s, board); },
                  "the board showing the three best addresses and one more");

    std::string said = stderr_of(host.process());
    Ending end = press_escape(host);
    EXPECT_TRUE(end.exited && end.code == 0) << end;
    std::string joins;
    for (const char *address : {"203.0.113.1", "203.0.113.2", "203.0.113.3", "192.0.2.1"})
        joins += std::string("dromelka: hosting; the other player joins with: dromelka --join ") +
                 address + port +
                 "\n";
    EXPECT_TRUE(has(said, joins)) << said;
    EXPECT_FALSE(has(said, "198.51.100.1")) << said;
}

}  // namespace
