// Sessions of two games over the network as long as people play them, in a
// minute or two: the two links, the door and the library on real sockets on
// loopback, every clock they read driven by the session (tools/session).
// Games follow one another with Space, pauses of up to a minute come and
// go, and a machine stops for three seconds, as a laptop's lid does; both
// play to the same game, and neither screen ever shows what it takes back.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "session.h"

namespace {

// Games that differ write their commands to the user's state folder: the
// tests' own, made and removed here.
class PrivateStateFolder : public testing::Environment {
public:
    void SetUp() override
    {
        char name[] = "/tmp/dromelka-sessions-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        setenv("XDG_STATE_HOME", name, 1);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

private:
    std::string folder_;
};
testing::Environment *const state_folder = testing::AddGlobalTestEnvironment(new PrivateStateFolder);

long jumps_of_at_least(const ScreenWatch &watch, int cells)
{
    long count = 0;
    for (int i = cells; i < 6; i++)
        count += watch.jumps[i];
    return count;
}

std::string screen_name(int machine)
{
    return machine == HOST ? "the host's screen" : "the joiner's screen";
}

// What every session must show, whatever its link.
void expect_one_game_played_through(const SessionRecord &record, double seconds)
{
    ASSERT_TRUE(record.joined);
    EXPECT_EQ(record.ended_early, "");
    EXPECT_FALSE(record.desync);
    EXPECT_TRUE(record.same_game) << "the two differ at step " << record.checked_step;
    for (int m = 0; m < MACHINES; m++) {
        SCOPED_TRACE(screen_name(m));
        EXPECT_EQ(record.dropped[m], 0) << "messages of the game turned away";
        // Ten steps a second, but for the pauses (a minute at the most in
        // five) and the stalls.
        EXPECT_GT(record.steps[m], (long)(seconds * 10 * 0.7));
        EXPECT_EQ(record.screens[m].ends_unsure, 0) << "the end texts before the end was sure";
    }
    EXPECT_LE(labs(record.steps[HOST] - record.steps[JOINER]), 2);
}

TEST(Session, AnEveningOfGamesWithPausesAndStallsPlaysOnToOneGameOnBoth)
{
    const double seconds = 20 * 60;
    RelayImpairment link = {100000, 20000, 0.02, 11};
    SessionPlan plan = evening_plan(seconds, link, 11, true);
    ASSERT_GE(plan.pauses.size(), 3u);
    ASSERT_GE(plan.stalls.size(), 2u);
    SessionRecord record = play_session(plan);
    expect_one_game_played_through(record, seconds);
    for (int m = 0; m < MACHINES; m++) {
        SCOPED_TRACE(screen_name(m));
        const ScreenWatch &watch = record.screens[m];
        EXPECT_GE(watch.ends_shown, 5) << "games played to their end";
        EXPECT_GE(watch.new_games, 5) << "games begun with Space";
        EXPECT_EQ(watch.scores_back, 0);
        EXPECT_EQ(watch.coins_back, 0);
    }
    // The log holds the game under way, not the session.
    EXPECT_LT(record.log_most, 12000u);
    ASSERT_EQ(record.stall_recovery.size(), plan.stalls.size());
    for (double recovery : record.stall_recovery)
        EXPECT_LE(recovery, 1.0) << "seconds after a stall until both step together";
}

struct LinkCase {
    const char *name;
    RelayImpairment link;
    int jump_cells;   // no jump of this many cells or more
};

class SessionOnALink : public testing::TestWithParam<LinkCase> {};

// Three minutes of play, a pause and games one after another.
TEST_P(SessionOnALink, TheOtherPlayerNeverJumpsAndNothingShownIsTakenBack)
{
    const LinkCase &c = GetParam();
    const double seconds = 4 * 60;
    SessionPlan plan = evening_plan(seconds, c.link, c.link.seed, false);
    SessionRecord record = play_session(plan);
    expect_one_game_played_through(record, seconds);
    for (int m = 0; m < MACHINES; m++) {
        SCOPED_TRACE(screen_name(m));
        const ScreenWatch &watch = record.screens[m];
        EXPECT_GE(watch.ends_shown, 1);
        EXPECT_EQ(jumps_of_at_least(watch, c.jump_cells), 0)
            << "pictures in which the other player moved " << c.jump_cells << " cells or more";
        EXPECT_EQ(watch.scores_back, 0);
        EXPECT_EQ(watch.coins_back, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, SessionOnALink,
    testing::Values(LinkCase{"Loopback", {0, 0, 0, 21}, 2}, LinkCase{"At20ms", {20000, 2000, 0, 22}, 2},
                    LinkCase{"At100msWith2PercentLost", {100000, 20000, 0.02, 23}, 3},
                    LinkCase{"At200msWith5PercentLost", {200000, 30000, 0.05, 24}, 3}),
    [](const testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

// One machine stopped for three seconds in the middle of a game: within a
// second of its coming back the two step together again, and stay so.
TEST(Session, AfterAStallOfThreeSecondsBothStepTogetherWithinASecond)
{
    for (Machine which : {HOST, JOINER}) {
        SCOPED_TRACE(which == HOST ? "the host stopped" : "the joiner stopped");
        SessionPlan plan = evening_plan(40, RelayImpairment{20000, 2000, 0, 31}, 31, false);
        plan.pauses.clear();
        plan.stalls = {{12, 3.0, which}, {26, 3.0, which}};
        SessionRecord record = play_session(plan);
        expect_one_game_played_through(record, 40 - 6);
        ASSERT_EQ(record.stall_recovery.size(), 2u);
        for (double recovery : record.stall_recovery)
            EXPECT_LE(recovery, 1.0);
        EXPECT_LE(record.apart_after_recovery, 1) << "steps apart after the first second";
    }
}

}  // namespace
