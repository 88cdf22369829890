// Movement, pickups, the end of a game and the restart, through the game
// state, with the clock and the keyboard under the test's control.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/rules.h"
#include "render/render.h"
#include "fakes/fake_clock.h"
#include "fakes/fixtures.h"
#include "harness/game_facts.h"

namespace {

// A facing no move gives, so that a kept facing is told from a new one.
const int UNMOVED_FLAGS = 3;
const float UNMOVED_ANGLE = 9.0f;

void clear_board()
{
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            game.board[r][c] = TILE_EMPTY;
}

// Runs one due movement step.
void step(const ALLEGRO_KEYBOARD_STATE &keys)
{
    double last_step_time = 100.0;
    fake_time = 100.5;
    step_players(&keys, &last_step_time);
}

struct Cell {
    int row, column;
};

struct MoveCase {
    const char *name;
    Cell start;
    std::vector<Direction> held;
    std::vector<Cell> walls;
    Cell expected;
    int expected_flags;
    float expected_angle;
};

const MoveCase MOVE_CASES[] = {
    {"right", {7, 10}, {RIGHT}, {}, {7, 11}, 0, 0.0f},
    {"left", {7, 10}, {LEFT}, {}, {7, 9}, ALLEGRO_FLIP_HORIZONTAL, 0.0f},
    {"down", {7, 10}, {DOWN}, {}, {8, 10}, 0, 1.57f},
    {"up", {7, 10}, {UP}, {}, {6, 10}, ALLEGRO_FLIP_VERTICAL, 4.71f},
    {"right beats left", {7, 10}, {LEFT, RIGHT}, {}, {7, 11}, 0, 0.0f},
    {"down beats up", {7, 10}, {UP, DOWN}, {}, {8, 10}, 0, 1.57f},
    {"right beats all", {7, 10}, {UP, DOWN, LEFT, RIGHT}, {}, {7, 11}, 0, 0.0f},
    {"left beats down and up", {7, 10}, {UP, DOWN, LEFT}, {}, {7, 9}, ALLEGRO_FLIP_HORIZONTAL, 0.0f},
    {"wall on the right gives way to left", {7, 10}, {RIGHT, LEFT}, {{7, 11}}, {7, 9},
     ALLEGRO_FLIP_HORIZONTAL, 0.0f},
    {"walls right and left give way to down", {7, 10}, {RIGHT, LEFT, DOWN}, {{7, 11}, {7, 9}},
     {8, 10}, 0, 1.57f},
    {"wall blocks the only key", {7, 10}, {RIGHT}, {{7, 11}}, {7, 10}, UNMOVED_FLAGS, UNMOVED_ANGLE},
    {"wall above blocks up", {7, 10}, {UP}, {{6, 10}}, {7, 10}, UNMOVED_FLAGS, UNMOVED_ANGLE},
    {"walled in", {7, 10}, {RIGHT, LEFT, DOWN, UP}, {{7, 11}, {7, 9}, {8, 10}, {6, 10}}, {7, 10},
     UNMOVED_FLAGS, UNMOVED_ANGLE},
    {"right edge", {7, 19}, {RIGHT}, {}, {7, 19}, UNMOVED_FLAGS, UNMOVED_ANGLE},
    {"right edge gives way to down", {7, 19}, {RIGHT, DOWN}, {}, {8, 19}, 0, 1.57f},
    {"left edge", {7, 0}, {LEFT}, {}, {7, 0}, UNMOVED_FLAGS, UNMOVED_ANGLE},
    {"bottom edge", {14, 5}, {DOWN}, {}, {14, 5}, UNMOVED_FLAGS, UNMOVED_ANGLE},
    {"bottom edge gives way to up", {14, 5}, {DOWN, UP}, {}, {13, 5}, ALLEGRO_FLIP_VERTICAL, 4.71f},
    {"top edge", {0, 5}, {UP}, {}, {0, 5}, UNMOVED_FLAGS, UNMOVED_ANGLE},
    {"no key", {7, 10}, {}, {}, {7, 10}, UNMOVED_FLAGS, UNMOVED_ANGLE},
};

class MoveTable : public testing::TestWithParam<bool> {};

// The snapshot of the given directions held on one player's keys.
ALLEGRO_KEYBOARD_STATE holding(const std::vector<Direction> &held, const KeyBinding *keys_of)
{
    ALLEGRO_KEYBOARD_STATE keys{};
    for (Direction d : held)
        set_key_down(&keys, keys_of[d].allegro);
    return keys;
}

TEST_P(MoveTable, EachPlayerTriesRightLeftDownUpAndTakesTheFirstOpenCell)
{
    const bool right_player = GetParam();
    const KeyBinding *keys_of = right_player ? RIGHT_PLAYER_KEYS : LEFT_PLAYER_KEYS;
    const KeyBinding *other_keys = right_player ? LEFT_PLAYER_KEYS : RIGHT_PLAYER_KEYS;

    for (const MoveCase &move : MOVE_CASES) {
        SCOPED_TRACE(move.name);
        reset_game();
        clear_board();
        for (Cell wall : move.walls)
            game.board[wall.row][wall.column] = TILE_WALL;
        Player *player = right_player ? &game.right_player : &game.left_player;
        Player *other = right_player ? &game.left_player : &game.right_player;
        *player = Player{move.start.column, move.start.row, UNMOVED_ANGLE, UNMOVED_FLAGS, 0};
        *other = Player{0, 0, UNMOVED_ANGLE, UNMOVED_FLAGS, 0};

        step(holding(move.held, keys_of));

        EXPECT_EQ(player->row, move.expected.row);
        EXPECT_EQ(player->column, move.expected.column);
        EXPECT_EQ(player->flags, move.expected_flags);
        EXPECT_EQ(player->angle, move.expected_angle);
        // The other player's keys were not down: it stays where it was.
        EXPECT_EQ(other->row, 0);
        EXPECT_EQ(other->column, 0);
        EXPECT_EQ(other->flags, UNMOVED_FLAGS);

        // And the other player's keys never move this one.
        *player = Player{move.start.column, move.start.row, UNMOVED_ANGLE, UNMOVED_FLAGS, 0};
        step(holding(move.held, other_keys));
        EXPECT_EQ(player->row, move.start.row);
        EXPECT_EQ(player->column, move.start.column);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, MoveTable, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "RightPlayer" : "LeftPlayer";
                         });

TEST(Movement, TurnsAreTheDecimalAnglesNotQuarterTurnsOfPi)
{
    reset_game();
    clear_board();
    game.right_player.row = 7;
    game.right_player.column = 7;
    step(keys_down({ALLEGRO_KEY_DOWN}));
    EXPECT_EQ(game.right_player.angle, 1.57f);
    EXPECT_NE(game.right_player.angle, (float)(M_PI / 2));
    step(keys_down({ALLEGRO_KEY_UP}));
    EXPECT_EQ(game.right_player.angle, 4.71f);
    EXPECT_NE(game.right_player.angle, (float)(3 * M_PI / 2));
    EXPECT_EQ(game.right_player.flags, ALLEGRO_FLIP_VERTICAL);
    step(keys_down({ALLEGRO_KEY_LEFT}));
    EXPECT_EQ(game.right_player.flags, ALLEGRO_FLIP_HORIZONTAL);
    EXPECT_EQ(game.right_player.angle, 0.0f);
    step(keys_down({ALLEGRO_KEY_RIGHT}));
    EXPECT_EQ(game.right_player.flags, 0);
    EXPECT_EQ(game.right_player.angle, 0.0f);
}

TEST(Movement, AtTheStartOnlyUpLeadsOffTheStartCells)
{
    const int all_keys[] = {ALLEGRO_KEY_RIGHT, ALLEGRO_KEY_LEFT, ALLEGRO_KEY_DOWN,
                            ALLEGRO_KEY_D, ALLEGRO_KEY_A, ALLEGRO_KEY_S};
    for (int key : all_keys) {
        reset_game();
        step(keys_down({key}));
        EXPECT_EQ(game.right_player.row, 14) << "key " << key;
        EXPECT_EQ(game.right_player.column, 19) << "key " << key;
        EXPECT_EQ(game.left_player.row, 14) << "key " << key;
        EXPECT_EQ(game.left_player.column, 0) << "key " << key;
    }
    reset_game();
    step(keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_W}));
    EXPECT_EQ(game.right_player.row, 13);
    EXPECT_EQ(game.right_player.column, 19);
    EXPECT_EQ(game.left_player.row, 13);
    EXPECT_EQ(game.left_player.column, 0);
}

