// What the relay does to each packet: lose it, send it twice, hold it back
// so that a later one overtakes it, delay it, or drop it in an outage. Pure
// and deterministic given the seed, with no sockets and no clock of its own:
// the caller says when each packet came, in microseconds from any start it
// likes (the relay uses its own start), and gets back when to deliver it.
#pragma once

#include <cstdint>

#include "random.h"

enum Direction {
    UPSTREAM,     // from the clients to the target
    DOWNSTREAM,   // from the target back to a client
    DIRECTIONS,
};

struct Outage {
    int64_t start_us;    // from the start of the caller's time
    int64_t length_us;   // every packet in [start, start + length) is dropped
};

constexpr int MAX_OUTAGES = 16;

struct Impairment {
    int64_t round_trip_us;     // half of it is each direction's base delay
    int64_t jitter_us;         // each copy's delay is the base one ± up to this much
    double loss;               // each a probability, from 0 to 1
    double duplicate;
    double reorder;
    int64_t reorder_hold_us;   // every packet that comes this soon after a reordered one overtakes it
    uint64_t seed;
    Outage outages[MAX_OUTAGES];   // scheduled, besides those started on demand
    int outage_count;
};

// One direction's own stream of draws, and its latest in-order delivery:
// jitter alone never reorders, as on a real path whose delay varies with its
// queues; only a reorder decision lets a later packet pass.
struct Lane {
    Random random;
    int64_t last_due_us;
};

struct Link {
    Impairment impairment;
    Lane lanes[DIRECTIONS];
    Outage on_demand;   // length 0 while none was started
};

// What becomes of one packet.
struct Fate {
    bool in_outage;    // dropped by an outage
    bool lost;         // dropped by loss
    bool duplicated;   // delivered twice
    bool reordered;    // held back so that later packets overtake it
    int copies;        // 0, 1 or 2
    int64_t due_us[2]; // when each copy is delivered, in the caller's time
};

Link make_link(const Impairment &impairment);

// The fate of a packet that came at arrival_us. Every packet takes the same
// number of draws from its direction's stream, whatever befalls it, so two
// runs with the same seed and the same arrivals decide the same, and an
// outage started a little earlier or later changes no decision on any other
// packet (only the packets just after it may come sooner, with fewer ahead
// of them to keep in order).
Fate decide_fate(Link *link, Direction direction, int64_t arrival_us);

// Drops every packet, both ways, from now_us for length_us (or until the end
// of an on-demand outage already running, if that is later).
void start_outage(Link *link, int64_t now_us, int64_t length_us);

bool in_outage(const Link &link, int64_t at_us);
