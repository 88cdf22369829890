/*
 * Carries datagrams between the joiner and the host over two loopback sockets, and holds each for
 * as long as the impairment model says, by the time the caller passes in. pass_relay does all the
 * moving: take reads both sockets into the held queue, then whatever is due is sent on.
 * relay_next_due tells the caller how far the clock may jump before the next release.
 */
#include "virtual_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "held_queue.h"
#include "impairment.h"

struct VirtualRelay {
    int front;            // the joiner's side
    int upstream;         // connected to the host
    sockaddr_in client;   // the joiner, once it sent
    bool client_known;
    Link link;
    HeldQueue held;
};

static int bound_socket(int port)
{
    // Non-blocking, so that take can read until nothing is left and return. Port 0 lets the system
    // choose; -1 stands for no socket.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons((uint16_t)port);
    if (fd >= 0 && bind(fd, (sockaddr *)&address, sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

static void close_virtual_relay(VirtualRelay *relay)
{
    // Runs as the unique_ptr's deleter. Either socket may be -1 if it could not be had.
    if (relay->front >= 0)
        close(relay->front);
    if (relay->upstream >= 0)
        close(relay->upstream);
    delete relay;
}

std::unique_ptr<VirtualRelay, void (*)(VirtualRelay *)> open_virtual_relay(int host_port,
                                                                          const RelayImpairment &impairment)
{
    VirtualRelay *relay = new VirtualRelay{};
    relay->front = bound_socket(0);
    relay->upstream = bound_socket(0);
    sockaddr_in host = {};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    host.sin_port = htons((uint16_t)host_port);
    // Once connected, the socket sends to the host without an address and receives only what the
    // host sends.
    if (relay->upstream >= 0)
        connect(relay->upstream, (sockaddr *)&host, sizeof host);
    Impairment model = {};
    model.round_trip_us = impairment.round_trip_us;
    model.jitter_us = impairment.jitter_us;
    model.loss = impairment.loss;
    model.seed = impairment.seed;
    relay->link = make_link(model);
    relay->held = make_held_queue(4096, 8 << 20);
    return {relay, close_virtual_relay};
}

int relay_front_port(const VirtualRelay *relay)
{
    // The port was chosen by the system at bind, so it has to be asked for.
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    if (getsockname(relay->front, (sockaddr *)&address, &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

static void take(VirtualRelay *relay, int fd, Direction direction, int64_t now_us)
{
    unsigned char data[2048];
    // The bound keeps one call from running on while datagrams keep arriving; the rest wait for
    // the next pass.
    for (int i = 0; i < 1024; i++) {
        sockaddr_in from = {};
        socklen_t length = sizeof from;
        ssize_t size = recvfrom(fd, data, sizeof data, 0, (sockaddr *)&from, &length);
        if (size < 0)
            return;
        if (direction == UPSTREAM) {
            // The latest sender is the one answered, so the joiner must send before anything can
            // reach it.
            relay->client = from;
            relay->client_known = true;
        }
        Fate fate = decide_fate(&relay->link, direction, now_us);
        // No copies means the datagram is lost; two mean it arrives twice, each at its own time.
        for (int copy = 0; copy < fate.copies; copy++)
            hold_packet(&relay->held, fate.due_us[copy], direction, 0, data, (size_t)size);
    }
}

void pass_relay(VirtualRelay *relay, int64_t now_us)
{
    // Both sockets are read before the queue is emptied, so a packet due at once leaves in this
    // same pass.
    take(relay, relay->front, UPSTREAM, now_us);
    take(relay, relay->upstream, DOWNSTREAM, now_us);
    for (const HeldPacket *next = next_held(relay->held); next && next->due_us <= now_us;
         next = next_held(relay->held)) {
        HeldPacket packet = take_next_held(&relay->held);
        if (packet.direction == UPSTREAM)
            send(relay->upstream, packet.bytes.data(), packet.bytes.size(), 0);
        else if (relay->client_known)
            sendto(relay->front, packet.bytes.data(), packet.bytes.size(), 0,
                   (const sockaddr *)&relay->client, sizeof relay->client);
    }
}

int64_t relay_next_due(const VirtualRelay *relay)
{
    const HeldPacket *next = next_held(relay->held);
    // With nothing held, the largest value lets the machines' own passes decide the next moment.
    return next ? next->due_us : INT64_MAX;
}
