// The figures of many games of the network benchmark, summed as each game
// ends: the samples go into histograms of fixed size, the notable games
// (that differed, did not finish or were not played) are kept whole but for
// their samples, so that a run of a thousand games keeps a steady memory.
#pragma once

#include <cstdint>
#include <vector>

#include "net_record.h"

// A tenth of a millisecond a bin, up to 20 s; beyond, the last bin, the
// longest kept exactly.
constexpr double BIN_SECONDS = 0.0001;
constexpr int BINS = 200000;

struct Histogram {
    std::vector<uint32_t> bins;
    long count;
    double longest;
};

void start_histogram(Histogram *histogram);
void add_sample(Histogram *histogram, double seconds);
// Seconds, at the middle of the bin (0 with no samples).
double quantile(const Histogram *histogram, double fraction);

// A stall longer than this is one a player notices: the goal of the fair
// connection's row is none.
constexpr double LONG_STALL_SECONDS = 0.150;

struct Tally {
    int games;
    int not_set_up;           // the benchmark could not open a port or the relay
    int joined;
    int join_retries;         // tries beyond the first
    int finished;
    int end_agreed;           // both confirmed the end's step, with the same game
    int desyncs;
    int left;                 // a link gave the other player up
    Histogram key_to_move;
    Histogram others_shown;
    long shown_over_goal;     // later than half the game's round trip and a step
    Histogram stall_lengths;
    Histogram recoveries;     // from an outage's end to the end of the stall over it
    long negative_recoveries; // stalls that ended before their outage did
    long stalls_off_outage;
    double stall_seconds_off_outage;
    double longest_off_outage;
    double play_seconds;      // summed over machines
    double stall_seconds;
    long stalls;
    long long_stalls;
    double longest_stall;
    uint64_t longest_stall_seed;
    uint64_t longest_off_outage_seed;
    double longest_off_outage_at;     // on the relay's clock
    double longest_off_outage_began;  // how long after that machine's first step
    long corrections;         // steps played anew, over machines
    long correction_events;
    double steps;             // played, over machines
    long passes;              // of play, over machines
    long late_passes;
    double longest_gap;
    double longest_gap_ended;  // on the steady clock
    double started;            // the run's start, on the steady clock
    double bytes_per_second_sum[MACHINES];   // by sender: [host] is host to joiner
    double bytes_per_second_max[MACHINES];
    double packets_per_second_sum[MACHINES];
    int traffic_games;
    double cpu_seconds;       // of the games' threads
    double match_seconds;     // each thread's wall time, times the matches it ran
    double relay_cpu_seconds;
    double throttle_sum;      // ENet throttle's share held back, over machines
    double throttle_max;
    int throttle_count;
    long compared_steps;
    long unkept_steps;
    RelayTally relay;         // summed over the games
    std::vector<GameRecord> notable;
};

void start_tally(Tally *tally);

// Folds the game in; its samples are let go.
void add_game(Tally *tally, GameRecord *record);

// Whether a game belongs among the notable.
bool notable_game(const GameRecord *record);
