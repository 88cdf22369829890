// An impairing UDP relay: clients send to its front socket, it sends their
// datagrams on to the target, each client through an upstream socket of its
// own (so the target sees one source a client), and sends what the target
// answers on that socket back to that client; the packets both ways go
// through the impairment model (impairment.h) and wait their time in a
// bounded queue. Nothing runs by itself: service_relay does the work, for
// as long as the caller gives it, in the caller's loop or thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "address.h"
#include "counters.h"
#include "held_queue.h"
#include "impairment.h"

// Two players and room to spare; datagrams from any further client are
// dropped and counted.
constexpr int MAX_CLIENTS = 4;

// Far more than a game's traffic held for a second's delay; a flood past
// either bound loses the copies that do not fit.
constexpr size_t DEFAULT_MAX_HELD_PACKETS = 4096;
constexpr size_t DEFAULT_MAX_HELD_BYTES = 8 << 20;

struct RelaySettings {
    Address listen;    // port 0 takes any free port
    Address target;
    Impairment impairment;
    size_t max_held_packets = DEFAULT_MAX_HELD_PACKETS;
    size_t max_held_bytes = DEFAULT_MAX_HELD_BYTES;
};

struct Client {
    Address address;
    int upstream;   // connected to the target
};

struct Relay {
    int front;
    Address front_address;   // as bound, with the port taken
    Address target;
    Client clients[MAX_CLIENTS];
    int client_count;
    uint64_t dropped_by_client_limit;
    Link link;
    HeldQueue held;
    Counters counters[DIRECTIONS];
    std::chrono::steady_clock::time_point started;   // the zero of the relay's time
    std::vector<unsigned char> buffer;               // one datagram as it is read
};

// Binds the front socket. False, with a message naming the address and why,
// for an address other than loopback or the test range, or when the socket
// cannot be had; the relay then holds nothing to close.
bool open_relay(Relay *relay, const RelaySettings &settings, std::string *error);

// Receives, impairs and delivers for max_us, then returns; copies that are
// due while it runs go out on time (to the millisecond), the rest wait for
// the next call.
void service_relay(Relay *relay, int64_t max_us);

// Microseconds since open_relay: the time the impairment model sees.
int64_t relay_time_us(const Relay &relay);

// An outage on demand, from now for length_us (see start_outage).
void start_relay_outage(Relay *relay, int64_t length_us);

// Both directions' counters and the client limit's drops, one
// "name value" line each.
void print_relay_counters(FILE *out, const Relay &relay);

void close_relay(Relay *relay);