TEST(Movement, PlayersShareCellsAndPassThroughEachOther)
{
    reset_game();
    clear_board();
    game.right_player = Player{6, 3, 0.0f, 0, 0};
    game.left_player = Player{5, 3, 0.0f, 0, 0};
    // Towards each other: they swap cells.
    step(keys_down({ALLEGRO_KEY_LEFT, ALLEGRO_KEY_D}));
    EXPECT_EQ(game.right_player.column, 5);
    EXPECT_EQ(game.left_player.column, 6);
    // Onto one cell.
    game.left_player.column = 4;
    step(keys_down({ALLEGRO_KEY_LEFT}));
    EXPECT_EQ(game.right_player.column, 4);
    EXPECT_EQ(game.left_player.column, 4);
}

// --- The movement clock ----------------------------------------------------

TEST(MovementClock, AReadingExactlyOneIntervalOnIsNotYetDue)
{
    reset_game();
    const ALLEGRO_KEYBOARD_STATE up = keys_down({ALLEGRO_KEY_UP});
    double last_step_time = 50.0;
    fake_time = 50.0 + STEP_INTERVAL;
    step_players(&up, &last_step_time);
    EXPECT_EQ(game.right_player.row, 14);
    EXPECT_EQ(last_step_time, 50.0);

    fake_time = std::nextafter(50.0 + STEP_INTERVAL, 100.0);
    step_players(&up, &last_step_time);
    EXPECT_EQ(game.right_player.row, 13);
}

