// A match with the clock and the keys in hand: the clocks that pace it, a
// tap between two steps, a key held, P and the focus, the seats, and a
// whole game replayed from its commands.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "computer/strength.h"
#include "match/match.h"
#include "fakes/fixtures.h"

namespace {

// --- The clocks --------------------------------------------------------------

TEST(Clocks, AReadingExactlyOneIntervalOnIsDueAndOneJustShortIsNot)
{
    Clock clock = {50.0};
    EXPECT_FALSE(clock_due(&clock, std::nextafter(50.0 + STEP_INTERVAL, 0.0)));
    EXPECT_EQ(clock.last, 50.0);
    EXPECT_TRUE(clock_due(&clock, 50.0 + STEP_INTERVAL));
    EXPECT_EQ(clock.last, 50.0 + STEP_INTERVAL);
}

TEST(Clocks, TheNextRunIsDueAnIntervalAfterTheLastFellDueNotAfterThePassThatRanIt)
{
    Clock clock = {10.0};
    EXPECT_TRUE(clock_due(&clock, 10.13));  // 0.03 late
    EXPECT_DOUBLE_EQ(clock.last, 10.1);
    EXPECT_FALSE(clock_due(&clock, 10.19));
    EXPECT_TRUE(clock_due(&clock, 10.2));
}

TEST(Clocks, AStallOfHalfASecondGivesOneRunThenTheCadenceAgain)
{
    for (int rate : {60, 144}) {
        SCOPED_TRACE(std::to_string(rate) + " passes a second");
        Clock clock = {0.0};
        std::vector<double> runs;
        double now = 0;
        for (int pass = 1; now < 2.0; pass++) {
            now = double(pass) / rate;
            // The passes from 1 s to 1.5 s never come.
            if (now > 1.0 && now < 1.5)
                continue;
            if (clock_due(&clock, now))
                runs.push_back(now);
        }
        auto after_stall = std::find_if(runs.begin(), runs.end(), [](double t) { return t >= 1.5; });
        ASSERT_NE(after_stall, runs.end());
        ASSERT_GE(runs.end() - after_stall, 4);
        // One run in the first pass after the stall, the next an interval on.
        EXPECT_NEAR(after_stall[0], 1.5, 1.0 / rate);
        for (int i = 1; i < 4; i++)
            EXPECT_NEAR(after_stall[i] - after_stall[i - 1], STEP_INTERVAL, 1.0 / rate);
    }
}

// --- A match of two people at the keys ----------------------------------------

class MatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_match(&match, keys_seat(1u << ARROW_KEYS), keys_seat(1u << LETTER_KEYS));
    }
    void TearDown() override { release_match(&match); }

    // A pass at the time with these keys.
    MatchPass pass_at(double now, const KeyInput &keys = {})
    {
        return run_match(&match, &keys, now);
    }

    // An empty bottom row, both players free to walk along it.
    void clear_bottom_row()
    {
        for (int c = 0; c < BOARD_COLS; c++)
            match.game.board[14][c] = TILE_EMPTY;
    }

    Player &left() { return match.game.players[LEFT_SIDE]; }
    Player &right() { return match.game.players[RIGHT_SIDE]; }

    Match match;
};

KeyInput held(KeySet set, unsigned moves)
{
    KeyInput keys = {};
    keys.held[set] = moves;
    return keys;
}

KeyInput pressed(KeySet set, unsigned moves)
{
    KeyInput keys = {};
    keys.pressed[set] = moves;
    return keys;
}

// Ten seconds of passes at a screen's rate, a key held all along: the
// players step and the animation moves on ten times a second exactly.
TEST_F(MatchTest, PassesAtAnyRateGiveTenStepsAndTenFramesASecond)
{
    for (int rate : {60, 144, 1000}) {
        SCOPED_TRACE(std::to_string(rate) + " passes a second");
        release_match(&match);
        SetUp();
        clear_bottom_row();
        int frames = 0, steps = 0;
        for (int pass = 1; pass <= 10 * rate; pass++) {
            // Back and forth along the bottom row: every step a move.
            unsigned way = (steps / 10) % 2 ? MOVE_LEFT : MOVE_RIGHT;
            int column = left().column, frame = match.anim_frame;
            pass_at(double(pass) / rate, held(LETTER_KEYS, way));
            steps += left().column != column;
            frames += match.anim_frame != frame;
        }
        EXPECT_NEAR(steps, 100, 1);
        EXPECT_NEAR(frames, 100, 1);
    }
}

