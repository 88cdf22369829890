// Ways over the board: the game's breadth-first search and the computer's
// map of every path, each checked against the tests' own search on random
// boards, from every open cell.

#include <random>

#include <gtest/gtest.h>

#include "boards.h"
#include "rules/commands.h"
#include "computer/nearest_coin.h"
#include "computer/paths.h"
#include "computer/route_map.h"

namespace {

// Compares three ways of finding paths with reference_distances on random boards:
// measure_distances with move_towards, the RouteMap, and nearest_coin, which works from that map.
// The order of this array settles which move is expected when several lead equally near, so it has
// to match the order used by the code under test. The map belongs to one board at a time, and
// update_route_map has to run after each new board and before any lookup.
const unsigned MOVES_IN_ORDER[] = {MOVE_RIGHT, MOVE_LEFT, MOVE_DOWN, MOVE_UP};

// The move that move_towards should give: the first in the rules' order to
// an open cell one step nearer; 0 at the place itself or out of its reach.
unsigned expected_move(const Board board, const int distances[BOARD_ROWS][BOARD_COLS], int row,
                       int column)
{
    int here = distances[row][column];
    // Zero is the goal itself, and a negative distance marks a cell with no way to it.
    if (here <= 0)
        return 0;
    for (unsigned move : MOVES_IN_ORDER) {
        int r = row, c = column;
        step_cell(move, &r, &c);
        // open_cell is asked first, so a distance is read only for a cell it accepts. From a cell
        // at 5 with open neighbours at 4 both right and down, the answer is MOVE_RIGHT.
        if (open_cell(board, r, c) && distances[r][c] == here - 1)
            return move;
    }
    return 0;
}

// Raising this is costly: on each board every open cell is a start, and each start is compared
// with every cell.
const int BOARDS = 30;

TEST(Paths, DistancesAndMovesAgreeWithAPlainSearch)
{
    // A fixed seed repeats the same engine sequence, so the board number in a failure message
    // leads back to the same board.
    std::mt19937 random(11);
    for (int b = 0; b < BOARDS; b++) {
        GameState game;
        random_state(&random, &game);
        for (int row = 0; row < BOARD_ROWS; row++) {
            for (int column = 0; column < BOARD_COLS; column++) {
                if (!open_cell(game.board, row, column))
                    continue;
                int expected[BOARD_ROWS][BOARD_COLS];
                reference_distances(game.board, row, column, expected);
                Distances distances;
                measure_distances(game.board, row, column, distances);
                for (int r = 0; r < BOARD_ROWS; r++) {
                    for (int c = 0; c < BOARD_COLS; c++) {
                        // Closed cells are compared too: they must read UNREACHABLE, whatever the
                        // reference search left there.
                        int want = open_cell(game.board, r, c) ? expected[r][c] : UNREACHABLE;
                        ASSERT_EQ(distances[r][c], want)
                            << "board " << b << ", from (" << row << ", " << column << ") to ("
                            << r << ", " << c << ")";
                        // The distances were measured from (row, column), but a way is as long in
                        // either direction, so they also lead from (r, c) back to it.
                        ASSERT_EQ(move_towards(distances, r, c),
                                  expected_move(game.board, expected, r, c))
                            << "board " << b << ", towards (" << row << ", " << column
                            << ") from (" << r << ", " << c << ")";
                    }
                }
            }
        }
    }
}

// The map of every path, measured anew for each board's walls.
TEST(RouteMap, StepsMovesAndNearestFirstAgreeWithAPlainSearch)
{
    static RouteMap map;
    // The static map outlives one run of the test, so the flag is cleared in case the test is
    // repeated in the same process.
    map.measured = false;
    std::mt19937 random(12);
    for (int b = 0; b < BOARDS; b++) {
        GameState game;
        random_state(&random, &game);
        update_route_map(&map, game.board);
        for (int from = 0; from < CELLS; from++) {
            // Cells are numbered row by row: with ten columns, cell 23 would be row 2, column 3.
            int row = from / BOARD_COLS, column = from % BOARD_COLS;
            if (!open_cell(game.board, row, column))
                continue;
            int expected[BOARD_ROWS][BOARD_COLS];
            reference_distances(game.board, row, column, expected);
            int reachable = 0;
            for (int to = 0; to < CELLS; to++) {
                int r = to / BOARD_COLS, c = to % BOARD_COLS;
                int want = open_cell(game.board, r, c) ? expected[r][c] : UNREACHABLE;
                ASSERT_EQ(map.steps[from][to], want) << "board " << b << ", " << from << " to " << to;
                // The cell stood on comes before the goal here. The expected distances start at
                // from, so the move checked is the one made at to.
                ASSERT_EQ(route_move(&map, to, from), expected_move(game.board, expected, r, c))
                    << "board " << b << ", from " << to << " towards " << from;
                // The starting cell counts as well, at distance 0, so the total is at least 1.
                reachable += want >= 0;
            }
            ASSERT_EQ(map.reachable[from], reachable) << "board " << b << ", from " << from;
            ASSERT_EQ(map.nearest_first[from][0], from);
            // Comparing neighbours in the list is enough to prove the whole order: steps of 0, 1,
            // 1, 2 pass, while 0, 2, 1 fails at index 2.
            for (int i = 1; i < reachable; i++) {
                int cell = map.nearest_first[from][i];
                ASSERT_GE(map.steps[from][cell], map.steps[from][map.nearest_first[from][i - 1]])
                    << "board " << b << ", from " << from << ": not nearest first at " << i;
                ASSERT_NE(map.steps[from][cell], UNREACHABLE);
            }
        }
    }
}

// The nearest coin: one at the least distance above zero, every one of
// them chosen now and then; none only when no coin can be reached.
TEST(NearestCoin, IsAtTheLeastDistanceAndTiesAreAllChosen)
{
    static RouteMap map;
    map.measured = false;
    std::mt19937 random(13);
    // The dice have their own generator, so the number of draws made on one board does not change
    // the boards that follow.
    Dice dice(13);
    int tied = 0;
    for (int b = 0; b < BOARDS; b++) {
        GameState game;
        random_state(&random, &game);
        update_route_map(&map, game.board);
        const Player &player = game.players[RIGHT_SIDE];
        int expected[BOARD_ROWS][BOARD_COLS];
        reference_distances(game.board, player.row, player.column, expected);
        int nearest = -1, ties = 0;
        for (int r = 0; r < BOARD_ROWS; r++) {
            for (int c = 0; c < BOARD_COLS; c++) {
                int d = expected[r][c];
                // Besides coins out of reach, this drops a coin on the player's own cell, at
                // distance 0.
                if (game.board[r][c] != TILE_PICKUP || d <= 0)
                    continue;
                // A nearer coin restarts the count and is then counted itself below: distances 5,
                // 3, 3 end with nearest 3 and ties 2.
                if (nearest < 0 || d < nearest) {
                    nearest = d;
                    ties = 0;
                }
                ties += d == nearest;
            }
        }
        bool chosen[CELLS] = {};
        int different = 0;
        // The extra draw lets the loop run once when ties is 0, to check for -1. Two tied coins
        // get 81 draws, so with even choices missing one of them is practically impossible.
        for (int draw = 0; draw < 40 * ties + 1; draw++) {
            int coin = nearest_coin(&map, game.board, cell_of(player.row, player.column), &dice);
            if (nearest < 0) {
                ASSERT_EQ(coin, -1) << "board " << b;
                break;
            }
            ASSERT_GE(coin, 0) << "board " << b;
            ASSERT_EQ(game.board[coin / BOARD_COLS][coin % BOARD_COLS], TILE_PICKUP);
            ASSERT_EQ(expected[coin / BOARD_COLS][coin % BOARD_COLS], nearest) << "board " << b;
            // Must come before the flag is set, so that each coin adds one only the first time it
            // is drawn.
            different += !chosen[coin];
            chosen[coin] = true;
        }
        if (nearest >= 0) {
            // Each drawn coin has already been checked to lie at the nearest distance, so equal
            // counts mean that all the tied coins came up.
            EXPECT_EQ(different, ties) << "board " << b << ": not every tied coin was chosen";
        }
        tied += ties > 1;
    }
    // Without enough boards having two or more nearest coins, the check on ties could pass without
    // testing a choice.
    EXPECT_GT(tied, 3);  // the boards had ties to break
}

}  // namespace
