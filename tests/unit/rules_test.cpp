// Movement, pickups, the end of a game and the restart: the one step of the
// rules, on a game state of the test's own, with the commands in hand.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "rules/game_state.h"
#include "rules/step.h"
#include "render/render.h"
#include "fakes/fixtures.h"
#include "harness/game_facts.h"

namespace {

// Sets up one shared game state, plays single steps on it with chosen moves, and checks both the
// state left behind and the events the step returns. The state outlives each test, so a test
// starts by putting it back through reset_game, take_all or take_all_but_one before placing
// players or tiles. Together the expectations pin the order inside a step: moves, then pickups
// with the right side served first, then the end of the game, then the restart.
GameState game;
// References into the players array of the one game, so they stay good across resets, which
// rewrite that object in place.
Player &right_player = game.players[RIGHT_SIDE];
Player &left_player = game.players[LEFT_SIDE];

// The game's move for each Direction of the tests' facts.
const unsigned MOVE_OF[] = {MOVE_RIGHT, MOVE_LEFT, MOVE_DOWN, MOVE_UP};

// A facing no move gives, so that a kept facing is told from a new one.
const int UNMOVED_FLAGS = 3;
const float UNMOVED_ANGLE = 9.0f;

// One step with these moves asked for by each side.
Happened step(unsigned right_moves, unsigned left_moves = 0, bool restart = false)
{
    // Zeroed first, so a side that asks for nothing has an empty move mask.
    Commands commands = {};
    commands.moves[RIGHT_SIDE] = right_moves;
    commands.moves[LEFT_SIDE] = left_moves;
    commands.restart = restart;
    return step_game(&game, &commands);
}

// Leaves the players and scores alone. With no walls and no pickups, only the edges and the walls
// a test adds can stop a move.
void clear_board()
{
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            game.board[r][c] = TILE_EMPTY;
}

// Row comes first here, while Player's initialiser takes the column first; copying one to the
// other has to swap them.
struct Cell {
    int row, column;
};

// The order of the held directions carries no meaning, since they are merged into one mask. A case
// in which nothing moves expects the UNMOVED values, as a blocked player keeps its facing too.
struct MoveCase {
    const char *name;
    Cell start;
    std::vector<Direction> held;
    std::vector<Cell> walls;
    Cell expected;
    int expected_flags;
    float expected_angle;
};

// Rows run from 0 to 14 and columns from 0 to 19, so {7, 10} has four neighbours on the board and
// {7, 19} has none to its right. An edge acts like a wall: from {7, 19} with right and down held,
// right fails, down is tried next, and the player lands on {8, 19} with angle 1.57.
const MoveCase MOVE_CASES[] = {
    {"right", {7, 10}, {RIGHT}, {}, {7, 11}, 0, 0.0f},
    {"left", {7, 10}, {LEFT}, {}, {7, 9}, FLIP_HORIZONTAL, 0.0f},
    {"down", {7, 10}, {DOWN}, {}, {8, 10}, 0, 1.57f},
    {"up", {7, 10}, {UP}, {}, {6, 10}, FLIP_VERTICAL, 4.71f},
    {"right beats left", {7, 10}, {LEFT, RIGHT}, {}, {7, 11}, 0, 0.0f},
    {"down beats up", {7, 10}, {UP, DOWN}, {}, {8, 10}, 0, 1.57f},
    {"right beats all", {7, 10}, {UP, DOWN, LEFT, RIGHT}, {}, {7, 11}, 0, 0.0f},
    {"left beats down and up", {7, 10}, {UP, DOWN, LEFT}, {}, {7, 9}, FLIP_HORIZONTAL, 0.0f},
    {"wall on the right gives way to left", {7, 10}, {RIGHT, LEFT}, {{7, 11}}, {7, 9},
     FLIP_HORIZONTAL, 0.0f},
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
    {"bottom edge gives way to up", {14, 5}, {DOWN, UP}, {}, {13, 5}, FLIP_VERTICAL, 4.71f},
    {"top edge", {0, 5}, {UP}, {}, {0, 5}, UNMOVED_FLAGS, UNMOVED_ANGLE},
    {"no key", {7, 10}, {}, {}, {7, 10}, UNMOVED_FLAGS, UNMOVED_ANGLE},
};

// The parameter is true for the right side and false for the left.
class MoveTable : public testing::TestWithParam<bool> {};

// The moves of the given directions, asked for by one side.
unsigned asking(const std::vector<Direction> &held)
{
    // Bits are merged, so {LEFT, RIGHT} and {RIGHT, LEFT} give the same mask, and any precedence
    // seen in the results comes from the rules. An empty list gives 0.
    unsigned moves = 0;
    for (Direction d : held)
        moves |= MOVE_OF[d];
    return moves;
}

TEST_P(MoveTable, EachPlayerTriesRightLeftDownUpAndTakesTheFirstOpenCell)
{
    const bool right_side = GetParam();

    for (const MoveCase &move : MOVE_CASES) {
        SCOPED_TRACE(move.name);
        // The reset must come before the clearing, because it lays out the starting board again,
        // pickups and all; the case's walls go on last.
        reset_game(&game);
        clear_board();
        for (Cell wall : move.walls)
            game.board[wall.row][wall.column] = TILE_WALL;
        Player *player = right_side ? &right_player : &left_player;
        Player *other = right_side ? &left_player : &right_player;
        *player = Player{move.start.column, move.start.row, UNMOVED_ANGLE, UNMOVED_FLAGS, 0};
        *other = Player{0, 0, UNMOVED_ANGLE, UNMOVED_FLAGS, 0};

        if (right_side)
            step(asking(move.held), 0);
        else
            step(0, asking(move.held));

        EXPECT_EQ(player->row, move.expected.row);
        EXPECT_EQ(player->column, move.expected.column);
        EXPECT_EQ(player->flags, move.expected_flags);
        // Exact float comparison: the angle has to be the very value of the literal, not one near
        // it.
        EXPECT_EQ(player->angle, move.expected_angle);
        // The other side asked for nothing: its player stays where it was.
        EXPECT_EQ(other->row, 0);
        EXPECT_EQ(other->column, 0);
        EXPECT_EQ(other->flags, UNMOVED_FLAGS);

        // And the other side's moves never move this one.
        *player = Player{move.start.column, move.start.row, UNMOVED_ANGLE, UNMOVED_FLAGS, 0};
        // The same request now comes from the opposite side, with the player back on its start
        // cell because the first step may have moved it. The walls still stand.
        if (right_side)
            step(0, asking(move.held));
        else
            step(asking(move.held), 0);
        EXPECT_EQ(player->row, move.start.row);
        EXPECT_EQ(player->column, move.start.column);
    }
}

// The lambda names the two runs; without it they would show up only by index.
INSTANTIATE_TEST_SUITE_P(BothPlayers, MoveTable, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "RightSide" : "LeftSide";
                         });

