// What the relay did with the packets of one direction, for the tests and
// the benchmark to compare with what they sent and received.
#pragma once

#include <cstdint>
#include <cstdio>

struct Counters {
    uint64_t packets_in;
    uint64_t bytes_in;
    uint64_t packets_forwarded;   // copies sent on, duplicates included
    uint64_t bytes_forwarded;
    uint64_t dropped_by_loss;
    uint64_t dropped_by_outage;
    uint64_t duplicated;          // packets given a second copy
    uint64_t reordered;           // packets held back for later ones to overtake
    uint64_t dropped_by_overflow; // copies that found the held queue full
    uint64_t send_failures;       // copies the socket would not take
};

// One "PREFIX_NAME VALUE" line a counter, as "upstream_packets_in 12".
void print_counters(FILE *out, const char *prefix, const Counters &counters);
