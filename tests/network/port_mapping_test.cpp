// The host asks the home router for its port, and says what came of it:
// real games in a lab of namespaces with real routers (router_lab.h), the
// joiner on the lab's internet. One lab serves every case; each case says
// which ways the router answers, and leaves it answering all of them.
// Skipped, saying why, where namespaces cannot be made (not root).

#include <csignal>

#include <gtest/gtest.h>

#include "network/router/port_map.h"
#include "network/router/way.h"
#include "network_play.h"
#include "router_lab.h"
#include "wait.h"
#include "x_display.h"

namespace {

const std::string PORT = "29190";
const std::string OUTSIDE_JOIN = std::string(RouterLab::OUTSIDE) + ":" + PORT;
// The router thread's verdict comes within a few seconds; these only end
// a test that would otherwise hang.
constexpr double ANSWER_SECONDS = 20;

class PortMapping : public testing::Test {
protected:
    static void SetUpTestSuite() { lab_ = new RouterLab(); }
    static void TearDownTestSuite()
    {
        delete lab_;
        lab_ = nullptr;
    }
    void SetUp() override
    {
        if (!lab_->made())
            GTEST_SKIP() << "no lab of the test's own: " << lab_->why();
        ASSERT_EQ(lab_->answer(ANSWER_ALL), "");
    }
    void TearDown() override
    {
        if (lab_->made())
            lab_->answer(ANSWER_ALL);
    }

    // A game at a place of the lab, the computer at its side.
    static GameStart game_at(LabPlace place, const Machine &machine,
                             const std::vector<std::string> &options)
    {
        GameStart start = network_game(machine, options);
        start.command_prefix = lab_->run_on(place);
        return start;
    }
    static GameStart host_at(LabPlace place, const Machine &machine,
                             const std::vector<std::string> &more = {})
    {
        std::vector<std::string> options = {"--host", "--computer", "right", "--level", "hard"};
        options.insert(options.end(), more.begin(), more.end());
        return game_at(place, machine, options);
    }
    static GameStart join_at(LabPlace place, const Machine &machine, const std::string &address)
    {
        return game_at(place, machine,
                       {"--join", address, "--computer", "left", "--level", "hard"});
    }