TEST(Movement, TurnsAreTheDecimalAnglesNotQuarterTurnsOfPi)
{
    reset_game(&game);
    clear_board();
    right_player.row = 7;
    right_player.column = 7;
    step(asking({DOWN}));
    EXPECT_EQ(right_player.angle, 1.57f);
    EXPECT_NE(right_player.angle, (float)(M_PI / 2));
    step(asking({UP}));
    EXPECT_EQ(right_player.angle, 4.71f);
    EXPECT_NE(right_player.angle, (float)(3 * M_PI / 2));
    EXPECT_EQ(right_player.flags, FLIP_VERTICAL);
    step(asking({LEFT}));
    EXPECT_EQ(right_player.flags, FLIP_HORIZONTAL);
    EXPECT_EQ(right_player.angle, 0.0f);
    step(asking({RIGHT}));
    EXPECT_EQ(right_player.flags, 0);
    EXPECT_EQ(right_player.angle, 0.0f);
}

// The players start in the bottom corners, {14, 19} and {14, 0}. Edges stop two of the three
// directions for each, and the starting board closes the cell beside it. Resetting in each round
// keeps one direction's result from affecting the next.
TEST(Movement, AtTheStartOnlyUpLeadsOffTheStartCells)
{
    for (Direction d : {RIGHT, LEFT, DOWN}) {
        reset_game(&game);
        step(asking({d}), asking({d}));
        EXPECT_EQ(right_player.row, 14) << "direction " << d;
        EXPECT_EQ(right_player.column, 19) << "direction " << d;
        EXPECT_EQ(left_player.row, 14) << "direction " << d;
        EXPECT_EQ(left_player.column, 0) << "direction " << d;
    }
    reset_game(&game);
    step(asking({UP}), asking({UP}));
    EXPECT_EQ(right_player.row, 13);
    EXPECT_EQ(right_player.column, 19);
    EXPECT_EQ(left_player.row, 13);
    EXPECT_EQ(left_player.column, 0);
}

