// The computer player: every choice a legal step, standing still only when
// no coin can be reached or for as long as its level's turn; the levels in
// their order against the benchmark's walker and against its people; auto
// finding a player's strength; and the hard level alone on the board.

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "boards.h"
#include "computer/computer.h"
#include "computer/strength.h"
#include "opponent.h"
#include "rules/step.h"
#include "walker.h"

namespace {

const char *const LEVEL_NAMES[LEVELS] = {"easy", "normal", "hard", "auto"};

// The most steps in a row the level may stand with a coin in reach: its
// turn, rounded up, or one step of hesitation.
int longest_stand(Level level)
{
    Strength limits = strength_at(level_strength(level));
    int turn = (int)std::ceil(limits.turn_steps);
    return limits.hesitation > 0 && turn < 1 ? 1 : turn;
}

// What is wrong with the computer's choice for the side, or "". `stood` is
// the steps it has stood in a row with a coin in reach, this one counted.
std::string judge_choice(const GameState *game, Side side, unsigned moves, int *stood, Level level)
{
    bool reach = coin_within_reach(game, side);
    *stood = moves == 0 && reach ? *stood + 1 : 0;
    if (*stood > longest_stand(level))
        return "stood still " + std::to_string(*stood) + " steps with a coin within reach";
    if (moves == 0)
        return "";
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
    step_game(game, commands);
}

struct RandomPlay {
    Level level;
    Side side;
};

class ComputerChoices : public testing::TestWithParam<RandomPlay> {};

// Random states, each played on for a while with the same computer, which
// is also handed new boards and fresh games without warning. Easy and
// normal stand a step or two to turn and now and then to look, as people
// do; never longer, and hard never.
TEST_P(ComputerChoices, AreLegalStepsAndStillOnlyWithNoCoinInReachOrToTurn)
{
    const RandomPlay play = GetParam();
    static Computer computer;
    start_computer(&computer, play.level, 7);
    std::mt19937 random(100 + play.level * 2 + play.side);
    int moved = 0, stood = 0;
    for (int board = 0; board < 40; board++) {
        GameState game;
        random_state(&random, &game);
        int stood_in_reach = 0;  // in a row, on this board
        for (int step = 0; step < 40; step++) {
            if (game_over(&game))
                reset_game(&game);
            Commands commands = {};
            commands.moves[play.side] = computer_moves(&computer, &game, play.side);
            std::string broken = judge_choice(&game, play.side, commands.moves[play.side],
                                              &stood_in_reach, play.level);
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
                    RandomPlay{LEVEL_HARD, RIGHT_SIDE}, RandomPlay{LEVEL_HARD, LEFT_SIDE},
                    RandomPlay{LEVEL_AUTO, RIGHT_SIDE}, RandomPlay{LEVEL_AUTO, LEFT_SIDE}),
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

// A whole game, the computer against one of the bench's opponents; the
// computer's coins less the opponent's. The computer is handed the ended
// game, as the seat hands it, so that auto learns from it.
int margin_against(Computer *computer, Model model, Side side, unsigned seed)
{
    Opponent opponent;
    start_opponent(&opponent, model, seed + 1);
    Side other = other_side(side);
    GameState game;
    reset_game(&game);
    for (int step = 0; step < 2000 && !game_over(&game); step++) {
        Commands commands = {};
        commands.moves[side] = computer_moves(computer, &game, side);
        commands.moves[other] = opponent_moves(&opponent, &game, other);
        one_step(&game, &commands);
    }
    EXPECT_TRUE(game_over(&game)) << "coins left against the " << MODEL_NAMES[model];
    computer_moves(computer, &game, side);
    return game.players[side].score - game.players[other].score;
}

// Each level against each of the bench's opponents, on fixed seeds, half
// the games from each side. The tournament measures them over hundreds of
// games; here the bounds lie well clear of its means (in brackets), so that
// they hold for any fair handful of games.
struct Pairing {
    Level level;
    Model model;
    unsigned games;
    int lowest, highest;  // the mean margin lies between
};

TEST(ComputerLevels, PlayAsStrongAsTheirNamesAgainstPeople)
{
    const Pairing cases[] = {
        {LEVEL_EASY, MODEL_CHILD, 24, -60, -8},       // a child wins most games (-25)
        {LEVEL_EASY, MODEL_QUICK, 24, -190, -30},     // (-56)
        {LEVEL_EASY, MODEL_PERFECT, 8, -190, -50},    // (-95)
        {LEVEL_NORMAL, MODEL_CHILD, 24, 15, 190},     // (+32)
        {LEVEL_NORMAL, MODEL_QUICK, 32, -10, 10},     // even with a quick player (-1)
        {LEVEL_NORMAL, MODEL_PERFECT, 8, -190, -25},  // (-54)
        {LEVEL_HARD, MODEL_CHILD, 4, 50, 190},        // (+87)
        {LEVEL_HARD, MODEL_QUICK, 8, 35, 190},        // beats a quick player always (+66)
        {LEVEL_HARD, MODEL_PERFECT, 8, 15, 190},      // and the walker that never hesitates (+36)
    };
    static Computer computer;
    for (const Pairing &c : cases) {
        long total = 0;
        for (unsigned game = 0; game < c.games; game++) {
            start_computer(&computer, c.level, 101 * game + 13);
            total += margin_against(&computer, c.model, (Side)(game % 2), 101 * game + 13);
        }
        double mean = (double)total / c.games;
        printf("%s against the %s: %+.1f\n", LEVEL_NAMES[c.level], MODEL_NAMES[c.model], mean);
        EXPECT_GE(mean, c.lowest) << LEVEL_NAMES[c.level] << " against " << MODEL_NAMES[c.model];
        EXPECT_LE(mean, c.highest) << LEVEL_NAMES[c.level] << " against " << MODEL_NAMES[c.model];
    }
}

// Auto starts at normal and moves towards whoever it plays: against a
// child and against the walker that never hesitates its first game is far
// from close, and the games after the third are close (within 15 coins on
// the mean); against a quick player it stays close. Four series of ten
// games a model, two from each side.
TEST(ComputerAuto, FindsTheStrengthOfWhoeverItPlays)
{
    struct Series {
        Model model;
        int first_at_least;  // how far from close the first game is on the mean
    };
    const Series cases[] = {{MODEL_CHILD, 15}, {MODEL_QUICK, 0}, {MODEL_PERFECT, 30}};
    const int SERIES = 4, GAMES = 10, SETTLED_FROM = 3;  // the fourth game, from 0
    static Computer computer;
    for (const Series &c : cases) {
        int first = 0, settled = 0;
        for (int series = 0; series < SERIES; series++) {
            Side side = (Side)(series % 2);
            start_computer(&computer, LEVEL_AUTO, 77 + series);
            for (int game = 0; game < GAMES; game++) {
                int margin = margin_against(&computer, c.model, side, 1000 * series + 37 * game);
                first += game == 0 ? margin : 0;
                settled += game >= SETTLED_FROM ? margin : 0;
            }
        }
        double first_mean = (double)first / SERIES;
        double settled_mean = (double)settled / (SERIES * (GAMES - SETTLED_FROM));
        printf("auto against the %s: first game %+.1f, games 4 to 10 %+.1f\n",
               MODEL_NAMES[c.model], first_mean, settled_mean);
        EXPECT_GE(std::abs(first_mean), c.first_at_least) << MODEL_NAMES[c.model];
        EXPECT_LE(std::abs(settled_mean), 15) << MODEL_NAMES[c.model];
    }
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

// A planning computer that turned from one coin to the other and back
// would walk a cell and back again and again: A, B, A, B, A with no coin
// taken. Against an opponent that takes one step in three it may do so once
// in a long while, when the opponent's step changes the race; without its
// reluctance to turn aside it does so some seventy times in these games.
// The cells are those it walks to: normal stands a step at each turn and
// now and then to look, and a step stood is no cell walked.
TEST(ComputerAgainstOddOpponents, ThePlanDoesNotTurnBackAndForthAgainstASlowOpponent)
{
    int dithers = 0;
    for (Level level : {LEVEL_NORMAL, LEVEL_HARD}) {
        for (Side side : {RIGHT_SIDE, LEFT_SIDE}) {
            for (unsigned seed = 1; seed <= 20; seed++) {
                static Computer computer;
                start_computer(&computer, level, seed);
                std::mt19937 random(seed);
                GameState game;
                reset_game(&game);
                std::vector<int> cells, scores;
                for (int steps = 0; steps < 1500 && !game_over(&game); steps++) {
                    Commands commands = {};
                    commands.moves[side] = computer_moves(&computer, &game, side);
                    Side other = other_side(side);
                    commands.moves[other] =
                        steps % 3 == 0 ? walk_to_nearest_coin(&game, other, &random) : 0;
                    one_step(&game, &commands);
                    const Player &me = game.players[side];
                    int cell = me.row * BOARD_COLS + me.column;
                    if (!cells.empty() && cells.back() == cell)
                        continue;
                    cells.push_back(cell);
                    scores.push_back(me.score);
                    size_t n = cells.size();
                    dithers += n >= 5 && cells[n - 1] == cells[n - 3] &&
                               cells[n - 3] == cells[n - 5] && cells[n - 2] == cells[n - 4] &&
                               cells[n - 1] != cells[n - 2] && scores[n - 1] == scores[n - 5];
                }
            }
        }
    }
    printf("back and forth over 80 games: %d times\n", dithers);
    EXPECT_LE(dithers, 6);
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
