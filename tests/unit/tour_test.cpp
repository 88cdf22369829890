// The computer's walk over the coins when it has the board to itself: the
// search keeps every coin, never lengthens the walk, and finds the shortest
// where it is plain to see.

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "boards.h"
#include "computer/tour.h"

namespace {

RouteMap map;

std::vector<int16_t> sorted_coins(const Plan &plan)
{
    std::vector<int16_t> coins(plan.coins, plan.coins + plan.length);
    std::sort(coins.begin(), coins.end());
    return coins;
}

// Every coin the right player can reach, in random order.
Plan shuffled_plan(const GameState &game, std::mt19937 *random)
{
    Plan plan = {};
    int start = cell_of(game.players[RIGHT_SIDE].row, game.players[RIGHT_SIDE].column);
    for (int cell = 0; cell < CELLS; cell++)
        if (coin_at(game.board, cell) && map.steps[start][cell] > 0)
            plan.coins[plan.length++] = (int16_t)cell;
    std::shuffle(plan.coins, plan.coins + plan.length, *random);
    return plan;
}

TEST(Tour, KeepsEveryCoinAndNeverLengthensTheWalk)
{
    map.measured = false;
    std::mt19937 random(21);
    Dice dice(21);
    int shortened = 0;
    for (int b = 0; b < 40; b++) {
        GameState game;
        random_state(&random, &game);
        update_route_map(&map, game.board);
        int start = cell_of(game.players[RIGHT_SIDE].row, game.players[RIGHT_SIDE].column);
        Plan plan = shuffled_plan(game, &random);
        const std::vector<int16_t> coins = sorted_coins(plan);
        int steps = walk_steps(&map, start, &plan);
        // Small amounts of work too, so that searches are cut off midway.
        for (int work : {50, 2000, 50000}) {
            search_walk(&map, start, &plan, &dice, work);
            ASSERT_EQ(sorted_coins(plan), coins) << "board " << b << ", work " << work;
            int now = walk_steps(&map, start, &plan);
            ASSERT_LE(now, steps) << "board " << b << ", work " << work;
            shortened += now < steps;
            steps = now;
        }
    }
    EXPECT_GT(shortened, 40);
}

struct RowCase {
    const char *name;
    int start_column;
    int shortest;  // steps
};

// A row of coins across an open board, the walk starting on it: the end
// nearer to the start first, then the whole row back.
const RowCase ROW_CASES[] = {
    {"from the left end", 0, 19},
    {"from the right end", 19, 19},
    {"from the middle, nearer the right", 10, 9 + 19},
    {"from a quarter", 5, 5 + 19},
};

TEST(Tour, WalksARowOfCoinsEndToEnd)
{
    for (const RowCase &row : ROW_CASES) {
        GameState game = {};
        for (int c = 0; c < BOARD_COLS; c++)
            game.board[7][c] = c == row.start_column ? TILE_EMPTY : TILE_PICKUP;
        map.measured = false;
        update_route_map(&map, game.board);
        game.players[RIGHT_SIDE].row = 7;
        game.players[RIGHT_SIDE].column = row.start_column;
        std::mt19937 random(5);
        Dice dice(5);
        Plan plan = shuffled_plan(game, &random);
        search_walk(&map, cell_of(7, row.start_column), &plan, &dice, 200000);
        EXPECT_EQ(walk_steps(&map, cell_of(7, row.start_column), &plan), row.shortest)
            << row.name;
    }
}

}  // namespace
