// The network benchmark: whole games between two machines of the game in
// one process, without windows, the computer at both sides, each game's
// host and joiner (a Link and a Match each, as src/main.cpp sets them up)
// talking through an impairing relay of their own on 127.0.0.1, on the
// real clock. It measures what the game's netcode does: whether the two
// games agree and end, how long they stand still, how often they play
// steps anew, how late the other's moves come, what the network adds to a
// key's way to its step, the bandwidth and the processor time. See
// bench/README.md.
//
// Usage: net_games --network [GAMES]           the table's three connections, GAMES a row (50)
//        net_games --network-games N            N games at connections drawn from the seed
//        net_games --network-soak N             the same, for long: memory at start and end
//        net_games --one SEED [--row R] [--repeat N]   one game again (or N copies at
//                                               once), its figures in full
// Options: --seed S (of the run, 1), --at-once K (games at a time, 40),
//          --local G (games on one machine to compare with, at most 50 by default)

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net_pool.h"
#include "net_report.h"
#include "network/link.h"

constexpr int DEFAULT_GAMES = 50;
constexpr int DEFAULT_AT_ONCE = 40;
constexpr int LOCAL_GAMES_MAX = 50;
// The drawn connections' rows, by round trip.
constexpr int BANDS = 3;
constexpr double BAND_MS = 100;

enum Mode { MODE_NONE, MODE_TABLE, MODE_DRAWN, MODE_SOAK, MODE_ONE };

struct Settings {
    Mode mode;
    int games;
    uint64_t seed;
    int at_once;
    int local_games;   // -1: as many as a row, at most LOCAL_GAMES_MAX
    int row;           // of --one: -1 for an impairment drawn from the seed
    int repeat;        // of --one: copies played at once
    std::string program;
};

static bool read_number(const char *text, long long low, long long high, long long *value)
{
    if (!text)
        return false;
    char *end = NULL;
    *value = strtoll(text, &end, 10);
    return *end == '\0' && *value >= low && *value <= high;
}

static bool read_settings(int argc, char **argv, Settings *settings)
{
    *settings = Settings{MODE_NONE, DEFAULT_GAMES, 1, DEFAULT_AT_ONCE, -1, -1, 1, argv[0]};
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : NULL;
        long long number = 0;
        bool has_number = read_number(value, 0, (1ll << 62), &number);
        if (name == "--network") {
            settings->mode = MODE_TABLE;
            if (has_number && number >= 1) {
                settings->games = int(number);
                i++;
            }
        } else if ((name == "--network-games" || name == "--network-soak") && has_number &&
                   number >= 1 && number <= 100000) {
            settings->mode = name == "--network-games" ? MODE_DRAWN : MODE_SOAK;
            settings->games = int(number);
            i++;
        } else if (name == "--one" && value) {
            char *end = NULL;
            settings->seed = strtoull(value, &end, 10);
            if (*end != '\0')
                return false;
            settings->mode = MODE_ONE;
            i++;
        } else if (name == "--seed" && value) {
            char *end = NULL;
            settings->seed = strtoull(value, &end, 10);
            if (*end != '\0')
                return false;
            i++;
        } else if (name == "--row" && has_number && number < FIXED_ROWS) {
            settings->row = int(number);
            i++;
        } else if (name == "--repeat" && has_number && number >= 1 && number <= 1000) {
            settings->repeat = int(number);
            i++;
        } else if (name == "--at-once" && has_number && number >= 1 && number <= 200) {
            settings->at_once = int(number);
            i++;
        } else if (name == "--local" && has_number && number <= 1000) {
            settings->local_games = int(number);
            i++;
        } else {
            return false;
        }
    }
    return settings->mode != MODE_NONE;
}

static const char *const ROW_LABELS[FIXED_ROWS] = {"20 ms, 0% loss", "100 ms ± 20 ms, 2% loss",
                                                   "200 ms ± 30 ms, 5% loss"};
static const double ROW_ROUND_TRIPS[FIXED_ROWS] = {20, 100, 200};

