// A relay between the two games of a headless session, on real sockets on
// loopback and on the session's clock: the joiner sends to its front port,
// it sends on to the host from a socket of its own, and back, each packet
// delayed, lost or reordered as the impairment model (tools/relay) says.
#pragma once

#include <cstdint>
#include <memory>

struct RelayImpairment {
    int64_t round_trip_us;
    int64_t jitter_us;
    double loss;
    uint64_t seed;
};

struct VirtualRelay;

std::unique_ptr<VirtualRelay, void (*)(VirtualRelay *)> open_virtual_relay(int host_port,
                                                                          const RelayImpairment &impairment);
int relay_front_port(const VirtualRelay *relay);
// Takes what came, and sends what is due by now.
void pass_relay(VirtualRelay *relay, int64_t now_us);
// When the next held packet is due; INT64_MAX for none.
int64_t relay_next_due(const VirtualRelay *relay);
