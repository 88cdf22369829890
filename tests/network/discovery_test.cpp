// Finding a game by broadcast, between machines on a network of the test's
// own (test_lan.h): each machine a network namespace on 192.0.2.0/24, its
// games on an Xvfb of its own, which they reach through its socket in
// /tmp/.X11-unix, seen from every network namespace. Where namespaces
// cannot be made (the test not run as root), each test says why and is
// skipped. Nothing is ever sent outside those namespaces: the joiner that
// looks runs in one.

#include <gtest/gtest.h>

#include "network_play.h"
#include "test_lan.h"

namespace {

// The game's own port, which a joiner that looks asks on: the machines are
// the test's, so nothing else holds it there.
const std::string GAME_PORT = "29190";

// A game on a machine of the network, the computer at its side.
GameStart on_the_lan(const TestLan &lan, int at, const Machine &machine,
                     const std::vector<std::string> &options)
{
    GameStart start = network_game(machine, options);
    start.command_prefix = lan.run_on(at);
    return start;
}

// A game that looks for hosts and ends before it opens a window, as it
// does when it finds none or several; how it ended, and what it said on
// stdout and stderr.
struct Looked {
    Ending ending;
    std::string out, err;
};
Looked look_for_games(const TestLan &lan, int at, const Machine &machine)
{
    GameStart start = on_the_lan(lan, at, machine, {"--join", "--computer", "left"});
    std::vector<std::string> command = start.command_prefix;
    command.insert(command.end(), start.command.begin(), start.command.end());
    GameProcess game = start_command(command, start.folder, machine.display(), "",
                                     machine.game_environment(SOUND_NONE));
    Looked looked;
    looked.ending = wait_for_end(game, QUICK_SECONDS);
    looked.out = stdout_of(game);
    looked.err = stderr_of(game);
    discard_game(game);
    return looked;
}

// The host on machine 0, and a game on machine join_at that looks for one,
// finds it at the address (the host's as the joiner knows it) and joins it;
// the host names the joiner as it knows it.
void found_and_joined(int join_at, const std::string &host_address,
                      const std::string &joiner_address)
{
    TestLan lan(2);
    if (!lan.made())
        GTEST_SKIP() << "no network of the test's own: " << lan.why();
    Machine host_machine(SOUND_NONE), join_machine(SOUND_NONE);
    GameSession host(on_the_lan(lan, 0, host_machine, {"--host", "--no-port-mapping", "--computer", "right"}));
    GameSession joiner(on_the_lan(lan, join_at, join_machine, {"--join", "--computer", "left"}));

    wait_for_both(
        {&host, &joiner},
        [](const Scene &s) { return playing_freely(s) && coins_taken(s) >= 10; },
        "the game under way past 10 coins", PLAY_SECONDS);
    EXPECT_TRUE(has(stderr_of(host.process()), joiner_address + ":"))
        << "the host should name the joiner's address; it said: " << stderr_of(host.process());
    Ending host_end = press_escape(host), joiner_end = press_escape(joiner);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;
    // Its standard output, a file here, is written out at its end.
    std::string said = stdout_of(joiner.process());
    EXPECT_TRUE(has(said, "Found a game at " + host_address + ":" + GAME_PORT + "; joining it."))
        << said;
}

TEST(Discovery, TheOneHostOnTheNetworkIsFoundAndJoined)
{
    found_and_joined(1, TestLan::address(0), TestLan::address(1));
}

// A game hosted on the machine that looks answers at 127.0.0.1 and at its
// address on the network: one game, found once and joined.
TEST(Discovery, TheGameOnThisMachineIsFoundOnceAndJoined)
{
    found_and_joined(0, "127.0.0.1", "127.0.0.1");
}

TEST(Discovery, TwoHostsOnTheNetworkAreListedWithExitCode2)
{
    TestLan lan(3);
    if (!lan.made())
        GTEST_SKIP() << "no network of the test's own: " << lan.why();
    Machine first_machine(SOUND_NONE), second_machine(SOUND_NONE), looking_machine(SOUND_NONE);
    GameSession first(on_the_lan(lan, 0, first_machine, {"--host", "--no-port-mapping", "--computer", "right"}));
    GameSession second(on_the_lan(lan, 1, second_machine, {"--host", "--no-port-mapping", "--computer", "right"}));

    Looked looked = look_for_games(lan, 2, looking_machine);
    EXPECT_TRUE(looked.ending.exited && looked.ending.code == 2)
        << looked.ending << "; it said: " << looked.out << looked.err;
    for (int host : {0, 1})
        EXPECT_TRUE(has(looked.out, "  " + TestLan::address(host) + ":" + GAME_PORT + "\n"))
            << looked.out;
    EXPECT_TRUE(has(looked.out, "join one with --join ADDRESS:PORT")) << looked.out;
}

// A full game is listed as full, and not joined; beside an open one, the
// open one is joined and the full one said to be full.
TEST(Discovery, AFullGameIsSaidAndTheOpenOneJoined)
{
    TestLan lan(4);
    if (!lan.made())
        GTEST_SKIP() << "no network of the test's own: " << lan.why();
    Machine open_machine(SOUND_NONE), full_machine(SOUND_NONE), player_machine(SOUND_NONE),
        looking_machine(SOUND_NONE);
    const std::string full_game = TestLan::address(1) + ":" + GAME_PORT;
    GameSession full(on_the_lan(lan, 1, full_machine, {"--host", "--no-port-mapping", "--computer", "right"}));
    GameSession player(
        on_the_lan(lan, 2, player_machine, {"--join", full_game, "--computer", "left"}));
    wait_for_both(
        {&full, &player}, [](const Scene &s) { return playing_freely(s); },
        "the full game under way", PLAY_SECONDS);

    Looked alone = look_for_games(lan, 3, looking_machine);
    EXPECT_TRUE(alone.ending.exited && alone.ending.code == 1)
        << alone.ending << "; it said: " << alone.out << alone.err;
    EXPECT_TRUE(has(alone.out, "  " + full_game + " (full)\n")) << alone.out;
    EXPECT_TRUE(has(alone.err, "every game hosted on this network is full")) << alone.err;

    GameSession open(on_the_lan(lan, 0, open_machine, {"--host", "--no-port-mapping", "--computer", "right"}));
    GameSession joiner(on_the_lan(lan, 3, looking_machine, {"--join", "--computer", "left"}));
    wait_for_both(
        {&open, &joiner}, [](const Scene &s) { return playing_freely(s); },
        "the open game under way", PLAY_SECONDS);
    for (GameSession *game : {&open, &joiner, &full, &player}) {
        Ending end = press_escape(*game);
        EXPECT_TRUE(end.exited && end.code == 0) << end;
    }
    std::string said = stdout_of(joiner.process());
    EXPECT_TRUE(has(said, "The game at " + full_game + " is full.\n")) << said;
    EXPECT_TRUE(has(said, "Found a game at " + TestLan::address(0) + ":" + GAME_PORT +
                              "; joining it."))
        << said;
}

TEST(Discovery, NoHostOnTheNetworkIsSaidWithExitCode1)
{
    TestLan lan(2);
    if (!lan.made())
        GTEST_SKIP() << "no network of the test's own: " << lan.why();
    Machine looking_machine(SOUND_NONE);
    Looked looked = look_for_games(lan, 1, looking_machine);
    EXPECT_TRUE(looked.ending.exited && looked.ending.code == 1)
        << looked.ending << "; it said: " << looked.out << looked.err;
    EXPECT_TRUE(has(looked.err, "no game is hosted on this network")) << looked.err;
}

}  // namespace
