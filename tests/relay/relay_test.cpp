// The relay over real sockets on this machine, serviced in the test's own
// thread: the test's sockets play the clients and the target. Every wait has
// a deadline only so that a broken relay fails rather than hangs; nothing
// here judges how fast anything went, and the one delay checked is a lower
// bound, which no load can break.
#include <chrono>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "relay.h"
#include "udp.h"
#include "wait.h"

namespace {

constexpr double DEADLINE_SECONDS = 60;
constexpr int64_t MS = 1000;

// "127.0.0.1:0" or "[::1]:0": any free port on that host.
std::string any_port(const std::string &host)
{
    return host.find(':') == std::string::npos ? host + ":0" : "[" + host + "]:0";
}

// A relay from host to a target of the test's on host, both on free ports.
struct Bench {
    UdpEnd target;
    Relay relay;
    bool open;
};

// host is "127.0.0.1" or "::1"; false, with the reason, when the socket
// cannot be had (no IPv6 on this machine).
bool open_bench(Bench *bench, const std::string &host, RelaySettings settings,
                std::string *error)
{
    std::string any = any_port(host);
    bench->open = false;
    bench->target = open_udp_end(any);
    if (bench->target.fd < 0) {
        *error = "no UDP socket on " + any;
        return false;
    }
    std::string parse_error;
    parse_address(any, &settings.listen, &parse_error);
    settings.target = bench->target.address;
    bench->open = open_relay(&bench->relay, settings, error);
    return bench->open;
}

void close_bench(Bench *bench)
{
    if (bench->open)
        close_relay(&bench->relay);
    close_udp_end(&bench->target);
}

// Services the relay in short turns until done holds.
Waited relay_until(Relay *relay, const std::function<bool()> &done, const std::string &what)
{
    return wait_until(
        [&] {
            service_relay(relay, 5 * MS);
            return done();
        },
        what, DEADLINE_SECONDS, 0);
}

// Takes every datagram waiting at end into received, with their senders.
void take_all(const UdpEnd &end, std::vector<std::string> *received,
              std::vector<Address> *senders = nullptr)
{
    std::string bytes;
    Address from{};
    for (int i = 0; i < 1000 && receive_datagram(end, &bytes, &from); i++) {
        received->push_back(bytes);
        if (senders)
            senders->push_back(from);
    }
}

// Bytes that differ from datagram to datagram and from place to place.
std::string contents(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++)
        bytes[i] = char((i * 31 + size_t(seed) * 7 + (i >> 8)) & 0xff);
    return bytes;
}

RelaySettings unimpaired()
{
    RelaySettings settings{};
    settings.impairment.seed = 1;
    return settings;
}

// Sends each datagram from one end and waits until all have come out at
// the other; true when they came, in order, unchanged.
::testing::AssertionResult carried(Relay *relay, const UdpEnd &from, const Address &to,
                                   const UdpEnd &at, const std::vector<std::string> &datagrams,
                                   std::vector<Address> *senders)
{
    for (const std::string &datagram : datagrams)
        if (!send_datagram(from, to, datagram))
            return testing::AssertionFailure() << "could not send " << datagram.size() << " bytes";
    std::vector<std::string> received;
    Waited arrived = relay_until(
        relay,
        [&] {
            take_all(at, &received, senders);
            return received.size() >= datagrams.size();
        },
        "every datagram through the relay");
    if (!arrived)
        return testing::AssertionFailure() << arrived.failure;
    if (received != datagrams)
        return testing::AssertionFailure() << "they came changed or out of order";
    return testing::AssertionSuccess();
}

struct Host {
    const char *name;
    const char *address;
};

class RelayHosts : public testing::TestWithParam<Host> {};