// The right player goes from column 6 to 5 while the left goes from 5 to 6, so neither's old cell
// blocks the other. Then the left is put on column 4 and stands still while the right walks onto
// it.
TEST(Movement, PlayersShareCellsAndPassThroughEachOther)
{
    reset_game(&game);
    clear_board();
    right_player = Player{6, 3, 0.0f, 0, 0};
    left_player = Player{5, 3, 0.0f, 0, 0};
    // Towards each other: they swap cells.
    step(asking({LEFT}), asking({RIGHT}));
    EXPECT_EQ(right_player.column, 5);
    EXPECT_EQ(left_player.column, 6);
    // Onto one cell.
    left_player.column = 4;
    step(asking({LEFT}));
    EXPECT_EQ(right_player.column, 4);
    EXPECT_EQ(left_player.column, 4);
}

// --- Pickups ---------------------------------------------------------------

TEST(Pickups, OnASharedPickupOnlyTheRightPlayerScores)
{
    reset_game(&game);
    // Column 2, row 0, which is board[0][2]. The scores start unequal and above zero, so a point
    // given to the wrong side, or a score set instead of raised, would show.
    right_player = Player{2, 0, 0.0f, 0, 4};
    left_player = Player{2, 0, 0.0f, 0, 9};
    ASSERT_EQ(game.board[0][2], TILE_PICKUP);
    // No move is asked for: a pickup is taken by standing on it, not by arriving.
    Happened happened = step(0, 0);
    EXPECT_EQ(right_player.score, 5);
    EXPECT_EQ(left_player.score, 9);
    EXPECT_EQ(game.board[0][2], TILE_EMPTY);
    EXPECT_TRUE(happened.took_coin[RIGHT_SIDE]);
    EXPECT_FALSE(happened.took_coin[LEFT_SIDE]);

    // Staying there takes nothing more.
    happened = step(0, 0);
    EXPECT_EQ(right_player.score, 5);
    EXPECT_EQ(left_player.score, 9);
    EXPECT_FALSE(happened.took_coin[RIGHT_SIDE]);
}

TEST(Pickups, EachPlayerTakesThePickupUnderItAndSaysSo)
{
    reset_game(&game);
    // These are the cells straight above the two start cells, each holding a pickup on a fresh
    // board.
    right_player = Player{19, 13, 0.0f, 0, 0};
    left_player = Player{0, 13, 0.0f, 0, 0};
    Happened happened = step(0, 0);
    EXPECT_EQ(right_player.score, 1);
    EXPECT_EQ(left_player.score, 1);
    EXPECT_EQ(game.board[13][19], TILE_EMPTY);
    EXPECT_EQ(game.board[13][0], TILE_EMPTY);
    EXPECT_TRUE(happened.took_coin[RIGHT_SIDE]);
    EXPECT_TRUE(happened.took_coin[LEFT_SIDE]);
    EXPECT_FALSE(happened.game_ended);
}

