// The computer player: every choice a legal step, standing still only when
// no coin can be reached; the levels in their order against the
// benchmark's walker; and the hard level alone on the board.

#include <bit>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "boards.h"
#include "game/computer.h"
#include "game/rules.h"
#include "walker.h"

namespace {

const char *const LEVEL_NAMES[LEVELS] = {"easy", "normal", "hard"};

Side other_side(Side side)
{
    return side == RIGHT_SIDE ? LEFT_SIDE : RIGHT_SIDE;
}

// What is wrong with the computer's choice for the side, or "".
std::string judge_choice(const GameState *game, Side side, unsigned moves)
{
    bool reach = coin_within_reach(game, side);
    if (moves == 0)
        return reach ? "stood still with a coin within reach" : "";
    if (std::popcount(moves) != 1 || moves > MOVE_UP)
        return "asked for moves " + std::to_string(moves) + ", not one move";
    int row = game->players[side].row, column = game->players[side].column;
    step_cell(moves, &row, &column);
    if (!open_cell(game->board, row, column))
        return "stepped off the board or into a wall, to (" + std::to_string(row) + ", " +
               std::to_string(column) + ")";
    if (!reach)
        return "moved with no coin within reach";
    return "";
}

// The other side in the random games: now the walker, now still for a
// while, as a person who looks away.
unsigned opponent_moves(const GameState *game, Side side, std::mt19937 *random)
{
    if ((*random)() % 3 == 0)
        return 0;
    return walk_to_nearest_coin(game, side, random);
}

void one_step(GameState *game, const Commands *commands)
{
    step_players(game, commands);
    Happened happened = {};
    collect_pickups(game, &happened);
}

struct RandomPlay {
    Level level;
    Side side;
};

class ComputerChoices : public testing::TestWithParam<RandomPlay> {};

// Random states, each played on for a while with the same computer, which
// is also handed new boards and fresh games without warning.
TEST_P(ComputerChoices, AreLegalStepsAndStillOnlyWithNoCoinInReach)
{
    const RandomPlay play = GetParam();
    static Computer computer;
    start_computer(&computer, play.level, 7);
    std::mt19937 random(100 + play.level * 2 + play.side);
    int moved = 0, stood = 0;
    for (int board = 0; board < 40; board++) {
        GameState game;
        random_state(&random, &game);
        for (int step = 0; step < 40; step++) {
            if (game_over(&game))
                reset_game(&game);
            Commands commands = {};
            commands.moves[play.side] = computer_moves(&computer, &game, play.side);
            std::string broken = judge_choice(&game, play.side, commands.moves[play.side]);
            ASSERT_EQ(broken, "") << "board " << board << ", step " << step;
            moved += commands.moves[play.side] != 0;
            stood += commands.moves[play.side] == 0;
            commands.moves[other_side(play.side)] =
                opponent_moves(&game, other_side(play.side), &random);
            one_step(&game, &commands);
        }
    }
    // The boards gave both cases to judge.
    EXPECT_GT(moved, 500);
    EXPECT_GT(stood, 10);
}

INSTANTIATE_TEST_SUITE_P(
    LevelsAndSides, ComputerChoices,
    testing::Values(RandomPlay{LEVEL_EASY, RIGHT_SIDE}, RandomPlay{LEVEL_EASY, LEFT_SIDE},
                    RandomPlay{LEVEL_NORMAL, RIGHT_SIDE}, RandomPlay{LEVEL_NORMAL, LEFT_SIDE},
                    RandomPlay{LEVEL_HARD, RIGHT_SIDE}, RandomPlay{LEVEL_HARD, LEFT_SIDE}),
    [](const testing::TestParamInfo<RandomPlay> &info) {
        return std::string(LEVEL_NAMES[info.param.level]) +
               (info.param.side == RIGHT_SIDE ? "Right" : "Left");
    });

// A whole game on the game's board, the computer against the walker; the
// computer's coins less the walker's.
int margin_against_walker(Level level, Side side, unsigned seed)
{
    static Computer computer;
    start_computer(&computer, level, seed);
    std::mt19937 walker_random(seed + 1);
    GameState game;
    reset_game(&game);
    for (int step = 0; step < 2000 && !game_over(&game); step++) {
        Commands commands = {};
        commands.moves[side] = computer_moves(&computer, &game, side);
        commands.moves[other_side(side)] =
            walk_to_nearest_coin(&game, other_side(side), &walker_random);
        one_step(&game, &commands);
    }
    EXPECT_TRUE(game_over(&game)) << LEVEL_NAMES[level] << " left coins on the board";
    return game.players[side].score - game.players[other_side(side)].score;
}

// A few fixed games a level, from both sides. The tournament measures the
// levels over hundreds of games; here only their order is asked, by mean
// margins that lie some thirty coins apart.
TEST(ComputerLevels, HardBeatsNormalBeatsEasyAgainstTheWalker)
{
    const unsigned GAMES = 8;
    int total[LEVELS] = {};
    for (int level = 0; level < LEVELS; level++)
        for (unsigned game = 0; game < GAMES; game++)
            total[level] += margin_against_walker((Level)level, (Side)(game % 2), 31 * game + 5);
    printf("margins over %u games: easy %d, normal %d, hard %d\n", GAMES, total[LEVEL_EASY],
           total[LEVEL_NORMAL], total[LEVEL_HARD]);
    EXPECT_LT(total[LEVEL_EASY], 0);
    EXPECT_LT(total[LEVEL_EASY], total[LEVEL_NORMAL]);
    EXPECT_LT(total[LEVEL_NORMAL], total[LEVEL_HARD]);
    EXPECT_GT(total[LEVEL_HARD], 0);
}

// Opponents unlike the greedy one the computer pictures: it must still
// walk to the coins and not turn from one to another and back.
enum OddOpponent {
    PACER,  // up and down by its start all game: moves, yet takes no coin after the first
    SLOW,   // the walker at half speed, standing every other step
};

unsigned odd_moves(OddOpponent odd, const GameState *game, Side side, int step,
                   std::mt19937 *random)
{
    if (odd == PACER)
        return step % 2 == 0 ? MOVE_UP : MOVE_DOWN;
    return step % 2 == 0 ? walk_to_nearest_coin(game, side, random) : 0;
}

TEST(ComputerAgainstOddOpponents, EveryLevelTakesCoinsToTheEnd)
{
    for (OddOpponent odd : {PACER, SLOW}) {
        for (int level = 0; level < LEVELS; level++) {
            for (Side side : {RIGHT_SIDE, LEFT_SIDE}) {
                static Computer computer;
                start_computer(&computer, (Level)level, 9);
                std::mt19937 random(9);
                GameState game;
                reset_game(&game);
                int steps = 0;
                for (; steps < 1500 && !game_over(&game); steps++) {
                    Commands commands = {};
                    commands.moves[side] = computer_moves(&computer, &game, side);
                    commands.moves[other_side(side)] =
                        odd_moves(odd, &game, other_side(side), steps, &random);
                    one_step(&game, &commands);
                }
                EXPECT_TRUE(game_over(&game))
                    << LEVEL_NAMES[level] << " on side " << side << " against opponent " << odd
                    << " left "
                    << PICKUP_TOTAL - game.players[RIGHT_SIDE].score - game.players[LEFT_SIDE].score
                    << " coins after " << steps << " steps";
            }
        }
    }
}

// Steps to clear the game's board from the side's start with the other
// side standing still.
int steps_alone(Side side, Level level)
{
    static Computer computer;
    start_computer(&computer, level, 3);
    std::mt19937 walker_random(3);
    GameState game;
    reset_game(&game);
    int steps = 0;
    for (; steps < 2000 && !game_over(&game); steps++) {
        Commands commands = {};
        commands.moves[side] = computer_moves(&computer, &game, side);
        one_step(&game, &commands);
    }
    return steps;
}

// The walker's steps alone, for scale: it leaves stragglers behind and
// walks back for them.
int walker_steps_alone(Side side)
{
    std::mt19937 random(3);
    GameState game;
    reset_game(&game);
    int steps = 0;
    for (; steps < 2000 && !game_over(&game); steps++) {
        Commands commands = {};
        commands.moves[side] = walk_to_nearest_coin(&game, side, &random);
        one_step(&game, &commands);
    }
    return steps;
}

// With nobody on the other side, hard walks a short tour over every coin
// instead of racing a phantom: well under the walker's steps, and near the
// 241 steps of the best tour the benchmark knows.
TEST(ComputerAlone, HardClearsTheBoardOnAShortWalk)
{
    for (Side side : {RIGHT_SIDE, LEFT_SIDE}) {
        int hard = steps_alone(side, LEVEL_HARD), walker = walker_steps_alone(side);
        EXPECT_LT(hard, 0.9 * walker) << "side " << side;
        EXPECT_LE(hard, 265) << "side " << side;
    }
}

}  // namespace