TEST_P(RelayHosts, CarriesDatagramsBothWaysUnchangedAndInOrder)
{
    Bench bench{};
    std::string error;
    if (!open_bench(&bench, GetParam().address, unimpaired(), &error)) {
        close_bench(&bench);
        GTEST_SKIP() << error;
    }
    UdpEnd client = open_udp_end(any_port(GetParam().address));
    ASSERT_GE(client.fd, 0);

    // From an empty datagram to the largest IPv4 takes, one there and one
    // back at a time, since a burst of the large ones could pass what a
    // socket holds; then a burst of small ones each way, for the order.
    std::vector<Address> sources;
    const size_t SIZES[] = {0, 1, 2, 100, 1200, 9000, 65000, 65507};
    for (size_t size : SIZES) {
        ASSERT_TRUE(carried(&bench.relay, client, bench.relay.front_address, bench.target,
                            {contents(size, 1)}, &sources));
        ASSERT_TRUE(carried(&bench.relay, bench.target, sources.back(), client,
                            {contents(size, 2)}, nullptr));
    }
    std::vector<std::string> burst;
    for (int i = 0; i < 40; i++)
        burst.push_back(std::to_string(i) + contents(size_t(i) * 7, i));
    ASSERT_TRUE(carried(&bench.relay, client, bench.relay.front_address, bench.target, burst,
                        &sources));
    ASSERT_TRUE(carried(&bench.relay, bench.target, sources.back(), client, burst, nullptr));

    // All from the client's one upstream port, which is not the front's.
    for (const Address &source : sources)
        EXPECT_TRUE(same_address(source, sources[0]));
    EXPECT_NE(address_port(sources[0]), address_port(bench.relay.front_address));
    for (const Counters &counters : bench.relay.counters) {
        EXPECT_EQ(counters.packets_in, std::size(SIZES) + burst.size());
        EXPECT_EQ(counters.packets_forwarded, counters.packets_in);
        EXPECT_EQ(counters.bytes_forwarded, counters.bytes_in);
        EXPECT_EQ(counters.send_failures, 0u);
    }
    close_udp_end(&client);
    close_bench(&bench);
}

INSTANTIATE_TEST_SUITE_P(Loopback, RelayHosts,
                         testing::Values(Host{"Ipv4", "127.0.0.1"}, Host{"Ipv6", "::1"}), CaseName());

TEST(Relay, GivesEachClientItsOwnSourceAndItsOwnAnswersAndServesNoMoreThanItsLimit)
{
    Bench bench{};
    std::string error;
    ASSERT_TRUE(open_bench(&bench, "127.0.0.1", unimpaired(), &error)) << error;
    UdpEnd clients[MAX_CLIENTS + 1];
    for (UdpEnd &client : clients) {
        client = open_udp_end("127.0.0.1:0");
        ASSERT_GE(client.fd, 0);
    }
    // One at a time, so that the clients take their places in this order.
    std::vector<Address> sources;
    for (int i = 0; i < MAX_CLIENTS; i++) {
        std::string greeting = "from client " + std::to_string(i);
        ASSERT_TRUE(send_datagram(clients[i], bench.relay.front_address, greeting));
        std::vector<std::string> at_target;
        Waited arrived = relay_until(
            &bench.relay,
            [&] {
                take_all(bench.target, &at_target, &sources);
                return !at_target.empty();
            },
            "client " + std::to_string(i) + "'s datagram at the target");
        ASSERT_TRUE(arrived) << arrived.failure;
        EXPECT_EQ(at_target, std::vector<std::string>{greeting});
    }
    std::set<int> ports;
    for (const Address &source : sources)
        ports.insert(address_port(source));
    ports.insert(address_port(bench.relay.front_address));
    EXPECT_EQ(ports.size(), size_t(MAX_CLIENTS + 1)) << "a source port used twice";

    // One past the limit: dropped and counted, never at the target.
    ASSERT_TRUE(send_datagram(clients[MAX_CLIENTS], bench.relay.front_address, "one too many"));
    Waited counted = relay_until(
        &bench.relay, [&] { return bench.relay.dropped_by_client_limit == 1; },
        "the datagram past the limit counted");
    ASSERT_TRUE(counted) << counted.failure;

    // The answers, in the opposite order, each to its own client.
    for (int i = MAX_CLIENTS - 1; i >= 0; i--)
        ASSERT_TRUE(send_datagram(bench.target, sources[i], "to client " + std::to_string(i)));
    std::vector<std::string> answers[MAX_CLIENTS];
    Waited answered = relay_until(
        &bench.relay,
        [&] {
            size_t count = 0;
            for (int i = 0; i < MAX_CLIENTS; i++) {
                take_all(clients[i], &answers[i]);
                count += answers[i].size();
            }
            return count >= MAX_CLIENTS;
        },
        "every client's answer");
    ASSERT_TRUE(answered) << answered.failure;
    for (int i = 0; i < MAX_CLIENTS; i++)
        EXPECT_EQ(answers[i], std::vector<std::string>{"to client " + std::to_string(i)});
    std::vector<std::string> at_target;
    take_all(bench.target, &at_target);
    EXPECT_TRUE(at_target.empty());
    EXPECT_EQ(bench.relay.counters[UPSTREAM].packets_in, uint64_t(MAX_CLIENTS));

    for (UdpEnd &client : clients)
        close_udp_end(&client);
    close_bench(&bench);
}

