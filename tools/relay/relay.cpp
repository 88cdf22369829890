#include "relay.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The largest UDP payload over IPv6 loopback, and so over anything here.
constexpr size_t MAX_DATAGRAM = 65536;

// Datagrams read from one socket before the others and the due copies get
// their turn.
constexpr int READS_PER_TURN = 64;

static const char *const DIRECTION_NAMES[DIRECTIONS] = {"upstream", "downstream"};

static std::string refusal(const char *what, const Address &address)
{
    return std::string("the relay will only ") + what + " loopback addresses (127.0.0.0/8, ::1) " +
           "or the test range 192.0.2.0/24, not " + address_text(address);
}

static int open_socket(int family)
{
    return socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

bool open_relay(Relay *relay, const RelaySettings &settings, std::string *error)
{
    *relay = Relay{};
    relay->front = -1;
    if (!allowed_address(settings.listen)) {
        *error = refusal("listen on", settings.listen);
        return false;
    }
    if (!allowed_address(settings.target)) {
        *error = refusal("send to", settings.target);
        return false;
    }
    if (address_port(settings.target) == 0) {
        *error = "the target needs a port: " + address_text(settings.target);
        return false;
    }
    int front = open_socket(settings.listen.storage.ss_family);
    if (front < 0 || bind(front, reinterpret_cast<const sockaddr *>(&settings.listen.storage),
                          settings.listen.length) != 0) {
        *error = "cannot listen on " + address_text(settings.listen) + ": " + strerror(errno);
        if (front >= 0)
            close(front);
        return false;
    }
    relay->front = front;
    relay->front_address.length = sizeof relay->front_address.storage;
    getsockname(front, reinterpret_cast<sockaddr *>(&relay->front_address.storage),
                &relay->front_address.length);
    relay->target = settings.target;
    relay->link = make_link(settings.impairment);
    relay->held = make_held_queue(settings.max_held_packets, settings.max_held_bytes);
    relay->started = std::chrono::steady_clock::now();
    relay->buffer.resize(MAX_DATAGRAM);
    return true;
}

int64_t relay_time_us(const Relay &relay)
{
    auto since = std::chrono::steady_clock::now() - relay.started;
    return std::chrono::duration_cast<std::chrono::microseconds>(since).count();
}

void start_relay_outage(Relay *relay, int64_t length_us)
{
    start_outage(&relay->link, relay_time_us(*relay), length_us);
}

// The client's index, taking a free one with a new upstream socket for a
// new client; -1 when all are taken or no socket can be had.
static int client_of(Relay *relay, const Address &from)
{
    for (int i = 0; i < relay->client_count; i++)
        if (same_address(relay->clients[i].address, from))
            return i;
    if (relay->client_count == MAX_CLIENTS)
        return -1;
    int upstream = open_socket(relay->target.storage.ss_family);
    // Connected, so the kernel gives it its own source port now and lets in
    // only what the target sends.
    if (upstream < 0 || connect(upstream, reinterpret_cast<const sockaddr *>(&relay->target.storage),
                                relay->target.length) != 0) {
        if (upstream >= 0)
            close(upstream);
        return -1;
    }
    relay->clients[relay->client_count] = Client{from, upstream};
    return relay->client_count++;
}

// One datagram in: its fate decided, its copies held for their time.
static void take_packet(Relay *relay, Direction direction, int client, size_t size)
{
    Counters *counters = &relay->counters[direction];
    counters->packets_in++;
    counters->bytes_in += size;
    Fate fate = decide_fate(&relay->link, direction, relay_time_us(*relay));
    counters->dropped_by_outage += fate.in_outage;
    counters->dropped_by_loss += fate.lost;
    counters->duplicated += fate.duplicated;
    counters->reordered += fate.reordered;
    for (int copy = 0; copy < fate.copies; copy++)
        if (!hold_packet(&relay->held, fate.due_us[copy], direction, client, relay->buffer.data(),
                         size))
            counters->dropped_by_overflow++;
}

static void read_front(Relay *relay)
{
    for (int i = 0; i < READS_PER_TURN; i++) {
        Address from{};
        from.length = sizeof from.storage;
        ssize_t size = recvfrom(relay->front, relay->buffer.data(), relay->buffer.size(), 0,
                                reinterpret_cast<sockaddr *>(&from.storage), &from.length);
        if (size < 0)
            return;
        int client = client_of(relay, from);
        if (client < 0)
            relay->dropped_by_client_limit++;
        else
            take_packet(relay, UPSTREAM, client, size_t(size));
    }
}

static void read_upstream(Relay *relay, int client)
{
    for (int i = 0; i < READS_PER_TURN; i++) {
        ssize_t size = recv(relay->clients[client].upstream, relay->buffer.data(),
                            relay->buffer.size(), 0);
        // A refusal reports an earlier datagram that found no one at the
        // target; there may be more to read behind it.
        if (size < 0 && errno == ECONNREFUSED)
            continue;
        if (size < 0)
            return;
        take_packet(relay, DOWNSTREAM, client, size_t(size));
    }
}

static bool send_copy(Relay *relay, const HeldPacket &packet)
{
    const Client &client = relay->clients[packet.client];
    // A refusal may again be an earlier datagram's: this one is tried once
    // more.
    for (int attempt = 0; attempt < 2; attempt++) {
        ssize_t sent;
        if (packet.direction == UPSTREAM)
            sent = send(client.upstream, packet.bytes.data(), packet.bytes.size(), 0);
        else
            sent = sendto(relay->front, packet.bytes.data(), packet.bytes.size(), 0,
                          reinterpret_cast<const sockaddr *>(&client.address.storage),
                          client.address.length);
        if (sent == ssize_t(packet.bytes.size()))
            return true;
        if (sent >= 0 || errno != ECONNREFUSED)
            return false;
    }
    return false;
}

// Every copy whose time has come, earliest first; at most the queue's
// bound, since nothing is held meanwhile.
static void deliver_due(Relay *relay)
{
    int64_t now_us = relay_time_us(*relay);
    for (const HeldPacket *next = next_held(relay->held); next && next->due_us <= now_us;
         next = next_held(relay->held)) {
        HeldPacket packet = take_next_held(&relay->held);
        Counters *counters = &relay->counters[packet.direction];
        if (send_copy(relay, packet)) {
            counters->packets_forwarded++;
            counters->bytes_forwarded += packet.bytes.size();
        } else {
            counters->send_failures++;
        }
    }
}

// Until the next copy is due or the deadline, whichever is first, rounded
// up so that no copy goes early.
static int wait_ms(const Relay &relay, int64_t now_us, int64_t deadline_us)
{
    int64_t until_us = deadline_us;
    if (const HeldPacket *next = next_held(relay.held))
        until_us = std::min(until_us, next->due_us);
    return int((std::max<int64_t>(until_us - now_us, 0) + 999) / 1000);
}

void service_relay(Relay *relay, int64_t max_us)
{
    int64_t deadline_us = relay_time_us(*relay) + std::max<int64_t>(max_us, 0);
    // Each turn either waits until a copy is due or the deadline, or reads
    // what woke it: ends by the deadline.
    for (;;) {
        deliver_due(relay);
        int64_t now_us = relay_time_us(*relay);
        // Only the clients known before the wait: one that the front
        // brings in has nothing to read yet.
        int polled_clients = relay->client_count;
        pollfd fds[1 + MAX_CLIENTS];
        fds[0] = pollfd{relay->front, POLLIN, 0};
        for (int i = 0; i < polled_clients; i++)
            fds[1 + i] = pollfd{relay->clients[i].upstream, POLLIN, 0};
        int ready = poll(fds, nfds_t(1 + polled_clients), wait_ms(*relay, now_us, deadline_us));
        if (ready > 0) {
            if (fds[0].revents)
                read_front(relay);
            for (int i = 0; i < polled_clients; i++)
                if (fds[1 + i].revents)
                    read_upstream(relay, i);
        }
        if (relay_time_us(*relay) >= deadline_us)
            break;
    }
    deliver_due(relay);
}

void print_relay_counters(FILE *out, const Relay &relay)
{
    for (int direction = 0; direction < DIRECTIONS; direction++)
        print_counters(out, DIRECTION_NAMES[direction], relay.counters[direction]);
    fprintf(out, "dropped_by_client_limit %llu\n",
            (unsigned long long)relay.dropped_by_client_limit);
}

void close_relay(Relay *relay)
{
    if (relay->front >= 0)
        close(relay->front);
    for (int i = 0; i < relay->client_count; i++)
        close(relay->clients[i].upstream);
    *relay = Relay{};
    relay->front = -1;
}
