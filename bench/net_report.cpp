/*
 * Prints the benchmark's tallies to standard output as a Markdown table, then as lines of figures
 * behind it, then as a list of the games worth playing again. Each of the longer cells has a
 * function that returns its text, and print_table joins those texts into a row; a goal is judged
 * where its text is made, through verdict. Tallies hold times in seconds, and ms turns them into
 * milliseconds only as they are printed. Nothing here changes a tally, so the printing functions
 * can run in any order once the games have been added.
 */
#include "net_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "rules/board.h"

// The bandwidth goal, each way: bytes of the library's packets a second.
constexpr double BANDWIDTH_GOAL = 4000;
// The processor time a match may take beside the same match on one machine.
constexpr double CPU_GOAL = 1.2;
// The other's moves: within half the round trip and a step.
constexpr double SHOWN_STEP_SECONDS = 0.1;

static const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

static double ms(double seconds)
{
    return seconds * 1000;
}

// Processor seconds spent for one second of one match. add_game counts a network game's wall time
// once for each machine, so 60 s on two machines is 120 match-seconds, and 0.12 s of processor
// time over them gives 0.001, printed as 1.00 ms. A tally with no match time gives 0, not a
// division by zero.
static double cpu_a_match_second(const Tally *tally)
{
    return tally->match_seconds > 0 ? tally->cpu_seconds / tally->match_seconds : 0;
}