TEST_F(MatchTest, TheAnimationRunsZeroToSixAndAgainOneFrameAPass)
{
    std::vector<int> frames;
    for (int pass = 1; pass <= 15; pass++) {
        // Every pass is a whole second late.
        pass_at(pass * 1.0);
        frames.push_back(match.anim_frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1}));
}

TEST_F(MatchTest, ATapBetweenTwoStepsMovesThePlayerOneCellAtTheNextStep)
{
    clear_bottom_row();
    // The tap: down at 0.03, up before the pass at 0.05; the step at 0.1.
    pass_at(0.05, pressed(LETTER_KEYS, MOVE_RIGHT));
    EXPECT_EQ(left().column, 0) << "a move before its step";
    pass_at(0.08);
    MatchPass step = pass_at(0.1);
    ASSERT_TRUE(step.stepped);
    EXPECT_EQ(left().column, 1);
    // Once only: the next steps, with no key, leave it there.
    pass_at(0.2);
    pass_at(0.3);
    EXPECT_EQ(left().column, 1);
    EXPECT_EQ(right().column, 19) << "the letters moved the arrows' player";
}

TEST_F(MatchTest, AKeyHeldOverTenStepsGivesExactlyTenCells)
{
    clear_bottom_row();
    // Pressed in the first pass, then held: a press and a hold are one move.
    KeyInput first = held(ARROW_KEYS, MOVE_LEFT);
    first.pressed[ARROW_KEYS] = MOVE_LEFT;
    pass_at(0.01, first);
    for (int pass = 2; pass <= 60; pass++)
        pass_at(pass / 60.0 + 0.001, held(ARROW_KEYS, MOVE_LEFT));
    EXPECT_EQ(right().column, 19 - 10);
}

TEST_F(MatchTest, ATapOfPPausesOnceAndAnotherPlaysOnWhereTheClocksStood)
{
    clear_bottom_row();
    // The last step and frame at 1.0; P at 1.04, five seconds of pause.
    match.step_clock.last = match.anim_clock.last = 1.0;
    KeyInput p = {};
    p.pause_presses = 1;
    MatchPass paused = pass_at(1.04, p);
    EXPECT_TRUE(match.paused);
    EXPECT_TRUE(paused.pause_changed);
    EXPECT_FALSE(paused.stepped);
    // Held keys and taps during the pause move nobody.
    for (double t = 1.1; t < 6.0; t += 0.5) {
        KeyInput keys = held(LETTER_KEYS, MOVE_RIGHT);
        keys.pressed[LETTER_KEYS] = MOVE_RIGHT;
        EXPECT_FALSE(pass_at(t, keys).pause_changed);
    }
    EXPECT_EQ(left().column, 0);
    EXPECT_TRUE(match.paused);

    MatchPass playing = pass_at(6.04, p);
    EXPECT_FALSE(match.paused);
    EXPECT_TRUE(playing.pause_changed);
    // 0.04 of the interval had gone before the pause; the rest comes now.
    // The taps of the pause were forgotten with it: the first step after
    // it, with no key, moves nobody.
    EXPECT_FALSE(pass_at(6.09).stepped) << "a step before its time";
    EXPECT_TRUE(pass_at(6.11).stepped);
    EXPECT_EQ(left().column, 0) << "a tap of the pause played after it";
    EXPECT_FALSE(pass_at(6.13, held(LETTER_KEYS, MOVE_RIGHT)).stepped) << "a burst after the pause";
    EXPECT_TRUE(pass_at(6.21, held(LETTER_KEYS, MOVE_RIGHT)).stepped);
    EXPECT_EQ(left().column, 1);
}

TEST_F(MatchTest, PTappedTwiceBetweenTwoPassesPausesAndPlaysOn)
{
    clear_bottom_row();
    KeyInput twice = held(LETTER_KEYS, MOVE_RIGHT);
    twice.pause_presses = 2;
    MatchPass pass = pass_at(0.1, twice);
    EXPECT_FALSE(match.paused);
    EXPECT_FALSE(pass.pause_changed);
    EXPECT_TRUE(pass.stepped) << "the step of the pass was lost";
    EXPECT_EQ(left().column, 1);
    twice.pause_presses = 3;
    EXPECT_TRUE(pass_at(0.15, twice).pause_changed);
    EXPECT_TRUE(match.paused) << "three taps of P: paused";
}

TEST_F(MatchTest, POnTheEndScreenDoesNothingButALostFocusPausesEvenThere)
{
    take_all(&match.game);
    KeyInput p = {};
    p.pause_presses = 1;
    pass_at(0.05, p);
    EXPECT_FALSE(match.paused);
    hold_match(&match, 0.06);
    EXPECT_TRUE(match.paused);
    pass_at(0.07, p);
    EXPECT_FALSE(match.paused) << "P plays on after the focus came back";
}