TEST(MovementClock, ALatePassGivesOneStepAndTheNextComesAWholeIntervalLater)
{
    reset_game();
    clear_board();
    const ALLEGRO_KEYBOARD_STATE up = keys_down({ALLEGRO_KEY_UP});
    double last_step_time = 10.0;
    fake_time = 11.0;  // ten intervals late
    fake_time_per_reading = 0.001;
    step_players(&up, &last_step_time);
    fake_time_per_reading = 0.0;
    EXPECT_EQ(game.right_player.row, 13);
    // The time stored is a reading taken after the moves, not the one that
    // found the step due.
    EXPECT_DOUBLE_EQ(last_step_time, 11.001);

    fake_time = 11.1;
    step_players(&up, &last_step_time);
    EXPECT_EQ(game.right_player.row, 13);
    fake_time = 11.1011;
    step_players(&up, &last_step_time);
    EXPECT_EQ(game.right_player.row, 12);
}

TEST(MovementClock, DueStepsWithoutKeysStillMoveTheClockOn)
{
    reset_game();
    const ALLEGRO_KEYBOARD_STATE none{};
    double last_step_time = 0.0;
    fake_time = 0.2;
    step_players(&none, &last_step_time);
    EXPECT_EQ(last_step_time, 0.2);
    EXPECT_EQ(game.right_player.row, 14);
}

TEST(MovementClock, OnlyTheSnapshotOfADueStepCounts)
{
    reset_game();
    double last_step_time = 0.0;
    const ALLEGRO_KEYBOARD_STATE up = keys_down({ALLEGRO_KEY_UP});
    const ALLEGRO_KEYBOARD_STATE none{};
    fake_time = 0.05;
    step_players(&up, &last_step_time);
    fake_time = 0.15;
    step_players(&none, &last_step_time);
    EXPECT_EQ(game.right_player.row, 14);
}

// --- The animation clock ---------------------------------------------------

TEST(AnimationClock, AReadingExactlyOneIntervalOnIsEnough)
{
    int anim_frame = 0;
    double last_anim_time = 50.0;
    fake_time = std::nextafter(50.0 + ANIM_INTERVAL, 0.0);
    advance_animation(&anim_frame, &last_anim_time);
    EXPECT_EQ(anim_frame, 0);
    fake_time = 50.0 + ANIM_INTERVAL;
    advance_animation(&anim_frame, &last_anim_time);
    EXPECT_EQ(anim_frame, 1);
    EXPECT_EQ(last_anim_time, 50.0 + ANIM_INTERVAL);
}

TEST(AnimationClock, FramesRunZeroToSixAndAgainOneStepAPass)
{
    int anim_frame = 0;
    double last_anim_time = 0.0;
    std::vector<int> frames;
    for (int pass = 1; pass <= 15; pass++) {
        fake_time = pass * 1.0;  // every pass is a whole second late
        advance_animation(&anim_frame, &last_anim_time);
        frames.push_back(anim_frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1}));
}

