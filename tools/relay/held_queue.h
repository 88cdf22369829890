// The copies that wait for their time, earliest first, bounded in count and
// in bytes so that a long delay under a flood cannot grow the relay without
// end: a copy that does not fit is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "impairment.h"

struct HeldPacket {
    int64_t due_us;
    uint64_t sequence;     // the order they were held in, which breaks ties
    Direction direction;
    int client;            // whose packet, or to whom it goes back
    std::vector<unsigned char> bytes;
};

struct HeldQueue {
    std::vector<HeldPacket> heap;   // a min-heap on (due_us, sequence)
    size_t bytes;
    size_t max_packets;
    size_t max_bytes;
    uint64_t next_sequence;
};

HeldQueue make_held_queue(size_t max_packets, size_t max_bytes);

// False, holding nothing, when it would pass either bound.
bool hold_packet(HeldQueue *queue, int64_t due_us, Direction direction, int client,
                 const unsigned char *bytes, size_t size);

// The earliest copy, or NULL when none waits.
const HeldPacket *next_held(const HeldQueue &queue);

// Takes the earliest copy out; the queue must not be empty.
HeldPacket take_next_held(HeldQueue *queue);
