// What each game of the network benchmark is played with, all drawn from
// one number: the impairment, the relay's seed, the two computers' seeds
// and the moments within a screen refresh at which each machine's passes
// come. The same seed, the same plan, so a game that went wrong can be
// played again (the real clock still makes each run its own).
#pragma once

#include <cstdint>
#include <string>

#include "net_relay.h"

// The three impairments of the table, by row.
constexpr int FIXED_ROWS = 3;

struct GamePlan {
    int index;            // in the run
    uint64_t seed;        // the game's own, from which the rest is drawn
    int row;              // of the table, or -1 for an impairment drawn from the seed
    NetImpairment impairment;
    unsigned right_seed;  // the host's computer
    unsigned left_seed;   // the joiner's computer
    double host_phase;    // seconds into the refresh interval of the first pass
    double joiner_phase;
};

// The seed of the index-th game of a run (SplitMix64, so that neighbouring
// games share nothing).
uint64_t game_seed(uint64_t run_seed, int index);

// The plan of a game at a row of the table, or (row -1) at an impairment
// drawn from its seed: round trip 0 to 300 ms, jitter up to 40 ms, loss up
// to 10%, duplication and reordering up to 5%, and half the games one or
// two outages of up to 5 s within the game's first 25 s.
GamePlan plan_game(int index, uint64_t seed, int row);

// "100 ms ± 20 ms, 2% loss" and so on, for the tables and the reports.
std::string impairment_text(const NetImpairment &impairment);