// Since standing on a pickup takes it, one on a start cell would give its player a point before
// any move.
TEST(Pickups, TheStartCellsHoldNone)
{
    reset_game(&game);
    Happened happened = step(0, 0);
    EXPECT_EQ(right_player.score, 0);
    EXPECT_EQ(left_player.score, 0);
    EXPECT_FALSE(happened.took_coin[RIGHT_SIDE]);
    EXPECT_FALSE(happened.took_coin[LEFT_SIDE]);
}

// --- End of a game and restart -------------------------------------------

TEST(GameOver, ComesWithTheLastPickupExactly)
{
    // Leaves the right player on its start cell with 100 points and the last pickup one cell
    // above, so a single step up brings the 101st point and the end.
    take_all_but_one(&game);
    EXPECT_FALSE(game_over(&game));
    Happened happened = step(asking({UP}));
    EXPECT_EQ(right_player.score, 101);
    EXPECT_TRUE(game_over(&game));
    EXPECT_TRUE(happened.game_ended);
    EXPECT_TRUE(happened.took_coin[RIGHT_SIDE]);

    // Said once: the steps after it take nothing and end nothing.
    happened = step(0, 0);
    // game_ended reports the step in which the end came, while game_over describes the state and
    // can stay true for many steps.
    EXPECT_FALSE(happened.game_ended);
}

TEST(Restart, TheRestartCommandDoesNothingWhileAGameRuns)
{
    take_all_but_one(&game);
    // Off the start column, so that a wrongly taken restart would show as a jump back to column
    // 19, besides the lost score.
    right_player.column = 3;
    Happened happened = step(0, 0, true);
    EXPECT_EQ(right_player.score, 100);
    EXPECT_EQ(right_player.column, 3);
    EXPECT_FALSE(happened.new_game);
}

TEST(Restart, StartsAFreshGameOnceOverAndNotAgainWhileAskedFor)
{
    take_all(&game);
    ASSERT_TRUE(game_over(&game));

    // Being over is not enough: without the command the finished game stays as it is.
    Happened happened = step(0, 0);
    EXPECT_TRUE(game_over(&game));
    EXPECT_FALSE(happened.new_game);

    // The moves first, then the new game: the player ends on its start cell.
    happened = step(MOVE_UP, 0, true);
    EXPECT_TRUE(happened.new_game);
    EXPECT_FALSE(game_over(&game));
    EXPECT_EQ(right_player.score, 0);
    EXPECT_EQ(left_player.score, 0);
    EXPECT_EQ(game.board[13][19], TILE_PICKUP);
    // Up would have left the player on row 13; row 14 shows that the reset came after the move.
    EXPECT_EQ(right_player.row, 14);

    // Still asked for in the next step: the new game goes on.
    happened = step(MOVE_UP, 0, true);
    // The new game is running, so the restart is ignored and only the move counts: up to row 13,
    // onto the pickup there, for a score of 1.
    EXPECT_EQ(right_player.row, 13);
    EXPECT_EQ(right_player.score, 1);
    EXPECT_FALSE(happened.new_game);
}

// One step moves up, takes the last pickup, ends the game and starts the next. The returned events
// still tell of the coin and the end, although the reset has already put the score back to 0.
TEST(Restart, SpaceWithTheLastPickupRestartsInThatStep)
{
    take_all_but_one(&game);
    Happened happened = step(MOVE_UP, 0, true);
    EXPECT_TRUE(happened.took_coin[RIGHT_SIDE]);
    EXPECT_TRUE(happened.game_ended);
    EXPECT_TRUE(happened.new_game);
    EXPECT_FALSE(game_over(&game));
    EXPECT_EQ(right_player.score, 0);
}

TEST(Restart, MovementGoesOnAfterTheEnd)
{
    // The end does not freeze the players: up still leads from row 14 to 13, and without a restart
    // command the game remains over.
    take_all(&game);
    step(asking({UP}));
    EXPECT_EQ(right_player.row, 13);
    EXPECT_TRUE(game_over(&game));
}

}  // namespace