// The same seeds on one machine, for what the network adds; null for none.
static bool play_on_one_machine(const Settings *settings, const std::vector<GamePlan> &plans,
                                Tally *one_machine)
{
    int wanted = settings->local_games >= 0 ? settings->local_games
                                            : std::min((int)plans.size(), LOCAL_GAMES_MAX);
    if (wanted == 0)
        return false;
    std::vector<GamePlan> local(plans.begin(), plans.begin() + std::min(wanted, (int)plans.size()));
    start_tally(one_machine);
    play_games(local, ON_ONE_MACHINE, settings->at_once,
               [one_machine](GameRecord *record) { add_game(one_machine, record); }, one_machine,
               "on one machine");
    return true;
}

static void say_load(const char *when)
{
    FILE *load = fopen("/proc/loadavg", "r");
    double one = 0, five = 0, fifteen = 0;
    if (load) {
        if (fscanf(load, "%lf %lf %lf", &one, &five, &fifteen) != 3)
            one = five = fifteen = 0;
        fclose(load);
    }
    printf("load average %s: %.2f %.2f %.2f\n", when, one, five, fifteen);
}

static int run_table(const Settings *settings)
{
    std::vector<GamePlan> plans;
    for (int i = 0; i < settings->games; i++)
        for (int row = 0; row < FIXED_ROWS; row++) {
            int index = i * FIXED_ROWS + row;
            plans.push_back(plan_game(index, game_seed(settings->seed, index), row));
        }
    std::vector<GamePlan> row_zero;
    for (const GamePlan &plan : plans)
        if (plan.row == 0)
            row_zero.push_back(plan);
    Tally one_machine;
    bool compared = play_on_one_machine(settings, row_zero, &one_machine);

    std::vector<Tally> rows(FIXED_ROWS);
    for (Tally &tally : rows)
        start_tally(&tally);
    Tally overall;
    start_tally(&overall);
    play_games(plans, OVER_THE_NETWORK, settings->at_once,
               [&rows, &overall](GameRecord *record) {
                   GameRecord copy = *record;
                   add_game(&rows[record->plan.row], record);
                   add_game(&overall, &copy);
               },
               &overall, "over the network");
    std::vector<TableRow> table;
    for (int row = 0; row < FIXED_ROWS; row++)
        table.push_back({ROW_LABELS[row], &rows[row], row, ROW_ROUND_TRIPS[row]});
    print_table(table, compared ? &one_machine : NULL);
    print_details(table, compared ? &one_machine : NULL);
    print_notable(&overall, settings->program);
    return 0;
}

static int band_of(const GamePlan &plan)
{
    return std::min(int(plan.impairment.round_trip_ms / BAND_MS), BANDS - 1);
}

static std::vector<GamePlan> drawn_plans(const Settings *settings)
{
    std::vector<GamePlan> plans;
    for (int i = 0; i < settings->games; i++)
        plans.push_back(plan_game(i, game_seed(settings->seed, i), -1));
    return plans;
}

static int run_drawn(const Settings *settings, bool soak)
{
    std::vector<GamePlan> plans = drawn_plans(settings);
    Tally one_machine;
    bool compared = !soak && play_on_one_machine(settings, plans, &one_machine);

    std::vector<Tally> bands(BANDS + 1);   // the last: all games
    for (Tally &tally : bands)
        start_tally(&tally);
    double memory_at_start = resident_mib();
    double heap_at_start = heap_in_use_mib();
    if (soak)
        printf("resident memory at the start: %.1f MiB, heap in use %.1f MiB\n", memory_at_start,
               heap_at_start);
    play_games(plans, OVER_THE_NETWORK, settings->at_once,
               [&bands](GameRecord *record) {
                   GameRecord copy = *record;
                   add_game(&bands[band_of(record->plan)], record);
                   add_game(&bands[BANDS], &copy);
               },
               &bands[BANDS], "over the network");
    double memory_at_end = resident_mib();
    double heap_at_end = heap_in_use_mib();
    // What the allocator still keeps of the games' threads, given back, so
    // that what stays is what the process holds.
    malloc_trim(0);
    double memory_trimmed = resident_mib();

    std::vector<TableRow> table;
    for (int band = 0; band < BANDS; band++) {
        std::string label = "drawn, round trip " + std::to_string(int(band * BAND_MS)) + "-" +
                            std::to_string(int((band + 1) * BAND_MS)) + " ms";
        table.push_back({label, &bands[band], -1, 0});
    }
    table.push_back({"drawn, all", &bands[BANDS], -1, 0});
    print_table(table, compared ? &one_machine : NULL);
    print_details(table, compared ? &one_machine : NULL);
    const Tally *all = &bands[BANDS];
    if (soak) {
        int unfinished = all->games - all->finished;
        printf("\nsoak of %d games (seed %llu):\n", all->games, (unsigned long long)settings->seed);
        printf("  desyncs %d (goal 0) %s\n", all->desyncs, all->desyncs == 0 ? "met" : "MISSED");
        printf("  games that did not finish %d (goal 0) %s\n", unfinished,
               unfinished == 0 ? "met" : "MISSED");
        printf("  longest stall %.0f ms (game seed %llu)\n", 1000 * all->longest_stall,
               (unsigned long long)all->longest_stall_seed);
        printf("  resident memory at the start %.1f MiB, at the end %.1f MiB (%.1f MiB once the "
               "allocator gave back what it kept)\n",
               memory_at_start, memory_at_end, memory_trimmed);
        printf("  heap in use at the start %.1f MiB, at the end %.1f MiB (the record of %zu notable "
               "games among it)\n",
               heap_at_start, heap_at_end, all->notable.size());
    }
    print_notable(all, settings->program);
    return 0;
}

