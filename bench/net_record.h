// What one game of the network benchmark left to report: for each machine
// its figures, for the game whether it joined, finished and agreed, and
// what it cost. The samples are folded into the run's tallies (net_tally.h)
// and then let go, so that a long run keeps no more than a record a game.
#pragma once

#include <string>
#include <vector>

#include "net_plan.h"
#include "network/link.h"

// A person whose join found no answer tries again a little later; more
// tries than this, and the game is not played. Four tries, two seconds
// apart, outlast an outage of five seconds at the start. (The relay serves
// four clients, each try being one.)
constexpr int JOIN_TRIES_MAX = 4;
constexpr double JOIN_PAUSE_SECONDS = 2;

enum Machine { MACHINE_HOST, MACHINE_JOINER, MACHINES };

struct MachineRecord {
    double began_at;           // its first step, on the relay's clock
    double play_seconds;       // first step to the end
    long steps;                // played when the end showed
    double stall_seconds;
    int stalls;
    double longest_stall;
    long corrections;          // steps played anew
    int correction_events;     // passes that played some anew
    std::vector<float> key_to_move;   // seconds, one a key
    std::vector<float> others_shown;  // seconds, one a step of the other's
    std::vector<float> stall_lengths;
    std::vector<float> recoveries;        // a stall over an outage: from the outage's end to its own
    std::vector<float> stalls_off_outage; // the lengths of stalls over no outage
    std::vector<float> stalls_off_outage_at; // and when each began, on the relay's clock
    double sent_bytes;         // ENet's count, over the whole link
    double received_bytes;
    double sent_packets;
    double link_seconds;       // from the join to the count
    long passes;               // of play
    long late_passes;          // a refresh or more late
    double longest_gap;        // between two passes of play
    double longest_gap_ended;  // on the steady clock
    double throttle_drop;      // mean share of its messages ENet's throttle would hold back
    double round_trip_ms;      // ENet's estimate, mean over the passes
    LinkState link_state;      // at the end
    std::string left_how;      // when and why its link gave the other player up
    std::string stuck;         // what it stood at, when the game did not finish
};

struct GameRecord {
    GamePlan plan;
    bool network;
    std::string failure;       // the benchmark could not set the game up
    int join_tries;
    JoinOutcome join;          // of the last try
    bool finished;             // both machines saw the end within the bound
    bool end_agreed;           // both confirmed the end's step, and their games were the same
    bool desync;               // the states of a step confirmed on both differed, or a link said so
    long desync_step;
    std::string desync_how;
    bool left;                 // a link gave the other player up
    long compared_steps;
    long unkept_steps;
    int score[SIDES];
    MachineRecord machines[MACHINES];   // a game on one machine fills MACHINE_HOST only
    double cpu_seconds;        // of the thread that ran the game's matches
    double wall_seconds;
    double relay_cpu_seconds;
    RelayTally relay;
};

// Plays a whole game between a host and a joiner through a relay, the
// computer at both; in the calling thread, on the real clock.
GameRecord play_network_game(const GamePlan &plan);

// The same plan played on one machine: one match, the computer at both
// sides, no network. For the figures the network adds.
GameRecord play_local_game(const GamePlan &plan);
