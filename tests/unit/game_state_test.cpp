// The starting board and the reset of a game.

#include <queue>
#include <utility>

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include "rules/game_state.h"

namespace {

// Checks the constant starting board and that reset_game brings any state back to it. The board
// tests read INITIAL_BOARD alone; the reset tests spoil the shared game, reset it and hand it to
// expect_start_state. The references are const: tests read the players through them and change
// them through game.
GameState game;
const Player &right_player = game.players[RIGHT_SIDE];
const Player &left_player = game.players[LEFT_SIDE];

int count_initial(int code)
{
    int count = 0;
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            count += INITIAL_BOARD[r][c] == code;
    return count;
}

void expect_start_state()
{
    // A failed ASSERT leaves only this helper, at the first wrong cell, so the players go
    // unchecked but the calling test runs on.
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            ASSERT_EQ(game.board[r][c], INITIAL_BOARD[r][c]) << "cell (" << r << ", " << c << ")";
    EXPECT_EQ(right_player.row, 14);
    EXPECT_EQ(right_player.column, 19);
    EXPECT_EQ(right_player.flags, FLIP_HORIZONTAL);
    EXPECT_EQ(right_player.angle, 0.0f);
    EXPECT_EQ(right_player.score, 0);
    EXPECT_EQ(left_player.row, 14);
    EXPECT_EQ(left_player.column, 0);
    EXPECT_EQ(left_player.flags, 0);
    EXPECT_EQ(left_player.angle, 0.0f);
    EXPECT_EQ(left_player.score, 0);
}

TEST(InitialBoard, HoldsThePickupsWallsAndTwoEmptyStartCells)
{
    EXPECT_EQ(count_initial(TILE_PICKUP), PICKUP_TOTAL);
    // Of 15 x 20 = 300 cells, 108 walls and 2 empty cells leave 190 for the pickups.
    EXPECT_EQ(count_initial(TILE_WALL), 108);
    EXPECT_EQ(count_initial(TILE_EMPTY), 2);
    EXPECT_EQ(INITIAL_BOARD[14][0], TILE_EMPTY);
    EXPECT_EQ(INITIAL_BOARD[14][19], TILE_EMPTY);
}

TEST(InitialBoard, LooksTheSameAfterAHalfTurnButForTheCorners)
{
    for (int r = 0; r < BOARD_ROWS; r++) {
        for (int c = 0; c < BOARD_COLS; c++) {
            // The bottom corners are the empty start cells and the top ones are not, so the
            // corners cannot match. Elsewhere (2, 3), for one, must equal (12, 16).
            bool corner = (r == 0 || r == 14) && (c == 0 || c == 19);
            if (!corner) {
                EXPECT_EQ(INITIAL_BOARD[r][c], INITIAL_BOARD[14 - r][19 - c])
                    << "cell (" << r << ", " << c << ")";
            }
        }
    }
}

TEST(InitialBoard, EveryOpenCellCanBeReachedFromBothStartCells)
{
    for (auto start : {std::pair{14, 0}, std::pair{14, 19}}) {
        bool seen[BOARD_ROWS][BOARD_COLS] = {};
        std::queue<std::pair<int, int>> todo;
        todo.push(start);
        // Cells are marked when queued, not when taken out; otherwise one reached from two
        // neighbours would be queued and counted twice.
        seen[start.first][start.second] = true;
        int reached = 0;
        while (!todo.empty()) {
            auto [r, c] = todo.front();
            todo.pop();
            reached++;
            const int steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
            for (const auto &step : steps) {
                int nr = r + step[0], nc = c + step[1];
                // The bounds must be checked before the cell is used as an index below.
                if (nr < 0 || nr >= BOARD_ROWS || nc < 0 || nc >= BOARD_COLS)
                    continue;
                if (seen[nr][nc] || INITIAL_BOARD[nr][nc] == TILE_WALL)
                    continue;
                seen[nr][nc] = true;
                todo.push({nr, nc});
            }
        }
        // The open cells are the pickups and the two start cells, so an equal count means none is
        // walled off.
        EXPECT_EQ(reached, PICKUP_TOTAL + 2) << "from (" << start.first << ", " << start.second << ")";
    }
}

TEST(ResetGame, GivesTheStartStateFromAPlayedGame)
{
    reset_game(&game);
    game.board[0][2] = TILE_EMPTY;
    game.board[7][7] = TILE_EMPTY;
    game.players[RIGHT_SIDE] = Player{3, 5, 4.71f, FLIP_VERTICAL, 120};
    game.players[LEFT_SIDE] = Player{8, 2, 1.57f, 0, 70};

    reset_game(&game);
    expect_start_state();
}

TEST(ResetGame, TwiceInARowIsTheSameAsOnce)
{
    // Starts from a zeroed state with a stray value in a cell; the second reset then runs on a
    // state already fresh and must change nothing.
    game = GameState{};
    game.board[1][1] = 7;
    reset_game(&game);
    reset_game(&game);
    expect_start_state();
}

}  // namespace