TEST_F(MatchTest, SpaceTappedOnTheEndScreenStartsTheNextGameAtTheNextStep)
{
    take_all(&match.game);
    KeyInput space = {};
    space.space_pressed = true;
    pass_at(0.03, space);
    EXPECT_TRUE(game_over(&match.game));
    MatchPass step = pass_at(0.1);
    EXPECT_TRUE(step.happened.new_game);
    EXPECT_FALSE(game_over(&match.game));
    // The picture of that step shows the finished game one last time.
    EXPECT_EQ(step.shown.players[RIGHT_SIDE].score, 101);
    EXPECT_EQ(step.board_before[0][3], TILE_EMPTY);
}

TEST_F(MatchTest, SpaceHeldAsTheLastCoinGoesRestartsInThatStepShowingTheFinalScores)
{
    take_all_but_one(&match.game);
    KeyInput keys = held(ARROW_KEYS, MOVE_UP);
    keys.space_held = true;
    MatchPass step = pass_at(0.1, keys);
    EXPECT_TRUE(step.happened.game_ended);
    EXPECT_TRUE(step.happened.new_game);
    EXPECT_EQ(step.shown.players[RIGHT_SIDE].score, 101);
    EXPECT_EQ(step.shown.players[RIGHT_SIDE].row, 13) << "the players where they walked";
    EXPECT_EQ(match.game.players[RIGHT_SIDE].score, 0);
}

// A Space tapped while the game is on asks for nothing: the rules restart
// only a finished game, and the tap is not kept for the end.
TEST_F(MatchTest, SpaceTappedDuringTheGameIsForgottenAndTheEndWaitsForAnother)
{
    take_all_but_one(&match.game);
    KeyInput space = {};
    space.space_pressed = true;
    pass_at(0.03, space);
    EXPECT_FALSE(pass_at(0.1).happened.new_game);
    MatchPass last = pass_at(0.2, held(ARROW_KEYS, MOVE_UP));
    EXPECT_TRUE(last.happened.game_ended);
    EXPECT_FALSE(last.happened.new_game) << "the tap during the game restarted it at its end";
    for (double t = 0.3; t < 2.0; t += 0.1)
        EXPECT_FALSE(pass_at(t + 0.001).happened.new_game) << t;
    EXPECT_TRUE(game_over(&match.game));
}

// --- The computer's seats -------------------------------------------------------

// The computer decides once a step, on the game as it stands before the
// step: a second computer with its seed, asked once a step on a copy of the
// game, plays exactly as it does, though the passes come six to a step.
TEST(ComputerSeat, DecidesOnceAStepNotOnceAPass)
{
    Match match;
    start_match(&match, computer_seat(LEVEL_NORMAL, 7), keys_seat(1u << LETTER_KEYS));
    Computer twin;
    start_computer(&twin, LEVEL_NORMAL, 7);
    GameState copy = match.game;
    int moved = 0;
    for (int pass = 1; pass <= 6 * 40; pass++) {
        KeyInput keys = {};
        keys.held[ARROW_KEYS] = MOVE_LEFT | MOVE_DOWN;  // the computer's side: no keys count
        MatchPass done = run_match(&match, &keys, pass / 60.0 + 0.001);
        if (!done.stepped)
            continue;
        Commands commands = {};
        commands.moves[RIGHT_SIDE] = computer_moves(&twin, &copy, RIGHT_SIDE);
        step_game(&copy, &commands);
        ASSERT_EQ(match.game.players[RIGHT_SIDE].row, copy.players[RIGHT_SIDE].row) << "pass " << pass;
        ASSERT_EQ(match.game.players[RIGHT_SIDE].column, copy.players[RIGHT_SIDE].column)
            << "pass " << pass;
        moved += match.game.players[RIGHT_SIDE].score;
    }
    EXPECT_GT(moved, 0) << "the computer took no coin";
    release_match(&match);
}

