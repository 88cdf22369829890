// The real game against the tests' peer (test_peer.h), which does on
// purpose what a real game of this version never does: a host of another
// version, and a joiner that sends a wrong checksum.

#include <cstdio>

#include <gtest/gtest.h>

#include "network/commands_file.h"
#include "network_play.h"

namespace {

// A version the game has never been.
constexpr int OTHER_VERSION = 7;

// The peer refuses as the game's own host does (link.cpp, welcome): the
// library's connection first, its farewell with its version after.
TEST(AgainstThePeer, AGameJoiningAnotherVersionIsToldSoAndEnds)
{
    ChildProgram peer({TEST_PEER, "host-with-another-version", "0",
                       std::to_string(OTHER_VERSION), "120"});
    std::string listening = peer.wait_for_line("listening ", QUICK_SECONDS);
    ASSERT_FALSE(listening.empty()) << peer.errors();
    int peer_port = std::stoi(listening.substr(listening.rfind(':') + 1));
    RelayProgram relay(peer_port, {});

    Machine machine(SOUND_NONE);
    GameStart start = joining(machine, relay.front_port());
    const double started = seconds_now();
    GameProcess game = start_command(start.command, start.folder, machine.display(), "",
                                     machine.game_environment(SOUND_NONE));
    Ending ending = wait_for_end(game, QUICK_SECONDS);
    const double took = seconds_now() - started;
    std::string said = stderr_of(game);
    discard_game(game);
    std::cout << "the joining game ended " << took << " s after its start (" << ending << ")\n";

    EXPECT_TRUE(ending.exited && ending.code == 1) << ending << "; it said: " << said;
    EXPECT_TRUE(has(said, "is another version of dromelka (it speaks protocol " +
                              std::to_string(OTHER_VERSION)))
        << said;
    // The game's own figure is a second; this bound only says that it did
    // not wait for anything else first.
    EXPECT_LT(took, 10) << said;
    EXPECT_TRUE(has(peer.wait_for_line("refused ", QUICK_SECONDS), "refused 127.0.0.1:"));
    relay.stop();
}

// What the peer printed of its wrong checksum and of the host's answer
// (planting_joiner.cpp).
struct Planted {
    long step = -1;
    unsigned wrong = 0, right = 0;
    long command = -1;
};
struct HostAnswer {
    long step = -1;
    long first_steps = -1, last_steps = -1;
    // The steps the host played after the wrong checksum came, at most.
    long steps_after() const { return first_steps < 0 ? 0 : last_steps - first_steps + 1; }
};

TEST(AgainstThePeer, AWrongChecksumStopsTheHostWhichWritesCommandsThatReplayToThatStep)
{
    Machine machine(SOUND_NONE);
    int port = free_udp_port();
    GameSession host(hosting(machine, port));
    RelayProgram relay(port, {});
    // Four seconds of play first.
    ChildProgram peer({TEST_PEER, "join-and-plant-a-wrong-checksum",
                       "127.0.0.1:" + std::to_string(relay.front_port()), "40", "120"});

    Planted planted;
    std::string line = peer.wait_for_line("planted ", PLAY_SECONDS);
    ASSERT_EQ(sscanf(line.c_str(), "planted step %ld checksum %x instead of %x with command %ld",
                     &planted.step, &planted.wrong, &planted.right, &planted.command),
              4)
        << "the peer said: " << line << "; " << peer.errors();
    HostAnswer answer;
    line = peer.wait_for_line("desync ", QUICK_SECONDS);
    ASSERT_EQ(sscanf(line.c_str(), "desync step %ld steps %ld..%ld", &answer.step,
                     &answer.first_steps, &answer.last_steps),
              3)
        << "the host should have said that the games differ; the peer said: " << line << "; "
        << peer.errors();
    EXPECT_EQ(answer.step, planted.step);
    std::cout << "the host played at most " << answer.steps_after()
              << " steps after the wrong checksum of step " << planted.step << " came\n";
    EXPECT_LE(answer.steps_after(), 2);

    host.wait_for([](const Scene &s) { return notice_shown(s, NOTICE_GAMES_DIFFER); },
                  "the host saying that the games differ");
    std::string said = stderr_of(host.process());
    EXPECT_TRUE(has(said, "the two games differ at step " + std::to_string(planted.step))) << said;
    const std::string FILE_SAID = "The commands of the game are in ";
    size_t named = said.find(FILE_SAID);
    ASSERT_NE(named, std::string::npos) << said;
    std::string path = said.substr(named + FILE_SAID.size());
    path = path.substr(0, path.find('\n'));
    EXPECT_EQ(path.rfind(machine.home() + "/", 0), 0u)
        << path << " should be in the game's HOME, " << machine.home();

    std::vector<LoggedStep> steps;
    std::string why;
    ASSERT_TRUE(read_commands_file(path, &steps, &why)) << why;
    ASSERT_GT((long)steps.size(), planted.step) << "the file ends before the step that differed";
    // The host's game is the one the peer played, to that step and on.
    EXPECT_EQ(steps[planted.step].checksum, planted.right);
    GameState game;
    long first_wrong = replay_steps(steps, &game);
    EXPECT_TRUE(first_wrong < 0 || first_wrong >= planted.step)
        << "the replay found a wrong checksum at step " << first_wrong << ", before step "
        << planted.step;

    Ending ending = press_escape(host);
    EXPECT_TRUE(ending.exited && ending.code == 1) << ending;
    EXPECT_TRUE(peer.wait_for_end(QUICK_SECONDS).ended);
    relay.stop();
}

}  // namespace