    static RouterLab *lab_;
};
RouterLab *PortMapping::lab_ = nullptr;

// The host's one line on stderr of what the router answered, once it came.
std::string router_line(GameSession &host)
{
    std::string line;
    auto said = [&] {
        std::string text = stderr_of(host.process());
        for (const char *start : {"dromelka: from the internet: ", "dromelka: no router answered",
                                  "dromelka: the router"}) {
            size_t at = text.find(start);
            if (at != std::string::npos) {
                line = text.substr(at, text.find('\n', at) - at);
                return true;
            }
        }
        return false;
    };
    Waited waited = wait_until(said, "the host's line on the router", ANSWER_SECONDS);
    EXPECT_TRUE(waited) << waited.failure << "; it said: " << stderr_of(host.process());
    return line;
}

// "ADDRESS:PORT" of the command the host names for the internet.
std::string address_to_join(const std::string &line)
{
    const std::string before = "from the internet: dromelka --join ";
    size_t at = line.find(before);
    if (at == std::string::npos)
        return "";
    std::string rest = line.substr(at + before.size());
    return rest.substr(0, rest.find(' '));
}

bool forwarded(const std::string &rules, const std::string &to)
{
    return has(rules, "dnat ip to " + to);
}

// Both games under way, past ten coins: the join worked and both play.
void play_a_while(GameSession &host, GameSession &joiner)
{
    wait_for_both(
        {&host, &joiner},
        [](const Scene &s) { return playing_freely(s) && coins_taken(s) >= 10; },
        "the game under way past 10 coins", PLAY_SECONDS);
}

TEST_F(PortMapping, TheJoinerOnTheInternetJoinsTheRoutersAddressAndBothPlayToTheEnd)
{
    Machine host_machine(SOUND_NONE), join_machine(SOUND_NONE);
    GameSession host(host_at(HOME_0, host_machine));
    EXPECT_EQ(router_line(host), "dromelka: from the internet: dromelka --join " + OUTSIDE_JOIN);
    host.wait_for([](const Scene &s) {
        return notice_shown(s, {"Z internetu: dromelka --join " + OUTSIDE_JOIN});
    }, "the address from the internet on the host's board");
    EXPECT_TRUE(forwarded(lab_->forwards(), "192.0.2.10:" + PORT)) << lab_->forwards();

    GameSession joiner(join_at(JOINER, join_machine, OUTSIDE_JOIN));
    BoardComparison comparison;
    std::vector<Scene> ends = play_to_the_end({&host, &joiner}, &comparison);
    EXPECT_EQ(ends[0].right_score, ends[1].right_score);
    EXPECT_EQ(ends[0].left_score, ends[1].left_score);
    EXPECT_TRUE(comparison.disagreements.empty()) << comparison.disagreements[0];
    EXPECT_TRUE(forwarded(lab_->forwards(), "192.0.2.10:" + PORT))
        << "the mapping should stand through the game: " << lab_->forwards();
    // The router saw the joiner come from the internet.
    EXPECT_TRUE(has(stderr_of(host.process()), RouterLab::address(JOINER)))
        << stderr_of(host.process());

    Ending host_end = press_escape(host);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    EXPECT_FALSE(forwarded(lab_->forwards(), "192.0.2.10:")) << "gone after Escape: "
                                                             << lab_->forwards();
    press_escape(joiner);
}

// However the game ends but by a kill, the mapping goes with it.
TEST_F(PortMapping, TheWindowsCloseSigtermAndSigintRemoveTheMapping)
{
    struct Case {
        const char *how;
        int signal;  // 0: the window's close
    };
    for (const Case &c : {Case{"the window's close", 0}, Case{"SIGTERM", SIGTERM},
                          Case{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(c.how);
        Machine machine(SOUND_NONE);
        GameSession host(host_at(HOME_0, machine));
        EXPECT_EQ(address_to_join(router_line(host)), OUTSIDE_JOIN);
        ASSERT_TRUE(forwarded(lab_->forwards(), "192.0.2.10:" + PORT)) << lab_->forwards();
        if (c.signal)
            kill(host.process().pid, c.signal);
        else
            ask_to_close(host.window(), host.x());
        Ending end = host.wait_for_end();
        if (c.signal) {
            EXPECT_TRUE(end.ended && !end.exited && end.signal == c.signal)
                << "ended by the signal as before: " << end;
        } else {
            EXPECT_TRUE(end.exited && end.code == 0) << end;
        }
        EXPECT_FALSE(forwarded(lab_->forwards(), "192.0.2.10:")) << lab_->forwards();
    }
}

TEST_F(PortMapping, EachWayAloneMapsThePortAndTheJoinerPlays)
{
    struct Case {
        const char *way;
        unsigned answers;
        const char *router_logs;  // what the router logs of a request by that way
    };
    for (const Case &c : {Case{"PCP", ANSWER_PCP, "PCP request received"},
                          Case{"NAT-PMP", ANSWER_NAT_PMP, "NAT-PMP request received"},
                          Case{"UPnP-IGD", ANSWER_UPNP, "AddPortMapping"}}) {
        SCOPED_TRACE(c.way);
        ASSERT_EQ(lab_->answer(c.answers), "");
        size_t logged = lab_->home_router_log().size();
        Machine host_machine(SOUND_NONE), join_machine(SOUND_NONE);
        GameSession host(host_at(HOME_0, host_machine));
        EXPECT_EQ(address_to_join(router_line(host)), OUTSIDE_JOIN);
        EXPECT_TRUE(has(lab_->home_router_log().substr(logged), c.router_logs))
            << lab_->home_router_log().substr(logged);
        GameSession joiner(join_at(JOINER, join_machine, OUTSIDE_JOIN));
        play_a_while(host, joiner);
        press_escape(host);
        press_escape(joiner);
        EXPECT_FALSE(forwarded(lab_->forwards(), "192.0.2.10:")) << lab_->forwards();
    }
}

TEST_F(PortMapping, NoRouterAnsweringIsSaidWhileTheGameOnThisNetworkPlays)
{
    // Silent to PCP and NAT-PMP, and its UPnP found but never answering on
    // its control port: the slowest way of not answering.
    ASSERT_EQ(lab_->answer(ANSWER_UPNP_SEARCH), "");
    Machine host_machine(SOUND_NONE), join_machine(SOUND_NONE);
    GameSession host(host_at(HOME_0, host_machine));
    // The window came while the router was still being asked.
    Scene first = host.scene();
    host.expect(first, notice_shown(first, {"Pytam router o przekierowanie portu UDP " + PORT + "..."}),
                "the board saying it asks the router, at the window's first pictures");
    EXPECT_EQ(router_line(host),
              "dromelka: no router answered (UPnP-IGD, NAT-PMP, PCP); players on this network "
              "can join, from the internet only if UDP port " + PORT +
                  " is forwarded by hand to this machine's address 192.0.2.10");
    PortMap silent = {};
    silent.state = PORT_MAP_NONE;
    silent.obstacle = OBSTACLE_NO_ROUTER;
    silent.port = 29190;
    silent.local_address = "192.0.2.10";
    host.wait_for([&](const Scene &s) { return notice_shown(s, port_map_notice(&silent)); },
                  "the host's board saying no router answered");
    GameSession joiner(join_at(HOME_1, join_machine, "192.0.2.10:" + PORT));
    play_a_while(host, joiner);
    press_escape(host);
    press_escape(joiner);
}

TEST_F(PortMapping, ARouterBehindTheProvidersSharedAddressIsSaid)
{
    Machine machine(SOUND_NONE);
    GameSession host(host_at(CGN_HOME, machine));
    // Releases of miniupnpd tell it either way: no outside address at all,
    // or the shared one it has.
    std::string line = router_line(host);
    EXPECT_TRUE(has(line, ": it sits behind another router or the provider's shared address"))
        << line;
    PortMap behind = {};
    behind.state = PORT_MAP_NONE;
    behind.obstacle = OBSTACLE_BEHIND_ANOTHER;
    behind.outside = NO_OUTSIDE_ADDRESS;
    const std::string shared = "the router's outside address ";
    size_t at = line.find(shared);
    if (at != std::string::npos) {
        std::string rest = line.substr(at + shared.size());
        behind.outside = rest.substr(0, rest.find(' '));
        EXPECT_EQ(behind.outside.rfind("100.", 0), 0u) << line;
    }
    host.wait_for([&](const Scene &s) { return notice_shown(s, port_map_notice(&behind)); },
                  "the host's board saying the router sits behind another");
    press_escape(host);
}

TEST_F(PortMapping, APortHeldByAnotherMachineGivesAnotherWhichTheJoinerUses)
{
    // Another machine of the home holds the game's port outside, by UPnP:
    // newer releases of natpmpc refuse the lab's documentation address as
    // the router's public one, and upnpc takes such a router for one not
    // connected unless told to go on (-i).
    ASSERT_EQ(lab_->run(HOME_2, {"upnpc", "-i", "-a", "192.0.2.12", PORT, PORT, "UDP", "3600"}), "");
    ASSERT_TRUE(forwarded(lab_->forwards(), "192.0.2.12:" + PORT)) << lab_->forwards();
    Machine host_machine(SOUND_NONE), join_machine(SOUND_NONE);
    GameSession host(host_at(HOME_0, host_machine));
    std::string line = router_line(host);
    std::string address = address_to_join(line);
    ASSERT_TRUE(has(address, std::string(RouterLab::OUTSIDE) + ":")) << line;
    std::string given = address.substr(address.find(':') + 1);
    EXPECT_NE(given, PORT);
    EXPECT_TRUE(has(line, "(the router gave port " + given + ", not " + PORT + ")")) << line;
    host.wait_for([&](const Scene &s) {
        return notice_shown(s, {"Z internetu: dromelka --join " + address,
                                "(router dał port " + given + " zamiast " + PORT + ")"});
    }, "the port the router gave on the host's board");
    GameSession joiner(join_at(JOINER, join_machine, address));
    play_a_while(host, joiner);
    press_escape(host);
    press_escape(joiner);
    EXPECT_TRUE(forwarded(lab_->forwards(), "192.0.2.12:" + PORT)) << "the other's stays";
    lab_->run(HOME_2, {"upnpc", "-i", "-d", PORT, "UDP"});
}

TEST_F(PortMapping, TheRoutersRefusalIsSaidWithItsAnswer)
{
    // Mapping switched off for the host's machine. miniupnpd's PCP and
    // NAT-PMP look through every port before they refuse, longer than the
    // host asks; its UPnP refuses at once.
    ASSERT_EQ(lab_->restart_home_router({"deny 0-65535 192.0.2.10/32 0-65535"}), "");
    ASSERT_EQ(lab_->answer(ANSWER_UPNP), "");
    Machine machine(SOUND_NONE);
    GameSession host(host_at(HOME_0, machine));
    EXPECT_EQ(router_line(host),
              "dromelka: the router refused to forward UDP port " + PORT +
                  " (UPnP: 606 Action not authorized); from the internet only if UDP port " +
                  PORT + " is forwarded by hand to this machine's address 192.0.2.10");
    PortMap refused = {};
    refused.state = PORT_MAP_NONE;
    refused.obstacle = OBSTACLE_REFUSED;
    refused.port = 29190;
    refused.local_address = "192.0.2.10";
    refused.refusal = "UPnP: 606 Action not authorized";
    host.wait_for([&](const Scene &s) { return notice_shown(s, port_map_notice(&refused)); },
                  "the host's board saying the router refused, and how");
    press_escape(host);
    EXPECT_EQ(lab_->restart_home_router({}), "");
}

TEST_F(PortMapping, AShortLeaseIsRenewedBeforeItEnds)
{
    // A router that grants four seconds at most. Newer releases of
    // miniupnpd grant no lease shorter than two minutes.
    std::string why = lab_->restart_home_router({"min_lifetime=2", "max_lifetime=4"});
    if (has(why, "Minimum lifetime")) {
        EXPECT_EQ(lab_->restart_home_router({}), "");
        GTEST_SKIP() << "this release of miniupnpd grants no lease shorter than two minutes";
    }
    ASSERT_EQ(why, "");
    Machine host_machine(SOUND_NONE), join_machine(SOUND_NONE);
    GameSession host(host_at(HOME_0, host_machine));
    EXPECT_EQ(address_to_join(router_line(host)), OUTSIDE_JOIN);
    // Four renewals: past three leases.
    auto renewals = [] {
        std::string log = lab_->home_router_log();
        size_t count = 0;
        for (size_t at = log.find("PCP request received"); at != std::string::npos;
             at = log.find("PCP request received", at + 1))
            count++;
        return count;
    };
    EXPECT_TRUE(wait_until([&] { return renewals() >= 5; }, "four renewals", 60));
    EXPECT_TRUE(forwarded(lab_->forwards(), "192.0.2.10:" + PORT)) << lab_->forwards();
    GameSession joiner(join_at(JOINER, join_machine, OUTSIDE_JOIN));
    play_a_while(host, joiner);
    press_escape(host);
    press_escape(joiner);
    EXPECT_EQ(lab_->restart_home_router({}), "");
}

TEST_F(PortMapping, TwoGamesHostingInOneHomeGetAPortEach)
{
    Machine first_machine(SOUND_NONE), second_machine(SOUND_NONE), join_machine(SOUND_NONE);
    GameSession first(host_at(HOME_0, first_machine));
    std::string first_address = address_to_join(router_line(first));
    GameSession second(host_at(HOME_1, second_machine));
    std::string second_address = address_to_join(router_line(second));
    EXPECT_EQ(first_address, OUTSIDE_JOIN);
    ASSERT_TRUE(has(second_address, std::string(RouterLab::OUTSIDE) + ":")) << second_address;
    EXPECT_NE(second_address, first_address);
    std::string rules = lab_->forwards();
    EXPECT_TRUE(forwarded(rules, "192.0.2.10:" + PORT) && forwarded(rules, "192.0.2.11:" + PORT))
        << rules;
    GameSession joiner(join_at(JOINER, join_machine, second_address));
    play_a_while(second, joiner);
    press_escape(second);
    press_escape(joiner);
    press_escape(first);
    EXPECT_FALSE(forwarded(lab_->forwards(), "192.0.2.1")) << lab_->forwards();
}

TEST_F(PortMapping, NoPortMappingAsksTheRouterNothing)
{
    size_t logged = lab_->home_router_log().size();
    Machine machine(SOUND_NONE);
    GameSession host(host_at(HOME_0, machine, {"--no-port-mapping"}));
    // Longer than the router thread would take to ask every way.
    Scene later = host.wait_frames(30);
    host.expect(later, notice_shown(later, {"Czekam na drugiego gracza. Dołącz:"}),
                "the host waiting");
    host.expect(later, !notice_shown(later, {"Pytam router o przekierowanie portu UDP " + PORT + "..."}),
                "no word of the router");
    press_escape(host);
    std::string since = lab_->home_router_log().substr(logged);
    EXPECT_FALSE(has(since, "192.0.2.10")) << since;
    EXPECT_FALSE(has(stderr_of(host.process()), "router")) << stderr_of(host.process());
}

}  // namespace
