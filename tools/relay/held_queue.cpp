/*
 * Keeps waiting copies in a vector arranged as a heap, with a running sum of their payload bytes
 * to hold against the bound. Adding and taking must change the heap and the sum together, and both
 * must use the same comparison, or the earliest copy would no longer be in front.
 */
#include "held_queue.h"

#include <algorithm>

// std::push_heap keeps the greatest on top; this puts the earliest there.
static bool later(const HeldPacket &a, const HeldPacket &b)
{
    if (a.due_us != b.due_us)
        return a.due_us > b.due_us;
    // A heap does not keep equal elements in order: of two copies due at 500, sequence 3 must
    // leave before 4.
    return a.sequence > b.sequence;
}

HeldQueue make_held_queue(size_t max_packets, size_t max_bytes)
{
    HeldQueue queue{};
    queue.max_packets = max_packets;
    queue.max_bytes = max_bytes;
    return queue;
}

bool hold_packet(HeldQueue *queue, int64_t due_us, Direction direction, int client,
                 const unsigned char *bytes, size_t size)
{
    if (queue->heap.size() + 1 > queue->max_packets || queue->bytes + size > queue->max_bytes)
        return false;
    queue->heap.push_back(HeldPacket{due_us, queue->next_sequence++, direction, client,
                                     std::vector<unsigned char>(bytes, bytes + size)});
    std::push_heap(queue->heap.begin(), queue->heap.end(), later);
    queue->bytes += size;
    return true;
}

const HeldPacket *next_held(const HeldQueue &queue)
{
    // The pointer is good only until the queue next changes.
    return queue.heap.empty() ? nullptr : &queue.heap.front();
}

HeldPacket take_next_held(HeldQueue *queue)
{
    // Moves the earliest copy to the back, where it can be removed cheaply.
    std::pop_heap(queue->heap.begin(), queue->heap.end(), later);
    HeldPacket packet = std::move(queue->heap.back());
    queue->heap.pop_back();
    queue->bytes -= packet.bytes.size();
    return packet;
}