TEST(ComputerSeat, PlayingBothSidesTheNextGameStartsByItselfFourSecondsAfterTheEnd)
{
    Match match;
    start_match(&match, computer_seat(LEVEL_EASY, 1), computer_seat(LEVEL_EASY, 2));
    take_all_but_one(&match.game);
    double t = 0.0;
    KeyInput none = {};
    while (!game_over(&match.game) && t < 60)
        run_match(&match, &none, t += 0.05);
    ASSERT_TRUE(game_over(&match.game)) << "the computer never took the last coin";
    double ended = t;
    while (t < ended + 3.95)
        run_match(&match, &none, t += 0.05);
    EXPECT_TRUE(game_over(&match.game)) << "a new game before its time";
    while (t < ended + 4.1)
        run_match(&match, &none, t += 0.05);
    EXPECT_FALSE(game_over(&match.game));
    EXPECT_LE(match.game.players[RIGHT_SIDE].score + match.game.players[LEFT_SIDE].score, 2)
        << "not a fresh game: at most a step or two of it";
    release_match(&match);
}

TEST(ComputerSeat, WithAPersonAtOneSideTheEndWaitsForSpace)
{
    Match match;
    start_match(&match, computer_seat(LEVEL_HARD, 3), keys_seat(1u << LETTER_KEYS));
    take_all_but_one(&match.game);
    double t = 0.0;
    KeyInput none = {};
    while (!game_over(&match.game) && t < 60)
        run_match(&match, &none, t += 0.05);
    ASSERT_TRUE(game_over(&match.game));
    double ended = t;
    while (t < ended + 10)
        run_match(&match, &none, t += 0.05);
    EXPECT_TRUE(game_over(&match.game));
    KeyInput space = {};
    space.space_pressed = true;
    run_match(&match, &space, t += 0.05);
    run_match(&match, &none, t += 0.1);
    EXPECT_FALSE(game_over(&match.game));
    release_match(&match);
}

// Auto learns from a game once, from its final score, however many steps
// the end screen shows it; and again from the next game's end.
TEST(ComputerSeat, AutoLearnsFromEachGameOnceHoweverLongItsEndShows)
{
    Match match;
    start_match(&match, computer_seat(LEVEL_AUTO, 4), keys_seat(1u << LETTER_KEYS));
    const Computer *computer = match.seats[RIGHT_SIDE].computer;
    KeyInput none = {}, space = {};
    space.space_pressed = true;
    double t = 0.0;
    double expected = level_strength(LEVEL_AUTO);
    for (int game = 0; game < 2; game++) {
        SCOPED_TRACE("game " + std::to_string(game + 1));
        // A step of the fresh game, then its end as the fixture leaves it:
        // 101 to the right side, 89 to the left.
        run_match(&match, &none, t += 0.1);
        take_all(&match.game);
        for (int step = 0; step < 100; step++)
            run_match(&match, &none, t += 0.1);
        expected = learn_from_margin(expected, 101 - 89, game);
        EXPECT_EQ(computer->games_learnt, game + 1);
        EXPECT_DOUBLE_EQ(computer->strength, expected);
        run_match(&match, &space, t += 0.1);
        ASSERT_FALSE(game_over(&match.game)) << "Space started no new game";
    }
    release_match(&match);
}

// --- A game replays exactly ------------------------------------------------------

// The commands of whole games, recorded step by step, played again from a
// fresh state give the same state and the same events at every step:
// nothing is hidden from the commands. The players are the easy computer,
// with random keys of a clumsy person's thrown in, and Space at random.
TEST(Replay, TheCommandsOfAGamePlayedAgainGiveTheSameGameStepByStep)
{
    std::mt19937 random(20261216);
    Computer players[SIDES];
    for (int side = 0; side < SIDES; side++)
        start_computer(&players[side], LEVEL_EASY, (unsigned)side + 5);
    std::vector<Commands> commands;
    std::vector<GameState> states;
    std::vector<Happened> events;
    GameState game;
    reset_game(&game);
    int games_ended = 0;
    for (int step = 0; step < 50000 && games_ended < 2; step++) {
        Commands c = {};
        for (int side = 0; side < SIDES; side++)
            c.moves[side] = random() % 4 == 0 ? (unsigned)(random() % 16)
                                              : computer_moves(&players[side], &game, (Side)side);
        c.restart = random() % 50 == 0;
        Happened happened = step_game(&game, &c);
        games_ended += happened.game_ended;
        commands.push_back(c);
        states.push_back(game);
        events.push_back(happened);
    }
    ASSERT_EQ(games_ended, 2) << "random play never finished two games";

    GameState again;
    reset_game(&again);
    for (size_t i = 0; i < commands.size(); i++) {
        Happened happened = step_game(&again, &commands[i]);
        ASSERT_EQ(memcmp(&again, &states[i], sizeof again), 0) << "step " << i;
        ASSERT_EQ(memcmp(&happened, &events[i], sizeof happened), 0) << "step " << i;
    }
}

}  // namespace