// The attribute has the compiler check each call's values against its pattern, which is argument
// 1, with the values from argument 2 on. It stands on a declaration of its own because it can't
// follow the parameters of a definition.
static std::string format(const char *pattern, ...) __attribute__((format(printf, 1, 2)));
static std::string format(const char *pattern, ...)
{
    char text[512];
    va_list args;
    va_start(args, pattern);
    // Writes at most 511 characters and the closing zero, so a longer text is cut short. The
    // return then copies it into a string, as the array ends with the call.
    vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Subtracts the one-machine quantiles from the network's: a difference between two distributions,
// not a figure made key by key. With a p50 of 62 ms here and 55 ms on one machine the cell begins
// with +7.0, and a minus sign means the network run was the quicker.
static std::string key_cell(const Tally *tally, const Tally *one_machine)
{
    const Histogram *net = &tally->key_to_move;
    if (!one_machine)
        return format("%.1f / %.1f / %.1f (not added: no games on one machine)",
                      ms(quantile(net, 0.5)), ms(quantile(net, 0.99)), ms(net->longest));
    const Histogram *one = &one_machine->key_to_move;
    return format("%+.1f / %+.1f / %+.1f", ms(quantile(net, 0.5) - quantile(one, 0.5)),
                  ms(quantile(net, 0.99) - quantile(one, 0.99)), ms(net->longest - one->longest));
}

// The stall goals of the table's rows: none on the good connection; on the
// fair one at most 1% of play and none a player notices; on the poor one
// at most 2%.
static std::string stall_cell(const Tally *tally, int goals)
{
    // 6 s of stalls in 1200 s of play is a share of 0.005, printed as 0.50%; no play gives 0. The
    // verdicts test the unrounded share, so 1.004% prints as 1.00% and still misses a goal of 1%.
    double share = tally->play_seconds > 0 ? tally->stall_seconds / tally->play_seconds : 0;
    std::string cell = format("%.2f%%, %ld, %.0f ms", 100 * share, tally->stalls,
                              ms(tally->longest_stall));
    switch (goals) {
    case 0: return cell + format(" (none) %s", verdict(tally->stalls == 0));
    case 1:
        // Both conditions must hold: a share of 0.5% with a single stall over LONG_STALL_SECONDS
        // is a miss.
        return cell + format(" (<= 1%%, none > %.0f ms) %s", ms(LONG_STALL_SECONDS),
                             verdict(share <= 0.01 && tally->long_stalls == 0));
    case 2: return cell + format(" (<= 2%%) %s", verdict(share <= 0.02));
    }
    // Reached by a row without goals, such as -1: the long stalls are counted but nothing is
    // judged.
    return cell + format(", %ld over %.0f ms", tally->long_stalls, ms(LONG_STALL_SECONDS));
}

static std::string shown_cell(const TableRow &row)
{
    const Histogram *shown = &row.tally->others_shown;
    double p50 = quantile(shown, 0.5), p99 = quantile(shown, 0.99);
    std::string cell = format("%.1f / %.1f", ms(p50), ms(p99));
    // A row without goals has no round trip of its own to judge by. add_machine has already
    // counted the late steps against each game's own limit, and here they become a share of the
    // steps shown: 30 late of 2000 is 1.50%.
    if (row.goals < 0) {
        double over = shown->count > 0 ? double(row.tally->shown_over_goal) / shown->count : 0;
        return cell + format(" (%.2f%% later than the game's round trip / 2 + a step)", 100 * over);
    }
    // Dividing by 2000 halves the round trip and turns it into seconds: 100 ms gives 0.05, and
    // with the step 0.15 s, printed as 150. add_machine in net_tally.cpp works out the same limit
    // with a 0.1 of its own, so a change of SHOWN_STEP_SECONDS has to be made there too.
    double goal = row.round_trip_ms / 2000 + SHOWN_STEP_SECONDS;
    return cell + format(" (p99 <= %.0f) %s", ms(goal), verdict(p99 <= goal));
}

static std::string corrections_cell(const Tally *tally)
{
    // Divides by the joined games, as add_game takes corrections only from those; the 1 covers a
    // tally with none. The corrections of both machines are in the sum, so the figure is for a
    // game, not for a player.
    int played = std::max(tally->joined, 1);
    return format("%.1f / %.1f", double(tally->correction_events) / played,
                  double(tally->corrections) / played);
}

static std::string bandwidth_cell(const Tally *tally)
{
    // The sums hold only the games add_traffic accepted, so those are the divisor and not all
    // games.
    int games = std::max(tally->traffic_games, 1);
    // The goal is held against the busiest single game in either direction, not against the means:
    // means of 2.10 and 1.90 KB/s with one game at 4.20 are a miss. The index is the sending
    // machine, and a KB is 1000 bytes.
    double most = std::max(tally->bytes_per_second_max[MACHINE_HOST],
                           tally->bytes_per_second_max[MACHINE_JOINER]);
    return format("%.2f / %.2f, most %.2f (<= %.0f) %s",
                  tally->bytes_per_second_sum[MACHINE_HOST] / games / 1000,
                  tally->bytes_per_second_sum[MACHINE_JOINER] / games / 1000, most / 1000,
                  BANDWIDTH_GOAL / 1000, verdict(most <= BANDWIDTH_GOAL));
}

static std::string cpu_cell(const Tally *tally, const Tally *one_machine)
{
    double net = cpu_a_match_second(tally);
    if (!one_machine)
        return format("%.2f ms / -", ms(net));
    double one = cpu_a_match_second(one_machine);
    // With 1.10 ms here and 1.00 ms on one machine the ratio is 1.10, within CPU_GOAL, and a
    // game's two come to 2.20. The ratio is set to 0 where there is no one-machine time to divide
    // by.
    double ratio = one > 0 ? net / one : 0;
    // A game over the network is two matches of one computer each, on one
    // machine one match of two: a game's worth is twice the ratio.
    return format("%.2f / %.2f ms, %.2f (<= %.1f) %s; a game's two %.2f", ms(net), ms(one), ratio,
                  CPU_GOAL, verdict(ratio <= CPU_GOAL), 2 * ratio);
}

void print_table(const std::vector<TableRow> &rows, const Tally *one_machine)
{
    // The header, the rule under it and the row's pattern each have ten columns; a column added to
    // one has to be added to the others.
    printf("\n| round trip, loss | games | key to move added, ms: p50 / p99 / longest | stalls: "
           "share of play, count, longest (goal) | other's moves shown, ms: p50 / p99 (goal) | "
           "corrections a game: times / steps | bandwidth each way, KB/s: host->joiner / "
           "joiner->host (goal) | CPU a match-second, network / one machine (goal) | desyncs | "
           "unfinished |\n");
    printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    for (const TableRow &row : rows) {
        const Tally *tally = row.tally;
        // The cells' strings are temporaries that last until printf returns, so the c_str pointers
        // hold for the whole call. Unfinished is games less finished, which takes in the games
        // that could not be set up, as add_game counts those in games and returns before finished.
        printf("| %s | %d | %s | %s | %s | %s | %s | %s | %d (0) %s | %d (0) %s |\n",
               row.label.c_str(), tally->games, key_cell(tally, one_machine).c_str(),
               stall_cell(tally, row.goals).c_str(), shown_cell(row).c_str(),
               corrections_cell(tally).c_str(), bandwidth_cell(tally).c_str(),
               cpu_cell(tally, one_machine).c_str(), tally->desyncs, verdict(tally->desyncs == 0),
               tally->games - tally->finished, verdict(tally->games == tally->finished));
    }
}

// The benchmark's own pace, which every timing above rests on.
static void print_pace_line(const Tally *tally, const Tally *one_machine)
{
    // start_tally sets started, and the difference tells how far into the run the longest gap
    // ended. It means something only while both are readings of the same clock.
    printf("    passes a refresh or more late: %ld of %ld, the longest gap %.0f ms (ending %.0f s into "
           "the run)",
           tally->late_passes, tally->passes, ms(tally->longest_gap),
           tally->longest_gap_ended - tally->started);
    if (one_machine)
        printf("; on one machine %ld of %ld, %.0f ms", one_machine->late_passes, one_machine->passes,
               ms(one_machine->longest_gap));
    printf("\n");
}

// Gives the times themselves, which key_cell replaces with differences when there is a one-machine
// tally, and the number of keys they rest on.
static void print_key_line(const Tally *tally, const Tally *one_machine)
{
    const Histogram *net = &tally->key_to_move;
    printf("    key to move, ms: p50 %.1f, p99 %.1f, longest %.1f over %ld keys", ms(quantile(net, 0.5)),
           ms(quantile(net, 0.99)), ms(net->longest), net->count);
    if (one_machine) {
        const Histogram *one = &one_machine->key_to_move;
        printf("; on one machine p50 %.1f, p99 %.1f, longest %.1f over %ld keys",
               ms(quantile(one, 0.5)), ms(quantile(one, 0.99)), ms(one->longest), one->count);
    }
    printf("\n");
}

void print_details(const std::vector<TableRow> &rows, const Tally *one_machine)
{
    for (const TableRow &row : rows) {
        const Tally *tally = row.tally;
        printf("\n%s (%d games, %d joined", row.label.c_str(), tally->games, tally->joined);
        if (tally->join_retries > 0)
            printf(" after %d more tries of the join", tally->join_retries);
        printf("):\n");
        print_key_line(tally, one_machine);
        print_pace_line(tally, one_machine);
        const Histogram *stalls = &tally->stall_lengths;
        // The quantiles are only as fine as the histogram's bins, while the longest is the exact
        // sample.
        printf("    stalls: %ld over %.0f s of play (both machines), %.2f s standing; lengths, ms: "
               "p50 %.0f, p99 %.0f, longest %.0f (game seed %llu); %ld over %.0f ms\n",
               tally->stalls, tally->play_seconds, tally->stall_seconds, ms(quantile(stalls, 0.5)),
               ms(quantile(stalls, 0.99)), ms(stalls->longest),
               (unsigned long long)tally->longest_stall_seed, tally->long_stalls,
               ms(LONG_STALL_SECONDS));
        // Skipped for a tally with neither kind of stall. A recovery is negative if play came back
        // before the outage ended; add_sample puts it in the lowest bin, so it pulls the quantiles
        // towards zero, and the number of such cases is printed beside them.
        if (tally->recoveries.count > 0 || tally->stalls_off_outage > 0) {
            const Histogram *back = &tally->recoveries;
            printf("    of them over an outage %ld: play back after the outage's end, ms: p50 %.0f, "
                   "p99 %.0f, longest %.0f (%ld ended before it did); over none %ld, %.2f%% of "
                   "play, the longest %.0f ms (game seed %llu, from %.1f s of the relay's clock, "
                   "%.1f s after that machine's first step)\n",
                   back->count, ms(quantile(back, 0.5)), ms(quantile(back, 0.99)), ms(back->longest),
                   tally->negative_recoveries, tally->stalls_off_outage,
                   tally->play_seconds > 0 ? 100 * tally->stall_seconds_off_outage / tally->play_seconds
                                           : 0,
                   ms(tally->longest_off_outage), (unsigned long long)tally->longest_off_outage_seed,
                   tally->longest_off_outage_at, tally->longest_off_outage_began);
        }
        const Histogram *shown = &tally->others_shown;
        printf("    other's moves shown, ms: p50 %.1f, p90 %.1f, p99 %.1f, longest %.1f over %ld "
               "steps\n",
               ms(quantile(shown, 0.5)), ms(quantile(shown, 0.9)), ms(quantile(shown, 0.99)),
               ms(shown->longest), shown->count);
        int games = std::max(tally->traffic_games, 1);
        // steps is summed over both machines, hence two for each joined game: 12000 steps in 10
        // games is 600. The share corrected needs no such divisor, as both of its numbers are sums
        // over the same machines.
        printf("    steps a game %.0f (a machine's mean); corrected %.1f%% of steps played; "
               "packets a second host->joiner %.1f, joiner->host %.1f\n",
               tally->steps / std::max(2 * tally->joined, 1),
               tally->steps > 0 ? 100 * tally->corrections / tally->steps : 0,
               tally->packets_per_second_sum[MACHINE_HOST] / games,
               tally->packets_per_second_sum[MACHINE_JOINER] / games);
        // The mean is over machines, not games, as throttle_count goes up once for each machine.
        // Both figures are kept as fractions and become percentages here.
        printf("    ENet's packet throttle would hold back %.1f%% of the game's messages on "
               "average (a machine's worst game %.1f%%)\n",
               tally->throttle_count ? 100 * tally->throttle_sum / tally->throttle_count : 0,
               100 * tally->throttle_max);
        printf("    steps compared whole on both machines %ld (confirmed steps no longer kept: "
               "%ld); end confirmed and the same on both in %d of %d games\n",
               tally->compared_steps, tally->unkept_steps, tally->end_agreed, tally->games);
        const RelayTally *relay = &tally->relay;
        // Index 0 of each counter is joiner->host and 1 is host->joiner, an order add_relay keeps
        // as it sums the games. The casts fit the counters to %llu.
        for (int way = 0; way < 2; way++)
            printf("    relay %s: %llu packets in, %llu sent on; lost %llu, in outages %llu, "
                   "duplicated %llu, reordered %llu, overflow %llu, send failures %llu\n",
                   way == 0 ? "joiner->host" : "host->joiner",
                   (unsigned long long)relay->packets_in[way],
                   (unsigned long long)relay->forwarded[way], (unsigned long long)relay->lost[way],
                   (unsigned long long)relay->in_outage[way],
                   (unsigned long long)relay->duplicated[way],
                   (unsigned long long)relay->reordered[way], (unsigned long long)relay->overflow[way],
                   (unsigned long long)relay->send_failures[way]);
        // The relays' time is printed apart and is not part of cpu_a_match_second, so it does not
        // count against CPU_GOAL.
        printf("    CPU: the games' threads %.1f s over %.0f match-seconds; the relays' threads "
               "%.1f s\n",
               tally->cpu_seconds, tally->match_seconds, tally->relay_cpu_seconds);
    }
}

// The texts for a failed join finish the words "the last" in print_notable, so a new one has to
// read on from there. With no default in the switch, a compiler can warn of an outcome that has no
// case.
static const char *join_outcome_text(JoinOutcome outcome)
{
    switch (outcome) {
    case JOIN_PLAYING: return "joined";
    case JOIN_NO_ANSWER: return "with no answer within a second";
    case JOIN_FULL: return "told the game is full";
    case JOIN_OVER: return "told the game is over";
    case JOIN_OTHER_VERSION: return "told of another version";
    case JOIN_FAILED: return "unable to use the network";
    }
    return "?";
}

// Seed 42 and row 3 give the program's path followed by --one 42 --row 3. A negative row leaves
// the second option out.
static std::string replay_command(const GameRecord *record, const std::string &program)
{
    std::string command = program + " --one " + std::to_string(record->plan.seed);
    if (record->plan.row >= 0)
        command += " --row " + std::to_string(record->plan.row);
    return command;
}

void print_notable(const Tally *tally, const std::string &program)
{
    // add_game has picked these games through notable_game, so an empty list means that no game
    // met its tests.
    if (tally->notable.empty()) {
        printf("\nno game differed, stopped short or went unplayed\n");
        return;
    }
    printf("\ngames that differed, stopped short or went unplayed (%zu):\n", tally->notable.size());
    // The tests below stand apart from each other, so one game can print several reasons, and the
    // command comes last for each.
    for (const GameRecord &record : tally->notable) {
        printf("  game %d, seed %llu: %s\n", record.plan.index,
               (unsigned long long)record.plan.seed, impairment_text(record.plan.impairment).c_str());
        if (!record.failure.empty())
            printf("    not set up: %s\n", record.failure.c_str());
        if (record.network && record.join != JOIN_PLAYING)
            printf("    never joined: %d tries, %.0f s apart, the last %s\n", record.join_tries,
                   JOIN_PAUSE_SECONDS, join_outcome_text(record.join));
        if (record.desync)
            printf("    DESYNC at step %ld: %s\n", record.desync_step, record.desync_how.c_str());
        for (int who = 0; who < MACHINES; who++)
            if (!record.machines[who].left_how.empty())
                printf("    the %s's link gave the other player up %s\n",
                       who == MACHINE_HOST ? "host" : "joiner", record.machines[who].left_how.c_str());
        // A game that could not be set up is also unfinished; the second test keeps it off this
        // line, as its failure is printed above.
        if (!record.finished && record.failure.empty())
            printf("    not finished after %.0f s (coins %d + %d of %d)\n", record.wall_seconds,
                   record.score[RIGHT_SIDE], record.score[LEFT_SIDE], PICKUP_TOTAL);
        // Explains a finished game that has no other reason to be listed: a desync has its own
        // line, and a game on one machine has no second end to agree with.
        if (record.finished && record.network && !record.end_agreed && !record.desync)
            printf("    finished, but the end's step was not confirmed on both within the tail\n");
        for (int who = 0; who < MACHINES; who++)
            if (!record.machines[who].stuck.empty())
                printf("    %s: %s\n", who == MACHINE_HOST ? "host" : "joiner",
                       record.machines[who].stuck.c_str());
        printf("    again: %s\n", replay_command(&record, program).c_str());
    }
}
