/*
 * Adds finished games up into a tally, with times kept in histograms of fixed bins so that a long
 * run needs no list of all its samples. start_tally has to come first, as it gives the histograms
 * their bins; then add_game takes each record once and hands its parts to add_machine, add_traffic
 * and add_relay. Games that went wrong are also kept whole in notable, but for their samples,
 * which add_machine empties out of the record.
 */
#include "net_tally.h"

#include <algorithm>

void start_histogram(Histogram *histogram)
{
    histogram->bins.assign(BINS, 0);
    histogram->count = 0;
    histogram->longest = 0;
}

// Samples below zero go to the first bin and those past the range to the last, so none is dropped.
// longest keeps the exact value, but never falls below 0.
void add_sample(Histogram *histogram, double seconds)
{
    long bin = std::clamp(long(seconds / BIN_SECONDS), 0L, long(BINS - 1));
    histogram->bins[bin]++;
    histogram->count++;
    histogram->longest = std::max(histogram->longest, seconds);
}

// Walks the bins until the rank is reached and gives that bin's middle, held to the longest sample
// so that no quantile exceeds it. For 3 samples and 0.5 the rank is 2.499999 cut to 2, the middle
// one.
double quantile(const Histogram *histogram, double fraction)
{
    if (histogram->count == 0)
        return 0;
    // The sample of rank ceil(fraction * count), as a sorted list gives it.
    long rank = std::max(1L, long(fraction * histogram->count + 0.999999));
    long seen = 0;
    for (int bin = 0; bin < BINS; bin++) {
        seen += histogram->bins[bin];
        if (seen >= rank)
            return std::min((bin + 0.5) * BIN_SECONDS, histogram->longest);
    }
    return histogram->longest;
}

// Clearing comes first, since it would also wipe the bins that the calls below set up.
void start_tally(Tally *tally)
{
    *tally = Tally{};
    tally->started = link_seconds();
    start_histogram(&tally->key_to_move);
    start_histogram(&tally->others_shown);
    start_histogram(&tally->stall_lengths);
    start_histogram(&tally->recoveries);
}

bool notable_game(const GameRecord *record)
{
    if (!record->failure.empty() || !record->finished)
        return true;
    // A game on one machine has no join, link or second end, so only the tests above can make it
    // notable.
    return record->network && (record->join != JOIN_PLAYING || record->desync || record->left ||
                               !record->end_agreed);
}

static void add_machine(Tally *tally, const GameRecord *record, MachineRecord *machine)
{
    // The limit for this game's own round trip, in seconds: 200 ms gives 0.1 + 0.1 = 0.2.
    // shown_cell judges its rows by the same sum.
    double goal = record->plan.impairment.round_trip_ms / 2000 + 0.1;
    for (float delay : machine->key_to_move)
        add_sample(&tally->key_to_move, delay);
    for (float delay : machine->others_shown) {
        add_sample(&tally->others_shown, delay);
        tally->shown_over_goal += delay > goal;
    }
    for (float length : machine->stall_lengths) {
        add_sample(&tally->stall_lengths, length);
        tally->long_stalls += length > LONG_STALL_SECONDS;
    }
    for (float recovery : machine->recoveries) {
        add_sample(&tally->recoveries, recovery);
        tally->negative_recoveries += recovery < 0;
    }
    // stalls_off_outage_at runs parallel to stalls_off_outage: entry i of one belongs to entry i
    // of the other, so both must be filled together.
    for (size_t i = 0; i < machine->stalls_off_outage.size(); i++) {
        double length = machine->stalls_off_outage[i];
        tally->stalls_off_outage++;
        tally->stall_seconds_off_outage += length;
        // Strictly greater, so of equal stalls the first one met keeps its seed and times.
        if (length > tally->longest_off_outage) {
            tally->longest_off_outage = length;
            tally->longest_off_outage_seed = record->plan.seed;
            tally->longest_off_outage_at = machine->stalls_off_outage_at[i];
            tally->longest_off_outage_began = machine->stalls_off_outage_at[i] - machine->began_at;
        }
    }
    tally->play_seconds += machine->play_seconds;
    tally->stall_seconds += machine->stall_seconds;
    tally->stalls += machine->stalls;
    if (machine->longest_stall > tally->longest_stall) {
        tally->longest_stall = machine->longest_stall;
        tally->longest_stall_seed = record->plan.seed;
    }
    tally->corrections += machine->corrections;
    tally->correction_events += machine->correction_events;
    tally->steps += machine->steps;
    tally->passes += machine->passes;
    tally->late_passes += machine->late_passes;
    if (machine->longest_gap > tally->longest_gap) {
        tally->longest_gap = machine->longest_gap;
        tally->longest_gap_ended = machine->longest_gap_ended;
    }
    // Emptied so that the copy add_game may put in notable carries no samples. It also means the
    // record can't be tallied again in full.
    machine->key_to_move = {};
    machine->others_shown = {};
    machine->stall_lengths = {};
    machine->recoveries = {};
    machine->stalls_off_outage = {};
    machine->stalls_off_outage_at = {};
}

