// Two matches, one a machine, joined by a wire of the test's own that
// carries each machine's commands and pause orders to the other after a
// delay: what the network does, without the network. Each plays on without
// waiting for the other's commands, goes back and plays again where its
// guess was wrong, and both agree on every step played on the commands
// both sent.

#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fixtures.h"
#include "match/match.h"

namespace {

constexpr double PASS = 1.0 / 60;
const KeyInput NO_KEYS = {};

// What one machine sent, arriving at the other at a time.
struct Sent {
    double arrives;
    bool is_pause;
    long step;
    SeatCommand command;
    PauseOrder pause;
};

struct Machine {
    Match match;
    Side own;
    long sent_through = -1;   // own commands put on the wire
    int pause_sent = 0;       // the number of the last pause order put on the wire
    std::deque<Sent> coming;  // from the other, in the order sent
    std::map<long, GameState> confirmed;  // states after the steps played on both commands
    int waiting_passes = 0;
};

void start(Machine *m, Side own, Seat seat)
{
    m->own = own;
    Seat remote = remote_seat();
    remote.inbox.joined = true;
    if (own == RIGHT_SIDE)
        start_match(&m->match, seat, remote);
    else
        start_match(&m->match, remote, seat);
}

struct Wire {
    double delay = 0.1;       // one way, seconds
    bool cut = false;         // nothing gets through
};

// Puts what the machine decided since the last time on the wire.
void send(Machine *from, Machine *to, const Wire &wire, double now)
{
    if (wire.cut)
        return;
    SeatCommand command;
    while (own_command(&from->match, from->sent_through + 1, &command)) {
        from->sent_through++;
        to->coming.push_back({now + wire.delay, false, from->sent_through, command, {}});
    }
    if (from->match.pause.number != from->pause_sent) {
        from->pause_sent = from->match.pause.number;
        to->coming.push_back({now + wire.delay, true, 0, {}, from->match.pause});
    }
}

// Takes what has come by now into the inbox and the pause.
void receive(Machine *m, double now)
{
    Side remote = other_side(m->own);
    Inbox *inbox = &m->match.seats[remote].inbox;
    while (!m->coming.empty() && m->coming.front().arrives <= now) {
        Sent sent = m->coming.front();
        m->coming.pop_front();
        if (sent.is_pause)
            follow_pause(&m->match, sent.pause, now);
        else if (sent.step == inbox->through + 1)
            inbox_add(inbox, sent.command);
    }
}

void note_confirmed(Machine *m)
{
    for (long step = 0; step_confirmed(&m->match, step); step++)
        if (!m->confirmed.count(step)) {
            const GameState *after = state_after(&m->match, step);
            if (after)
                m->confirmed[step] = *after;
        }
}

// A pass of both machines at the time, and the wire between them.
void pass_both(Machine *a, Machine *b, const Wire &wire, double now,
               const KeyInput &a_keys = {}, const KeyInput &b_keys = {})
{
    receive(a, now);
    receive(b, now);
    a->waiting_passes += run_match(&a->match, &a_keys, now).waiting;
    b->waiting_passes += run_match(&b->match, &b_keys, now).waiting;
    send(a, b, wire, now);
    send(b, a, wire, now);
    note_confirmed(a);
    note_confirmed(b);
}

// Every step both played on the commands both sent gave the same game.
void expect_the_same_games(const Machine &a, const Machine &b)
{
    int compared = 0;
    for (const auto &[step, state] : a.confirmed) {
        auto other = b.confirmed.find(step);
        if (other == b.confirmed.end())
            continue;
        ASSERT_EQ(memcmp(&state, &other->second, sizeof state), 0) << "step " << step;
        compared++;
    }
    EXPECT_GT(compared, 0);
}

class TwoMachines : public testing::Test {
protected:
    void TearDown() override
    {
        release_match(&right.match);
        release_match(&left.match);
    }
    Machine right, left;
};

// The computer at each machine, a tenth of a second each way: a whole game,
// the same on both, with guesses put right along the way and no wait.
TEST_F(TwoMachines, PlayAWholeGameThatIsTheSameOnBoth)
{
    start(&right, RIGHT_SIDE, computer_seat(LEVEL_NORMAL, 1));
    start(&left, LEFT_SIDE, computer_seat(LEVEL_NORMAL, 2));
    Wire wire;
    double t = 0;
    while (!(game_over(&right.match.game) && game_over(&left.match.game)) && t < 120)
        pass_both(&right, &left, wire, t += PASS);
    ASSERT_TRUE(game_over(&right.match.game) && game_over(&left.match.game));
    for (int i = 0; i < 30; i++)
        pass_both(&right, &left, wire, t += PASS);
    expect_the_same_games(right, left);
    EXPECT_EQ(memcmp(&right.match.game, &left.match.game, sizeof(GameState)), 0);
    EXPECT_GT(right.match.corrections + left.match.corrections, 0) << "no guess was ever wrong";
    EXPECT_EQ(right.waiting_passes + left.waiting_passes, 0);
}

// Nothing comes from the other machine: this one plays a few steps on
// guesses, then stands still and waits; once the other's commands come, it
// plays on, and both agree.
TEST_F(TwoMachines, WithNothingFromTheOtherTheMatchWaitsThenPlaysOn)
{
    start(&right, RIGHT_SIDE, computer_seat(LEVEL_NORMAL, 3));
    start(&left, LEFT_SIDE, computer_seat(LEVEL_NORMAL, 4));
    Wire wire;
    double t = 0;
    for (int i = 0; i < 60; i++)
        pass_both(&right, &left, wire, t += PASS);
    wire.cut = true;
    long before = right.match.steps;
    for (int i = 0; i < 120; i++)
        pass_both(&right, &left, wire, t += PASS);
    EXPECT_LE(right.match.steps - before, MAX_STEPS_AHEAD + 1) << "played on far past the other";
    EXPECT_GT(right.waiting_passes, 0);

    wire.cut = false;
    for (int i = 0; i < 120; i++)
        pass_both(&right, &left, wire, t += PASS);
    EXPECT_GT(right.match.steps, before + 10) << "still waiting once the commands came";
    expect_the_same_games(right, left);
}

// P at one machine pauses both at the same step, on the same game, though
// the other had played past it; P at the other plays on on both.
TEST_F(TwoMachines, APauseAtOneStandsBothOnTheSameStepAndPAtTheOtherPlaysOn)
{
    start(&right, RIGHT_SIDE, computer_seat(LEVEL_NORMAL, 5));
    start(&left, LEFT_SIDE, computer_seat(LEVEL_NORMAL, 6));
    Wire wire;
    wire.delay = 0.15;
    double t = 0;
    // The left machine a few steps ahead of the right.
    for (int i = 0; i < 20; i++)
        pass_both(&right, &left, wire, t += PASS);
    for (int i = 0; i < 18; i++)
        run_match(&left.match, &NO_KEYS, t += PASS);
    KeyInput p = {};
    p.pause_presses = 1;
    pass_both(&right, &left, wire, t += PASS, p);
    ASSERT_TRUE(right.match.paused);
    for (int i = 0; i < 60; i++)
        pass_both(&right, &left, wire, t += PASS);
    ASSERT_TRUE(left.match.paused);
    EXPECT_EQ(left.match.steps, right.match.steps);
    EXPECT_EQ(memcmp(&left.match.game, &right.match.game, sizeof(GameState)), 0);

    long paused_at = right.match.steps;
    pass_both(&right, &left, wire, t += PASS, {}, p);
    for (int i = 0; i < 60; i++)
        pass_both(&right, &left, wire, t += PASS);
    EXPECT_FALSE(right.match.paused);
    EXPECT_FALSE(left.match.paused);
    EXPECT_GT(right.match.steps, paused_at + 5);
    expect_the_same_games(right, left);
}

// P pressed on both machines at once: both stand at the earlier step.
TEST_F(TwoMachines, PausesAtOnceOnBothStandAtTheEarlierStep)
{
    start(&right, RIGHT_SIDE, computer_seat(LEVEL_NORMAL, 7));
    start(&left, LEFT_SIDE, computer_seat(LEVEL_NORMAL, 8));
    Wire wire;
    wire.delay = 0.2;
    double t = 0;
    for (int i = 0; i < 30; i++)
        pass_both(&right, &left, wire, t += PASS);
    KeyInput p = {};
    p.pause_presses = 1;
    run_match(&right.match, &p, t += PASS);
    for (int i = 0; i < 6; i++)
        run_match(&left.match, &NO_KEYS, t += PASS);
    pass_both(&right, &left, wire, t += PASS, {}, p);
    for (int i = 0; i < 60; i++)
        pass_both(&right, &left, wire, t += PASS);
    ASSERT_TRUE(right.match.paused && left.match.paused);
    EXPECT_EQ(right.match.steps, left.match.steps);
    EXPECT_EQ(memcmp(&right.match.game, &left.match.game, sizeof(GameState)), 0);
}

// Neither plays a step, not even on guesses, before the other machine is
// there; once it is, both play the same game.
TEST_F(TwoMachines, NeitherPlaysAStepBeforeTheOtherHasJoined)
{
    start(&right, RIGHT_SIDE, computer_seat(LEVEL_NORMAL, 9));
    start(&left, LEFT_SIDE, computer_seat(LEVEL_NORMAL, 10));
    for (Machine *m : {&right, &left})
        m->match.seats[other_side(m->own)].inbox.joined = false;
    Wire wire;
    double t = 0;
    for (int i = 0; i < 60; i++)
        pass_both(&right, &left, wire, t += PASS);
    EXPECT_EQ(right.match.steps, 0);
    EXPECT_EQ(left.match.steps, 0);
    EXPECT_EQ(right.waiting_passes + left.waiting_passes, 120);

    for (Machine *m : {&right, &left})
        m->match.seats[other_side(m->own)].inbox.joined = true;
    for (int i = 0; i < 60; i++)
        pass_both(&right, &left, wire, t += PASS);
    EXPECT_GT(right.match.steps, 5);
    expect_the_same_games(right, left);
}

// A key held at the other machine, its commands late: each step played
// ahead of them takes its last command again, so the player walks on here
// as there, and no step is played anew when the commands come.
TEST_F(TwoMachines, TheOthersLateCommandIsGuessedAsItsLastOneAgain)
{
    start(&right, RIGHT_SIDE, keys_seat(1u << ARROW_KEYS));
    start(&left, LEFT_SIDE, keys_seat(1u << LETTER_KEYS));
    Wire wire;
    wire.delay = 0.3;
    KeyInput walking = {};
    walking.held[LETTER_KEYS] = MOVE_UP;
    double t = 0;
    for (int i = 0; i < 60; i++)
        pass_both(&right, &left, wire, t += PASS, {}, walking);
    long corrections = right.match.corrections, guessed = 0;
    for (int i = 0; i < 120; i++) {
        pass_both(&right, &left, wire, t += PASS, {}, walking);
        const Inbox *inbox = &right.match.seats[LEFT_SIDE].inbox;
        for (long step = inbox->through + 1; step < right.match.steps; step++, guessed++)
            ASSERT_TRUE(same_command(step_taken(&right.match, step)->asked[LEFT_SIDE],
                                     SeatCommand{MOVE_UP, false})) << "step " << step;
    }
    EXPECT_GT(guessed, 100) << "the commands were never late";
    EXPECT_EQ(right.match.corrections, corrections) << "steps played anew";
    expect_the_same_games(right, left);
}

// Space at the other machine on the end screen, no key held: the guess here
// differed from its command in the restart alone. The next game begins
// here too, at the same step.
TEST_F(TwoMachines, SpaceAtTheOtherMachineBeginsTheNextGameHereToo)
{
    start(&right, RIGHT_SIDE, keys_seat(1u << ARROW_KEYS));
    start(&left, LEFT_SIDE, keys_seat(1u << LETTER_KEYS));
    take_all(&right.match.game);
    take_all(&left.match.game);
    Wire wire;
    wire.delay = 0.3;
    double t = 0;
    for (int i = 0; i < 30; i++)
        pass_both(&right, &left, wire, t += PASS);
    KeyInput space = {};
    space.space_pressed = true;
    pass_both(&right, &left, wire, t += PASS, {}, space);
    for (int i = 0; i < 60; i++)
        pass_both(&right, &left, wire, t += PASS);
    EXPECT_FALSE(game_over(&left.match.game));
    EXPECT_FALSE(game_over(&right.match.game)) << "the restart asked there was not taken here";
    expect_the_same_games(right, left);
}

}  // namespace