struct Refused {
    const char *name;
    const char *listen;
    const char *target;
    const char *named;   // the address the message must name
};

class RelayRefusals : public testing::TestWithParam<Refused> {};

TEST_P(RelayRefusals, NameTheAddressOffThisMachineAndOpenNothing)
{
    RelaySettings settings = unimpaired();
    std::string error;
    ASSERT_TRUE(parse_address(GetParam().listen, &settings.listen, &error)) << error;
    ASSERT_TRUE(parse_address(GetParam().target, &settings.target, &error)) << error;
    Relay relay;
    EXPECT_FALSE(open_relay(&relay, settings, &error));
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
    EXPECT_NE(error.find("loopback"), std::string::npos) << error;
    EXPECT_EQ(relay.front, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, RelayRefusals,
    testing::Values(Refused{"PrivateTarget", "127.0.0.1:0", "10.1.2.3:4000", "10.1.2.3:4000"},
                    Refused{"PublicTarget", "127.0.0.1:0", "8.8.8.8:53", "8.8.8.8:53"},
                    Refused{"HomeTarget", "127.0.0.1:0", "192.168.0.1:9", "192.168.0.1:9"},
                    Refused{"Ipv6Target", "127.0.0.1:0", "[2001:db8::1]:9", "[2001:db8::1]:9"},
                    Refused{"ListeningEverywhere", "0.0.0.0:0", "127.0.0.1:9", "0.0.0.0:0"},
                    Refused{"ListeningEverywhereIpv6", "[::]:0", "[::1]:9", "[::]:0"}),
    CaseName());

struct Overflow {
    const char *name;
    size_t max_packets;
    size_t max_bytes;
    double duplicate;
    size_t size;
    int sent;
    size_t held;   // copies held in the end
};

class RelayOverflow : public testing::TestWithParam<Overflow> {};

TEST_P(RelayOverflow, HoldsNoMoreThanItsBoundsAndCountsTheRest)
{
    const Overflow &overflow = GetParam();
    RelaySettings settings = unimpaired();
    settings.impairment.round_trip_us = 20 * 60 * 1000 * MS;   // nothing leaves during the test
    settings.impairment.duplicate = overflow.duplicate;
    settings.max_held_packets = overflow.max_packets;
    settings.max_held_bytes = overflow.max_bytes;
    Bench bench{};
    std::string error;
    ASSERT_TRUE(open_bench(&bench, "127.0.0.1", settings, &error)) << error;
    UdpEnd client = open_udp_end("127.0.0.1:0");
    ASSERT_GE(client.fd, 0);

    // One at a time, each taken in before the next, so that none is lost
    // in the socket on the way.
    for (int i = 0; i < overflow.sent; i++) {
        ASSERT_TRUE(send_datagram(client, bench.relay.front_address, std::string(overflow.size, 'x')));
        Waited taken = relay_until(
            &bench.relay, [&] { return bench.relay.counters[UPSTREAM].packets_in == uint64_t(i + 1); },
            "datagram " + std::to_string(i) + " taken in");
        ASSERT_TRUE(taken) << taken.failure;
        EXPECT_LE(bench.relay.held.heap.size(), overflow.max_packets);
        EXPECT_LE(bench.relay.held.bytes, overflow.max_bytes);
    }
    const Counters &counters = bench.relay.counters[UPSTREAM];
    uint64_t copies = overflow.sent * (overflow.duplicate == 1 ? 2 : 1);
    EXPECT_EQ(bench.relay.held.heap.size(), overflow.held);
    EXPECT_EQ(counters.dropped_by_overflow, copies - overflow.held);
    EXPECT_EQ(counters.packets_forwarded, 0u);
    close_udp_end(&client);
    close_bench(&bench);
}

INSTANTIATE_TEST_SUITE_P(Bounds, RelayOverflow,
                         testing::Values(Overflow{"ByCount", 5, 1 << 20, 0, 20, 12, 5},
                                         Overflow{"ByBytes", 100, 1000, 0, 300, 6, 3},
                                         Overflow{"ByCountWithDuplicates", 5, 1 << 20, 1, 20, 4, 5},
                                         Overflow{"LargeDatagrams", 1, 1 << 20, 0, 65000, 3, 1}),
                         CaseName());

TEST(Relay, DelaysEachWayByAtLeastHalfTheRoundTrip)
{
    RelaySettings settings = unimpaired();
    settings.impairment.round_trip_us = 300 * MS;
    Bench bench{};
    std::string error;
    ASSERT_TRUE(open_bench(&bench, "127.0.0.1", settings, &error)) << error;
    UdpEnd client = open_udp_end("127.0.0.1:0");
    ASSERT_GE(client.fd, 0);

    using Clock = std::chrono::steady_clock;
    Clock::time_point sent = Clock::now();
    ASSERT_TRUE(send_datagram(client, bench.relay.front_address, "there"));
    std::vector<std::string> at_target;
    std::vector<Address> sources;
    Waited arrived = relay_until(
        &bench.relay,
        [&] {
            take_all(bench.target, &at_target, &sources);
            return !at_target.empty();
        },
        "the datagram at the target");
    ASSERT_TRUE(arrived) << arrived.failure;
    EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(150));

    sent = Clock::now();
    ASSERT_TRUE(send_datagram(bench.target, sources[0], "back"));
    std::vector<std::string> at_client;
    arrived = relay_until(
        &bench.relay,
        [&] {
            take_all(client, &at_client);
            return !at_client.empty();
        },
        "the answer at the client");
    ASSERT_TRUE(arrived) << arrived.failure;
    EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(150));
    EXPECT_EQ(at_client, std::vector<std::string>{"back"});
    close_udp_end(&client);
    close_bench(&bench);
}

