// The computer's levels measured against people and against the walker that
// never hesitates: whole games by the game's own rules, without a window and
// without the clock, as fast as they go. For each level and opponent N
// games with the computer on the right side and N on the left, each game
// with seeds of its own; auto's series of ten games against each opponent,
// game by game, and against itself; then the hard computer alone on the
// board against the shortest tour found; and how long one decision takes.
//
// Usage: tournament [--games N] [--series N] [--levels easy,normal,hard,auto]
//                   [--sweep N]
// --sweep N plays N games a side at fixed points of the strength scale
// against each opponent instead, to see where auto can go.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "opponent.h"
#include "rules/step.h"
#include "shortest_tour.h"

static const char *const LEVEL_NAMES[LEVELS] = {"easy", "normal", "hard", "auto"};
static const char *const SIDE_NAMES[SIDES] = {"right", "left"};

// A game that has not ended after this many steps has a player that stopped.
constexpr int STEP_LIMIT = 5000;

// Auto's series: the games a person might play in a sitting, and those of
// them after it has found the person's strength.
constexpr int SERIES_GAMES = 10;
constexpr int SETTLED_FROM = 4;  // the first game counted as settled, from 1
constexpr int CLOSE = 15;  // a series is close when its settled games' mean margin is within this

struct Tally {
    int wins, draws, losses;
    long margin;  // summed over the games
};

typedef std::vector<double> Timings;  // one decision's time each, in microseconds

static void count_game(Tally *tally, int margin)
{
    tally->wins += margin > 0;
    tally->draws += margin == 0;
    tally->losses += margin < 0;
    tally->margin += margin;
}

static unsigned timed_moves(Computer *computer, const GameState *game, Side side,
                            Timings *timings)
{
    auto start = std::chrono::steady_clock::now();
    unsigned moves = computer_moves(computer, game, side);
    auto end = std::chrono::steady_clock::now();
    timings->push_back(std::chrono::duration<double, std::micro>(end - start).count());
    return moves;
}

// One game, the computer on the side and the opponent on the other; returns
// the computer's coins less the opponent's. The computer is handed the
// ended game once, as the seat hands it, so that auto learns from it.
static int play_game(Computer *computer, Model model, Side side, unsigned seed, Timings *timings)
{
    Opponent opponent;
    start_opponent(&opponent, model, seed ^ 0x9e3779b9u);
    Side other = other_side(side);
    GameState game;
    reset_game(&game);
    for (int step = 0; step < STEP_LIMIT && !game_over(&game); step++) {
        Commands commands = {};
        commands.moves[side] = timed_moves(computer, &game, side, timings);
        commands.moves[other] = opponent_moves(&opponent, &game, other);
        step_game(&game, &commands);
    }
    computer_moves(computer, &game, side);
    return game.players[side].score - game.players[other].score;
}

static unsigned game_seed(int level, int model, int side, int game)
{
    return 1000u * (unsigned)level + 100u * (unsigned)model + 7919u * (unsigned)game +
           (unsigned)side;
}

static void print_tally(const char *level, const char *model, const char *side,
                        const Tally *tally, int games)
{
    printf("%-7s %-8s %-6s %5d %5d %6d %5.1f%% %+12.1f\n", level, model, side, tally->wins,
           tally->draws, tally->losses, 100.0 * tally->wins / games,
           (double)tally->margin / games);
    fflush(stdout);
}

static void print_table_head(const char *first)
{
    printf("%-7s %-8s %-6s %5s %5s %6s %6s %12s\n", first, "against", "side", "wins", "draws",
           "losses", "win %", "mean margin");
}

// Each level against each opponent. A fixed level starts afresh every game;
// auto plays all the games of a side with one computer, learning as it goes,
// as it would against one person.
static void play_levels(const char *levels, int games, Timings *timings)
{
    print_table_head("level");
    static Computer computer;
    for (int level = 0; level < LEVELS; level++) {
        if (!strstr(levels, LEVEL_NAMES[level]))
            continue;
        for (int model = 0; model < MODELS; model++) {
            for (int side = 0; side < SIDES; side++) {
                Tally tally = {};
                for (int g = 0; g < games; g++) {
                    unsigned seed = game_seed(level, model, side, g);
                    if (g == 0 || level != LEVEL_AUTO)
                        start_computer(&computer, (Level)level, seed);
                    count_game(&tally, play_game(&computer, (Model)model, (Side)side, seed,
                                                 &timings[level]));
                }
                print_tally(LEVEL_NAMES[level], MODEL_NAMES[model], SIDE_NAMES[side], &tally,
                            games);
            }
        }
    }
}