TEST(AnimationClock, StoresAFreshReading)
{
    int anim_frame = 6;
    double last_anim_time = 0.0;
    fake_time = 3.0;
    fake_time_per_reading = 0.25;
    advance_animation(&anim_frame, &last_anim_time);
    fake_time_per_reading = 0.0;
    EXPECT_EQ(anim_frame, 0);
    EXPECT_EQ(last_anim_time, 3.25);
}

// --- Pickups ---------------------------------------------------------------

TEST(Pickups, OnASharedPickupOnlyTheRightPlayerScores)
{
    reset_game();
    game.right_player = Player{2, 0, 0.0f, 0, 4};
    game.left_player = Player{2, 0, 0.0f, 0, 9};
    ASSERT_EQ(game.board[0][2], TILE_PICKUP);
    collect_pickups();
    EXPECT_EQ(game.right_player.score, 5);
    EXPECT_EQ(game.left_player.score, 9);
    EXPECT_EQ(game.board[0][2], TILE_EMPTY);

    // Staying there takes nothing more.
    collect_pickups();
    EXPECT_EQ(game.right_player.score, 5);
    EXPECT_EQ(game.left_player.score, 9);
}

TEST(Pickups, EachPlayerTakesThePickupUnderIt)
{
    reset_game();
    game.right_player = Player{19, 13, 0.0f, 0, 0};
    game.left_player = Player{0, 13, 0.0f, 0, 0};
    collect_pickups();
    EXPECT_EQ(game.right_player.score, 1);
    EXPECT_EQ(game.left_player.score, 1);
    EXPECT_EQ(game.board[13][19], TILE_EMPTY);
    EXPECT_EQ(game.board[13][0], TILE_EMPTY);
}

TEST(Pickups, TheStartCellsHoldNone)
{
    reset_game();
    collect_pickups();
    EXPECT_EQ(game.right_player.score, 0);
    EXPECT_EQ(game.left_player.score, 0);
}

// --- End of a game and restart -------------------------------------------

TEST(GameOver, ComesWithTheLastPickupExactly)
{
    take_all_but_one();
    EXPECT_FALSE(game_over());
    double last_step_time = 0.0;
    fake_time = 1.0;
    const ALLEGRO_KEYBOARD_STATE up = keys_down({ALLEGRO_KEY_UP});
    step_players(&up, &last_step_time);
    collect_pickups();
    EXPECT_EQ(game.right_player.score, 101);
    EXPECT_TRUE(game_over());
}

TEST(Restart, SpaceDoesNothingWhileAGameRuns)
{
    take_all_but_one();
    game.right_player.column = 3;
    const ALLEGRO_KEYBOARD_STATE space = keys_down({ALLEGRO_KEY_SPACE});
    check_restart(&space);
    EXPECT_EQ(game.right_player.score, 100);
    EXPECT_EQ(game.right_player.column, 3);
}

TEST(Restart, SpaceStartsAFreshGameOnceOverAndNotAgainWhileHeld)
{
    take_all();
    ASSERT_TRUE(game_over());

    const ALLEGRO_KEYBOARD_STATE none{};
    check_restart(&none);
    EXPECT_TRUE(game_over());

    const ALLEGRO_KEYBOARD_STATE space = keys_down({ALLEGRO_KEY_SPACE, ALLEGRO_KEY_UP});
    check_restart(&space);
    EXPECT_FALSE(game_over());
    EXPECT_EQ(game.right_player.score, 0);
    EXPECT_EQ(game.left_player.score, 0);
    EXPECT_EQ(game.board[13][19], TILE_PICKUP);
    EXPECT_EQ(game.right_player.row, 14);

    // Still held in the next pass: the new game goes on.
    double last_step_time = 0.0;
    fake_time = 1.0;
    step_players(&space, &last_step_time);
    collect_pickups();
    check_restart(&space);
    EXPECT_EQ(game.right_player.row, 13);
    EXPECT_EQ(game.right_player.score, 1);
}

TEST(Restart, MovementGoesOnAfterTheEnd)
{
    take_all();
    double last_step_time = 0.0;
    fake_time = 1.0;
    const ALLEGRO_KEYBOARD_STATE up = keys_down({ALLEGRO_KEY_UP});
    step_players(&up, &last_step_time);
    EXPECT_EQ(game.right_player.row, 13);
    EXPECT_TRUE(game_over());
}

}  // namespace