static void add_traffic(Tally *tally, const GameRecord *record)
{
    // Checks both machines before adding either: a link with no time can't be divided by, and half
    // a game would put the sums out of step with traffic_games.
    for (int who = 0; who < MACHINES; who++)
        if (record->machines[who].link_seconds <= 0)
            return;
    for (int who = 0; who < MACHINES; who++) {
        const MachineRecord *machine = &record->machines[who];
        // 180000 bytes over 60 s is 3000 bytes a second, under the machine that sent them.
        double rate = machine->sent_bytes / machine->link_seconds;
        tally->bytes_per_second_sum[who] += rate;
        tally->bytes_per_second_max[who] = std::max(tally->bytes_per_second_max[who], rate);
        tally->packets_per_second_sum[who] += machine->sent_packets / machine->link_seconds;
        tally->throttle_sum += machine->throttle_drop;
        tally->throttle_max = std::max(tally->throttle_max, machine->throttle_drop);
        tally->throttle_count++;
    }
    tally->traffic_games++;
}

static void add_relay(RelayTally *sum, const RelayTally *game)
{
    for (int way = 0; way < 2; way++) {
        sum->packets_in[way] += game->packets_in[way];
        sum->forwarded[way] += game->forwarded[way];
        sum->lost[way] += game->lost[way];
        sum->in_outage[way] += game->in_outage[way];
        sum->duplicated[way] += game->duplicated[way];
        sum->reordered[way] += game->reordered[way];
        sum->overflow[way] += game->overflow[way];
        sum->send_failures[way] += game->send_failures[way];
    }
}

void add_game(Tally *tally, GameRecord *record)
{
    tally->games++;
    // Nothing was played, so the game counts in games and not_set_up alone and adds nothing to the
    // sums below.
    if (!record->failure.empty()) {
        tally->not_set_up++;
        tally->notable.push_back(*record);
        return;
    }
    // A game on one machine counts as joined, which lets its samples in below.
    bool joined = !record->network || record->join == JOIN_PLAYING;
    tally->joined += joined;
    // Three tries add 2; one or none adds 0.
    tally->join_retries += record->join_tries > 1 ? record->join_tries - 1 : 0;
    tally->finished += record->finished;
    tally->end_agreed += record->end_agreed;
    tally->desyncs += record->desync;
    tally->left += record->left;
    int machines = record->network ? MACHINES : 1;
    if (joined)
        for (int who = 0; who < machines; who++)
            add_machine(tally, record, &record->machines[who]);
    // Traffic, processor time and the relay's counts are added even if the game was never joined.
    if (record->network)
        add_traffic(tally, record);
    tally->cpu_seconds += record->cpu_seconds;
    tally->match_seconds += record->wall_seconds * machines;
    tally->relay_cpu_seconds += record->relay_cpu_seconds;
    add_relay(&tally->relay, &record->relay);
    tally->compared_steps += record->compared_steps;
    tally->unkept_steps += record->unkept_steps;
    // Must come after add_machine, or the copy would take all the samples with it.
    if (notable_game(record))
        tally->notable.push_back(*record);
}