TEST(Relay, AnOutageOnDemandDropsBothWaysAndCountsThem)
{
    Bench bench{};
    std::string error;
    ASSERT_TRUE(open_bench(&bench, "127.0.0.1", unimpaired(), &error)) << error;
    UdpEnd client = open_udp_end("127.0.0.1:0");
    ASSERT_GE(client.fd, 0);

    // The client gets its upstream port before the outage.
    ASSERT_TRUE(send_datagram(client, bench.relay.front_address, "before"));
    std::vector<std::string> at_target;
    std::vector<Address> sources;
    Waited arrived = relay_until(
        &bench.relay,
        [&] {
            take_all(bench.target, &at_target, &sources);
            return !at_target.empty();
        },
        "the datagram before the outage");
    ASSERT_TRUE(arrived) << arrived.failure;

    // An hour: longer than any test can take, so nothing gets through.
    start_relay_outage(&bench.relay, 3600 * 1000 * MS);
    const int SENT = 5;
    for (int i = 0; i < SENT; i++) {
        ASSERT_TRUE(send_datagram(client, bench.relay.front_address, "up"));
        ASSERT_TRUE(send_datagram(bench.target, sources[0], "down"));
    }
    Waited dropped = relay_until(
        &bench.relay,
        [&] {
            return bench.relay.counters[UPSTREAM].dropped_by_outage == SENT &&
                   bench.relay.counters[DOWNSTREAM].dropped_by_outage == SENT;
        },
        "every datagram dropped by the outage");
    ASSERT_TRUE(dropped) << dropped.failure;
    std::vector<std::string> at_client;
    at_target.clear();
    take_all(client, &at_client);
    take_all(bench.target, &at_target);
    EXPECT_TRUE(at_client.empty());
    EXPECT_TRUE(at_target.empty());
    EXPECT_EQ(bench.relay.counters[UPSTREAM].packets_forwarded, 1u);
    EXPECT_EQ(bench.relay.counters[DOWNSTREAM].packets_forwarded, 0u);
    close_udp_end(&client);
    close_bench(&bench);
}

} // namespace
