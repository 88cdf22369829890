// An impairing relay between the two machines of one network game, run in
// a thread of its own so that its copies go out on time (to the
// millisecond) whatever the matches' passes do. The relay library's records
// share names with the game's (both have a Link), so only net_relay.cpp
// sees them: the games' files see the relay as an incomplete type.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct Relay;

constexpr int NET_OUTAGES_MAX = 4;

// What the relay does to the packets, in the benchmark's own terms.
struct NetImpairment {
    double round_trip_ms;
    double jitter_ms;
    double loss;        // fractions, 0 to 1
    double duplicate;
    double reorder;
    int outage_count;
    double outage_start_s[NET_OUTAGES_MAX];   // from the relay's start
    double outage_length_s[NET_OUTAGES_MAX];
    uint64_t seed;
};

// The relay's counters at the end, both ways.
struct RelayTally {
    uint64_t packets_in[2];       // [0] joiner to host, [1] host to joiner
    uint64_t forwarded[2];
    uint64_t lost[2];
    uint64_t in_outage[2];
    uint64_t duplicated[2];
    uint64_t reordered[2];
    uint64_t overflow[2];
    uint64_t send_failures[2];
};

struct RelayRun {
    Relay *relay;
    std::thread thread;
    std::atomic<bool> stop;
    int front_port;          // where the joiner sends, on 127.0.0.1
    double cpu_seconds;      // of the relay's thread, once stopped
    RelayTally tally;
};

// Opens the relay in front of the host's port on 127.0.0.1, its own port
// taken from the system, and starts its thread. False, with why.
bool start_relay_run(RelayRun *run, int target_port, const NetImpairment &impairment,
                     std::string *why);

// Stops the thread, reads the counters and closes the relay.
void stop_relay_run(RelayRun *run);
