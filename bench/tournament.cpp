// The computer's levels measured against the benchmark's walker: whole
// games by the game's own rules, without a window and without the clock, as
// fast as they go. For each level N games with the computer on the right
// side and N on the left, each game with seeds of its own; then the hard
// computer alone on the board against the shortest tour found; and how long
// one decision takes.
//
// Usage: tournament [--games N] [--levels easy,normal,hard]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/computer.h"
#include "game/rules.h"
#include "shortest_tour.h"
#include "walker.h"

static const char *const LEVEL_NAMES[LEVELS] = {"easy", "normal", "hard"};
static const char *const SIDE_NAMES[SIDES] = {"right", "left"};

// A game that has not ended after this many steps has a player that stopped.
constexpr int STEP_LIMIT = 5000;

struct Tally {
    int wins, draws, losses;
    long margin;  // summed over the games
};

typedef std::vector<double> Timings;  // one decision's time each, in microseconds

static unsigned timed_moves(Computer *computer, const GameState *game, Side side,
                            Timings *timings)
{
    auto start = std::chrono::steady_clock::now();
    unsigned moves = computer_moves(computer, game, side);
    auto end = std::chrono::steady_clock::now();
    timings->push_back(std::chrono::duration<double, std::micro>(end - start).count());
    return moves;
}

// One game, the computer on the side and the walker on the other; returns
// the computer's coins less the walker's.
static int play_game(Level level, Side side, unsigned seed, Timings *timings)
{
    static Computer computer;
    start_computer(&computer, level, seed);
    std::mt19937 walker_random(seed ^ 0x9e3779b9u);
    Side other = side == RIGHT_SIDE ? LEFT_SIDE : RIGHT_SIDE;
    GameState game;
    reset_game(&game);
    for (int step = 0; step < STEP_LIMIT && !game_over(&game); step++) {
        Commands commands = {};
        commands.moves[side] = timed_moves(&computer, &game, side, timings);
        commands.moves[other] = walk_to_nearest_coin(&game, other, &walker_random);
        step_players(&game, &commands);
        Happened happened = {};
        collect_pickups(&game, &happened);
    }
    return game.players[side].score - game.players[other].score;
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
        step_players(&game, &commands);
        Happened happened = {};
        collect_pickups(&game, &happened);
        steps++;
    }
    return steps;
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

static bool wanted(const char *levels, Level level)
{
    std::string list = std::string(",") + levels + ",";
    return list.find(std::string(",") + LEVEL_NAMES[level] + ",") != std::string::npos;
}

int main(int argc, char **argv)
{
    int games = 200;
    const char *levels = "easy,normal,hard";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--games") == 0)
            games = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--levels") == 0)
            levels = argv[i + 1];
    }
    if (games <= 0 || (argc - 1) % 2 != 0) {
        fprintf(stderr, "usage: %s [--games N] [--levels easy,normal,hard]\n", argv[0]);
        return 2;
    }

    Timings timings[LEVELS];
    Timings alone_timings;  // apart: its decisions are the walk's search, not the race's
    printf("%-7s %-6s %5s %5s %6s %6s %12s\n", "level", "side", "wins", "draws", "losses",
           "win %", "mean margin");
    for (int level = 0; level < LEVELS; level++) {
        if (!wanted(levels, (Level)level))
            continue;
        for (int side = 0; side < SIDES; side++) {
            Tally tally = {};
            for (int g = 0; g < games; g++) {
                unsigned seed = 1000u * (unsigned)level + 7919u * (unsigned)g + (unsigned)side;
                int margin = play_game((Level)level, (Side)side, seed, &timings[level]);
                tally.wins += margin > 0;
                tally.draws += margin == 0;
                tally.losses += margin < 0;
                tally.margin += margin;
            }
            printf("%-7s %-6s %5d %5d %6d %5.1f%% %+12.1f\n", LEVEL_NAMES[level],
                   SIDE_NAMES[side], tally.wins, tally.draws, tally.losses,
                   100.0 * tally.wins / games, (double)tally.margin / games);
            fflush(stdout);
        }
    }

    if (wanted(levels, LEVEL_HARD)) {
        printf("\nhard alone on the board (the other side standing still):\n");
        GameState fresh;
        reset_game(&fresh);
        for (int side = 0; side < SIDES; side++) {
            int tour = shortest_tour_steps(&fresh, (Side)side);
            int worst = 0;
            for (unsigned seed = 1; seed <= 5; seed++)
                worst = std::max(worst, clear_alone((Side)side, seed, &alone_timings));
            printf("  from the %-5s start: %d steps at most over 5 games, shortest tour found "
                   "%d steps, ratio %.3f\n",
                   SIDE_NAMES[side], worst, tour, (double)worst / tour);
        }
    }

    printf("\ndecision time (microseconds):\n");
    printf("%-12s %10s %8s %8s %8s\n", "level", "decisions", "p50", "p99", "max");
    for (int level = 0; level < LEVELS; level++)
        print_timings(LEVEL_NAMES[level], &timings[level]);
    print_timings("hard alone", &alone_timings);
    return 0;
}