// Auto's series against each opponent, from either side: the mean margin
// and strength game by game, and how many series were close once settled.
static void play_series(int series, Timings *timings)
{
    printf("\nauto, %d series of %d games a side against each opponent, a fresh computer "
           "each series:\n", series, SERIES_GAMES);
    printf("%-8s %-6s %-8s", "against", "side", "");
    for (int g = 1; g <= SERIES_GAMES; g++)
        printf(" %6d", g);
    printf(" %9s %7s\n", "4-10", "close");
    static Computer computer;
    for (int model = 0; model < MODELS; model++) {
        for (int side = 0; side < SIDES; side++) {
            double margins[SERIES_GAMES] = {}, strengths[SERIES_GAMES] = {}, settled = 0;
            int close = 0;
            for (int s = 0; s < series; s++) {
                start_computer(&computer, LEVEL_AUTO, game_seed(LEVEL_AUTO, model, side, s));
                long sum = 0;
                for (int g = 0; g < SERIES_GAMES; g++) {
                    strengths[g] += computer.strength;
                    unsigned seed = game_seed(LEVEL_AUTO, model, side, 1000 + s * SERIES_GAMES + g);
                    int margin = play_game(&computer, (Model)model, (Side)side, seed,
                                           &timings[LEVEL_AUTO]);
                    margins[g] += margin;
                    if (g + 1 >= SETTLED_FROM)
                        sum += margin;
                }
                double mean = (double)sum / (SERIES_GAMES - SETTLED_FROM + 1);
                settled += mean;
                close += mean >= -CLOSE && mean <= CLOSE;
            }
            printf("%-8s %-6s %-8s", MODEL_NAMES[model], SIDE_NAMES[side], "margin");
            for (double m : margins)
                printf(" %+6.1f", m / series);
            printf(" %+9.1f %3d/%-3d\n", settled / series, close, series);
            printf("%-8s %-6s %-8s", "", "", "strength");
            for (double s : strengths)
                printf(" %6.2f", s / series);
            printf("\n");
            fflush(stdout);
        }
    }
}

// The demo with auto at both sides: each moves towards the other, and the
// games come close. The size of the margin game by game, whoever won.
static void play_demo(int series, Timings *timings)
{
    printf("\nauto at both sides, %d series of %d games: mean size of the margin\n", series,
           SERIES_GAMES);
    static Computer computers[SIDES];
    double sizes[SERIES_GAMES] = {};
    for (int s = 0; s < series; s++) {
        for (int side = 0; side < SIDES; side++)
            start_computer(&computers[side], LEVEL_AUTO, game_seed(LEVEL_AUTO, MODELS, side, s));
        for (int g = 0; g < SERIES_GAMES; g++) {
            GameState game;
            reset_game(&game);
            for (int step = 0; step < STEP_LIMIT && !game_over(&game); step++) {
                Commands commands = {};
                for (int side = 0; side < SIDES; side++)
                    commands.moves[side] =
                        timed_moves(&computers[side], &game, (Side)side, &timings[LEVEL_AUTO]);
                step_game(&game, &commands);
            }
            for (int side = 0; side < SIDES; side++)
                computer_moves(&computers[side], &game, (Side)side);
            sizes[g] += std::abs(game.players[RIGHT_SIDE].score - game.players[LEFT_SIDE].score);
        }
    }
    printf("%-24s", "");
    for (double size : sizes)
        printf(" %6.1f", size / series);
    printf("\n");
}