// One game again, or copies of it at once: the real clock makes each run
// its own, so a fault seen once may need a few.
static int run_one(const Settings *settings)
{
    GamePlan plan = plan_game(0, settings->seed, settings->row);
    printf("game seed %llu: %s\n", (unsigned long long)plan.seed,
           impairment_text(plan.impairment).c_str());
    std::vector<GamePlan> plans;
    for (int copy = 0; copy < settings->repeat; copy++) {
        plans.push_back(plan);
        plans.back().index = copy;
    }
    Tally one_machine;
    Settings local = *settings;
    if (local.local_games < 0)
        local.local_games = 1;
    bool compared = play_on_one_machine(&local, plans, &one_machine);
    Tally tally;
    start_tally(&tally);
    bool alone = settings->repeat == 1;
    play_games(plans, OVER_THE_NETWORK, settings->at_once, [&tally, alone](GameRecord *record) {
        printf("copy %d: tries of the join %d, joined %s; finished %d, end agreed %d, desync %d, "
               "left %d; coins %d + %d; %.1f s\n",
               record->plan.index, record->join_tries, record->join == JOIN_PLAYING ? "yes" : "no",
               record->finished, record->end_agreed, record->desync, record->left,
               record->score[RIGHT_SIDE], record->score[LEFT_SIDE], record->wall_seconds);
        // A game alone is kept among the notable whatever became of it, for
        // its full report.
        GameRecord copy = *record;
        add_game(&tally, record);
        if (alone && !notable_game(&copy))
            tally.notable.push_back(copy);
    }, &tally, "the game");
    double round_trip = settings->row >= 0 ? ROW_ROUND_TRIPS[settings->row] : 0;
    std::vector<TableRow> table = {{impairment_text(plan.impairment), &tally, settings->row,
                                    round_trip}};
    print_table(table, compared ? &one_machine : NULL);
    print_details(table, compared ? &one_machine : NULL);
    print_notable(&tally, settings->program);
    return 0;
}

int main(int argc, char **argv)
{
    Settings settings;
    if (!read_settings(argc, argv, &settings)) {
        fprintf(stderr, "usage: net_games --network [GAMES] | --network-games N | "
                        "--network-soak N | --one SEED [--row 0|1|2] [--repeat N]\n"
                        "       [--seed S] [--at-once K] [--local G]\n");
        return 2;
    }
    if (!start_network()) {
        fprintf(stderr, "net_games: the network library could not start\n");
        return 1;
    }
    // Games that differ write their commands to the state folder: the
    // benchmark's own, beside the program, not the person's.
    std::string program = settings.program;
    size_t slash = program.rfind('/');
    std::string state = (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) +
                        "/net_games-state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    printf("net_games: seed %llu, %d games at a time; the links' own messages go to stderr\n",
           (unsigned long long)settings.seed, settings.at_once);
    say_load("before");
    int code = 0;
    switch (settings.mode) {
    case MODE_TABLE: code = run_table(&settings); break;
    case MODE_DRAWN: code = run_drawn(&settings, false); break;
    case MODE_SOAK: code = run_drawn(&settings, true); break;
    case MODE_ONE: code = run_one(&settings); break;
    case MODE_NONE: break;
    }
    say_load("after");
    return code;
}
