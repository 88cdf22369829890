// Two real games over the network, each on a machine of its own (its own
// Xvfb), the computer at each side, the joiner reaching the host through
// the impairing relay: a whole game on a poor link, an outage, a pause, a
// game killed, and a third game that tries to join.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "network_play.h"
#include "recording.h"
#include "wait.h"

namespace {

// A link as a poor home connection gives it: 100 ms there and back, give
// or take 20, one packet in twenty lost and some overtaken. The relay
// decides each packet's loss from the seed and its place in the stream
// alone: with seed 7 the first loss is the 57th packet to the joiner and
// the 72nd from it. So the join, which a lost answer could put off past the
// game's one second, never loses one, and hundreds of packets later in the
// game do.
const std::vector<std::string> POOR_LINK = {"--round-trip", "100", "--jitter", "20",
                                            "--loss",       "0.05", "--reorder", "0.03",
                                            "--seed",       "7"};

// A game under way: not the end of the one before, whose screen shows all
// the coins taken (and, for one step after Space, no end texts).
bool under_way(const Scene &scene)
{
    return playing_freely(scene) && !scene.end_texts_shown() &&
           coins_taken(scene) < FRESH_BOARD_PICKUPS;
}

// Both games under way, each past the given coins taken, as each screen
// shows it.
void wait_until_both_took(const TwoScreens &screens, int coins)
{
    wait_for_both(
        screens, [coins](const Scene &s) { return under_way(s) && coins_taken(s) >= coins; },
        "the game under way past " + std::to_string(coins) + " coins", PLAY_SECONDS);
}

// Space at one machine, on the end screen: the next game, on both screens,
// before anything else is pressed or read as its end.
void start_the_next_game(const TwoScreens &screens, GameSession &at)
{
    at.tap(XK_space);
    wait_for_both(screens, under_way, "the next game after Space", QUICK_SECONDS);
}

void expect_same_end(const std::vector<Scene> &ends)
{
    EXPECT_EQ(ends[0].left_score, ends[1].left_score) << "the left player's score at the end";
    EXPECT_EQ(ends[0].right_score, ends[1].right_score) << "the right player's score at the end";
    EXPECT_EQ(coins_taken(ends[0]), FRESH_BOARD_PICKUPS) << describe(ends[0]);
}

TEST(TwoGames, AWholeGameOnAPoorLinkEndsTheSameOnBothScreensThatAgreeCellByCell)
{
    GamesOverRelay games(POOR_LINK, SOUND_PRIVATE);
    GameSession &host = games.host, &joiner = games.joiner;
    // Each machine's sound goes to its own server.
    Recording host_heard(games.host_machine.sound_server()),
        joiner_heard(games.join_machine.sound_server());

    BoardComparison comparison;
    PicturesWatched watched;
    std::vector<Scene> ends = play_to_the_end({&host, &joiner}, &comparison, &watched);
    expect_same_end(ends);
    // What either screen showed of the other player stands: late at times,
    // but it never leaps back or ahead, nor does a score go down.
    for (int screen = 0; screen < 2; screen++) {
        EXPECT_GT(watched.pairs[screen], 50) << "too few pictures read to tell";
        EXPECT_EQ(jumps_of(watched, screen, 3), 0) << testing::PrintToString(watched.what[screen]);
        EXPECT_EQ(watched.scores_down[screen], 0) << testing::PrintToString(watched.what[screen]);
    }
    for (const Scene &end : ends)
        EXPECT_TRUE(end.end_texts_shown()) << describe(end);
    // Both screens pass through most of the game's scores, also on a busy
    // machine that reads the screens slowly: pictures of one board come in
    // pairs dozens of times a game.
    EXPECT_GE(comparison.steps_compared, 30) << "too few boards seen on both screens to compare";
    EXPECT_TRUE(comparison.disagreements.empty())
        << comparison.disagreements.size() << " steps differ; the first "
        << comparison.disagreements.front();
    std::cout << "boards seen on both screens and compared cell by cell: "
              << comparison.steps_compared << "\n";

    // Each game plays to its own machine's server, one stream there (the
    // game keeps its voice open from start-up on). The coins sound so
    // close together that they may run into one long sound: that there is
    // sound at all is what tells.
    for (const Machine *machine : {&games.host_machine, &games.join_machine}) {
        std::string streams = pactl(machine->sound_server(), "list short sink-inputs");
        EXPECT_EQ(std::count(streams.begin(), streams.end(), '\n'), 1) << streams;
    }
    for (Recording *heard : {&host_heard, &joiner_heard})
        EXPECT_FALSE(bursts(heard->after(0, 0)).empty()) << "the game heard on each machine";
    Ending host_end = press_escape(host), joiner_end = press_escape(joiner);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;

    // The link was as poor as it should be.
    std::map<std::string, long> counters = games.relay.stop();
    EXPECT_GT(counters["upstream_dropped_by_loss"] + counters["downstream_dropped_by_loss"], 0);
    EXPECT_GT(counters["upstream_reordered"] + counters["downstream_reordered"], 0);
}

TEST(TwoGames, AnOutageOfFiveSecondsStopsBothWhichSaySoAndThenPlayOnToTheSameEnd)
{
    GamesOverRelay games(SLOW_LINK);
    GameSession &host = games.host, &joiner = games.joiner;
    const TwoScreens screens = games.screens();
    wait_until_both_took(screens, 20);

    // Nothing gets through for five seconds; each game says that it waits
    // after half a second of silence, and says so until the link is back:
    // four and a half seconds to see it on both screens.
    games.relay.start_outage();
    const double outage = seconds_now();
    std::vector<Scene> waiting = wait_for_both(
        screens, [](const Scene &s) { return notice_shown(s, NOTICE_WAITING); },
        "\"" + NOTICE_WAITING[0] + "\"", QUICK_SECONDS);
    std::cout << "the waiting notice seen " << waiting[0].taken - outage << " s (host) and "
              << waiting[1].taken - outage << " s (joiner) after the outage began\n";

    std::vector<Scene> ends = play_to_the_end(screens, nullptr);
    expect_same_end(ends);
    for (GameSession *game : {&host, &joiner}) {
        std::string said = stderr_of(game->process());
        EXPECT_TRUE(has(said, "has not answered for half a second; both games wait for it"))
            << said;
        EXPECT_TRUE(has(said, "answers again; the game plays on")) << said;
    }
    Ending host_end = press_escape(host), joiner_end = press_escape(joiner);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;
    std::map<std::string, long> counters = games.relay.stop();
    EXPECT_GT(counters["upstream_dropped_by_outage"] + counters["downstream_dropped_by_outage"], 0);
}

bool same_place(const PlayerSeen &a, const PlayerSeen &b)
{
    return a.found == b.found && a.row == b.row && a.column == b.column;
}

// Two screens on one step, as far as the pictures tell: the same scores
// and the players on the same cells.
bool same_step(const Scene &a, const Scene &b)
{
    return a.left_score == b.left_score && a.right_score == b.right_score &&
           same_place(a.left, b.left) && same_place(a.right, b.right);
}

// P at one machine pauses both games on one step, each showing "PAUZA" and
// standing still; P at the other plays both on.
TEST(TwoGames, PAtTheHostPausesBothOnOneStepAndPAtTheJoinerPlaysBothOn)
{
    GamesOverRelay games(SLOW_LINK);
    GameSession &host = games.host, &joiner = games.joiner;
    const TwoScreens screens = games.screens();
    wait_until_both_took(screens, 5);

    host.tap(XK_p);
    wait_for_both(screens, pause_shown, "\"PAUZA\" on both screens after P at the host");
    // Both stand on the step the pause was taken at. A machine that took it
    // on a guess of the other's command corrects it when the command comes,
    // so the two may differ for as long as a message takes; then they agree
    // and stay as they are.
    Scene paused[2];
    Waited settled = wait_until(
        [&] {
            paused[0] = host.scene();
            paused[1] = joiner.scene();
            return pause_shown(paused[0]) && pause_shown(paused[1]) &&
                   same_step(paused[0], paused[1]);
        },
        "both screens paused on one step", SHOW_SECONDS);
    if (!settled)
        joiner.fail(paused[1], settled.failure + "; the host's screen shows " + describe(paused[0]));
    GameSession *both[] = {&host, &joiner};
    for (const double until = seconds_now() + 1; seconds_now() < until;)
        for (int i = 0; i < 2; i++) {
            Scene now = both[i]->scene();
            both[i]->expect(now, now.picture == paused[i].picture,
                            "the same paused picture for a second");
        }

    joiner.tap(XK_p);
    int taken = coins_taken(paused[0]);
    wait_until_both_took(screens, taken + 5);
    Ending host_end = press_escape(host), joiner_end = press_escape(joiner);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;
    games.relay.stop();
}

// A link of 20 ms there and back, as two homes in one town have.
const std::vector<std::string> TOWN_LINK = {"--round-trip", "20", "--jitter", "2"};

void expect_nothing_taken_back(const PicturesWatched &watched, int cells)
{
    for (int screen = 0; screen < 2; screen++) {
        EXPECT_GT(watched.pairs[screen], 100) << "too few pictures read to tell";
        EXPECT_EQ(jumps_of(watched, screen, cells), 0) << testing::PrintToString(watched.what[screen]);
        EXPECT_EQ(watched.scores_down[screen], 0) << testing::PrintToString(watched.what[screen]);
    }
}

// Games one after another for more than three minutes, as people play an
// evening: the joiner's machine stops for three seconds in the first (a
// laptop's lid), Space starts the next at the host, a pause of ten seconds
// stands in the second, Space at the joiner starts the third and at the
// host the fourth. Each game
// ends the same on both screens, and neither screen shows the other player
// leap, but in the second after the stall. Then the joiner leaves.
TEST(TwoGames, AnEveningOfGamesAcrossAStallSpaceAndAPauseEndsTheSameOnBothAndPlaysOn)
{
    const double started = seconds_now();
    GamesOverRelay games(TOWN_LINK, SOUND_NONE, "normal");
    GameSession &host = games.host, &joiner = games.joiner;
    const TwoScreens screens = games.screens();
    PicturesWatched watched;

    wait_until_both_took(screens, 40);
    kill(joiner.process().pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    kill(joiner.process().pid, SIGCONT);
    watched.quiet_until = seconds_now() + 1;
    expect_same_end(play_to_the_end(screens, nullptr, &watched));

    start_the_next_game(screens, host);
    wait_until_both_took(screens, 30);
    host.tap(XK_p);
    wait_for_both(screens, pause_shown, "\"PAUZA\" on both screens after P at the host");
    std::this_thread::sleep_for(std::chrono::seconds(10));
    joiner.tap(XK_p);
    expect_same_end(play_to_the_end(screens, nullptr, &watched));

    start_the_next_game(screens, joiner);
    expect_same_end(play_to_the_end(screens, nullptr, &watched));
    start_the_next_game(screens, host);
    expect_same_end(play_to_the_end(screens, nullptr, &watched));
    EXPECT_GT(seconds_now() - started, 180) << "an evening is longer than its first games";
    expect_nothing_taken_back(watched, 2);

    // The joiner leaves on the end screen: the host says so, and no longer
    // offers a new game, which Space cannot start without the other.
    for (GameSession *game : {&host, &joiner})
        EXPECT_FALSE(has(stderr_of(game->process()), "left")) << stderr_of(game->process());
    Ending joiner_end = press_escape(joiner);
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;
    Scene left = host.wait_for([](const Scene &s) { return notice_shown(s, NOTICE_OTHER_LEFT); },
                               "the host saying that the other player left");
    EXPECT_EQ(left.end_title, TEXT_SHOWN) << describe(left);
    EXPECT_EQ(left.end_hint, TEXT_ABSENT) << describe(left);
    host.tap(XK_space);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Scene after_space = host.scene();
    EXPECT_EQ(coins_taken(after_space), FRESH_BOARD_PICKUPS) << describe(after_space);
    EXPECT_TRUE(notice_shown(after_space, NOTICE_OTHER_LEFT)) << describe(after_space);
    Ending host_end = press_escape(host);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    games.relay.stop();
}

// The game's own figure is ten seconds with nothing heard; a busy machine
// may take a little longer to show it.
constexpr double GONE_SECONDS = 10;

TEST(TwoGames, WhenTheHostIsKilledTheJoinerSaysTheOtherLeftAndEscapeEndsIt)
{
    GamesOverRelay games(SLOW_LINK);
    GameSession &host = games.host, &joiner = games.joiner;
    wait_until_both_took({&host, &joiner}, 10);

    kill(host.process().pid, SIGKILL);
    const double killed = seconds_now();
    Ending host_end = host.wait_for_end();
    EXPECT_TRUE(host_end.ended && host_end.signal == SIGKILL) << host_end;
    // First it waits for the other machine, as for any silence; that
    // stands from half a second to ten.
    joiner.wait_for([](const Scene &s) { return notice_shown(s, NOTICE_WAITING); },
                    "the joiner waiting for the other machine", GONE_SECONDS);
    Scene gone = joiner.wait_for([](const Scene &s) { return notice_shown(s, NOTICE_OTHER_LEFT); },
                                 "the joiner saying that the other player left",
                                 GONE_SECONDS + QUICK_SECONDS);
    std::cout << "the joiner said the other player left " << gone.taken - killed
              << " s after the host was killed\n";
    // Nothing was heard for ten seconds before it said so, whatever the
    // machine's load.
    EXPECT_GT(gone.taken - killed, GONE_SECONDS - 1);
    std::string said = stderr_of(joiner.process());
    EXPECT_TRUE(has(said, "the other player left")) << said;

    Ending joiner_end = press_escape(joiner);
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;
    games.relay.stop();
}

TEST(TwoGames, AThirdGameIsToldTheGameIsFullAndEndsWhileTheTwoPlayOn)
{
    GamesOverRelay games(SLOW_LINK);
    GameSession &host = games.host, &joiner = games.joiner;
    Machine third_machine(SOUND_NONE);
    const TwoScreens screens = games.screens();
    wait_until_both_took(screens, 5);

    // Through the relay too, which gives it a source of its own: to the
    // host a third machine.
    GameStart third_start = joining(third_machine, games.relay.front_port());
    GameProcess third = start_command(third_start.command, third_start.folder,
                                      third_machine.display(), "",
                                      third_machine.game_environment(SOUND_NONE));
    Ending third_end = wait_for_end(third, QUICK_SECONDS);
    std::string third_said = stderr_of(third);
    discard_game(third);
    EXPECT_TRUE(third_end.exited && third_end.code == 1) << third_end;
    EXPECT_TRUE(has(third_said, "is full")) << third_said;

    // The two play on, undisturbed.
    int taken = coins_taken(host.scene());
    wait_until_both_took(screens, taken + 10);
    for (GameSession *game : {&host, &joiner})
        EXPECT_FALSE(has(stderr_of(game->process()), "the other player left")) << stderr_of(game->process());
    Ending host_end = press_escape(host), joiner_end = press_escape(joiner);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;
    games.relay.stop();
}

}  // namespace