// Fixed points of the scale against each opponent: where auto settles
// against each is where the margin crosses its aim.
static void sweep(int games)
{
    printf("%-8s %-8s %12s %12s\n", "strength", "against", "mean margin", "win %");
    static Computer computer;
    Timings unused;
    for (int step = 0; step <= 8; step++) {
        double strength = step * 0.25;
        for (int model = 0; model < MODELS; model++) {
            Tally tally = {};
            for (int side = 0; side < SIDES; side++) {
                for (int g = 0; g < games; g++) {
                    unsigned seed = game_seed(step, model, side, g);
                    start_computer(&computer, LEVEL_NORMAL, seed);
                    computer.strength = strength;
                    int margin = play_game(&computer, (Model)model, (Side)side, seed, &unused);
                    count_game(&tally, margin);
                    unused.clear();
                }
            }
            printf("%8.2f %-8s %+12.1f %11.1f%%\n", strength, MODEL_NAMES[model],
                   (double)tally.margin / (2 * games), 100.0 * tally.wins / (2 * games));
            fflush(stdout);
        }
    }
}

// Steps the hard computer takes to clear the board with nobody on the
// other side.
static int clear_alone(Side side, unsigned seed, Timings *timings)
{
    static Computer computer;
    start_computer(&computer, LEVEL_HARD, seed);
    GameState game;
    reset_game(&game);
    int steps = 0;
    while (steps < STEP_LIMIT && !game_over(&game)) {
        Commands commands = {};
        commands.moves[side] = timed_moves(&computer, &game, side, timings);
        step_game(&game, &commands);
        steps++;
    }
    return steps;
}

static void play_alone(Timings *timings)
{
    printf("\nhard alone on the board (the other side standing still):\n");
    GameState fresh;
    reset_game(&fresh);
    for (int side = 0; side < SIDES; side++) {
        int tour = shortest_tour_steps(&fresh, (Side)side);
        int worst = 0;
        for (unsigned seed = 1; seed <= 5; seed++)
            worst = std::max(worst, clear_alone((Side)side, seed, timings));
        printf("  from the %-5s start: %d steps at most over 5 games, shortest tour found "
               "%d steps, ratio %.3f\n",
               SIDE_NAMES[side], worst, tour, (double)worst / tour);
    }
}

static double percentile(Timings *timings, double fraction)
{
    if (timings->empty())
        return 0.0;
    size_t at = std::min(timings->size() - 1, (size_t)(fraction * (double)timings->size()));
    std::nth_element(timings->begin(), timings->begin() + (long)at, timings->end());
    return (*timings)[at];
}

static void print_timings(const char *name, Timings *timings)
{
    if (timings->empty())
        return;
    size_t count = timings->size();
    double max = *std::max_element(timings->begin(), timings->end());
    double p50 = percentile(timings, 0.50), p99 = percentile(timings, 0.99);
    printf("%-12s %10zu %8.1f %8.1f %8.1f\n", name, count, p50, p99, max);
}

int main(int argc, char **argv)
{
    int games = 200, series = 50, sweep_games = 0;
    const char *levels = "easy,normal,hard,auto";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--games") == 0)
            games = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--series") == 0)
            series = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--levels") == 0)
            levels = argv[i + 1];
        else if (strcmp(argv[i], "--sweep") == 0)
            sweep_games = atoi(argv[i + 1]);
    }
    if (games <= 0 || series < 0 || (argc - 1) % 2 != 0) {
        fprintf(stderr,
                "usage: %s [--games N] [--series N] [--levels easy,normal,hard,auto] "
                "[--sweep N]\n", argv[0]);
        return 2;
    }
    if (sweep_games > 0) {
        sweep(sweep_games);
        return 0;
    }

    Timings timings[LEVELS];
    Timings alone_timings;  // apart: its decisions are the walk's search, not the race's
    play_levels(levels, games, timings);
    if (strstr(levels, "auto") && series > 0) {
        play_series(series, timings);
        play_demo(series, timings);
    }
    if (strstr(levels, "hard"))
        play_alone(&alone_timings);

    printf("\ndecision time (microseconds):\n");
    printf("%-12s %10s %8s %8s %8s\n", "level", "decisions", "p50", "p99", "max");
    for (int level = 0; level < LEVELS; level++)
        print_timings(LEVEL_NAMES[level], &timings[level]);
    print_timings("hard alone", &alone_timings);
    return 0;
}
