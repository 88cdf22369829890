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

TEST(Discovery, TheOneHostOnTheNetworkIsFoundAndJoined)
{
    TestLan lan(2);
    if (!lan.made())
        GTEST_SKIP() << "no network of the test's own: " << lan.why();
    Machine host_machine(SOUND_NONE), join_machine(SOUND_NONE);
    GameSession host(on_the_lan(lan, 0, host_machine, {"--host", "--no-port-mapping", "--computer", "right"}));
    GameSession joiner(on_the_lan(lan, 1, join_machine, {"--join", "--computer", "left"}));

    wait_for_both(
        {&host, &joiner},
        [](const Scene &s) { return playing_freely(s) && coins_taken(s) >= 10; },
        "the game under way past 10 coins", PLAY_SECONDS);
    EXPECT_TRUE(has(stderr_of(host.process()), TestLan::address(1) + ":"))
        << "the host should name the joiner's address; it said: " << stderr_of(host.process());
    Ending host_end = press_escape(host), joiner_end = press_escape(joiner);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;
    // Its standard output, a file here, is written out at its end.
    std::string said = stdout_of(joiner.process());
    EXPECT_TRUE(has(said, "Found a game at " + TestLan::address(0) + ":" + GAME_PORT +
                              "; joining it."))
        << said;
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
