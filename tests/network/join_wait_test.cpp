// A join that nobody answers ends at its deadline, not a wait of the
// library's later: every wait the joining machine asks of the library
// (enet_host_service, wrapped at link time) ends by then; and so does each
// wait for answers of a machine looking for games (poll, wrapped too).
// What is checked is what the game asks for, not how quickly the machine
// ran: the network's clock is the session's (tools/session), which moves
// on only by the waits asked, each as if nobody answered before its end.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "network/discovery.h"
#include "network/link.h"
#include "session_clock.h"

namespace {

struct Wait {
    double at;               // link_seconds() when it was asked
    enet_uint32 timeout_ms;
};

// Each call takes a little time besides the wait it asks.
constexpr int64_t CALL_US = 100;

// The waits asked while a test looks; none otherwise.
std::vector<Wait> *waits_seen = nullptr;

}  // namespace

extern "C" int __real_enet_host_service(ENetHost *host, ENetEvent *event, enet_uint32 timeout);

extern "C" int __wrap_enet_host_service(ENetHost *host, ENetEvent *event, enet_uint32 timeout)
{
    if (waits_seen)
        waits_seen->push_back(Wait{link_seconds(), timeout});
    set_session_us(session_us() + (int64_t)timeout * 1000 + CALL_US);
    return __real_enet_host_service(host, event, 0);
}

extern "C" int __real_poll(pollfd *fds, nfds_t count, int timeout_ms);

extern "C" int __wrap_poll(pollfd *fds, nfds_t count, int timeout_ms)
{
    if (waits_seen)
        waits_seen->push_back(Wait{link_seconds(), (enet_uint32)timeout_ms});
    set_session_us(session_us() + std::max(timeout_ms, 0) * (int64_t)1000 + CALL_US);
    return __real_poll(fds, count, 0);
}

namespace {

// Every wait ends by the deadline.
void expect_none_past(const std::vector<Wait> &waits, double deadline)
{
    ASSERT_FALSE(waits.empty());
    for (const Wait &wait : waits)
        ASSERT_LE(wait.at + wait.timeout_ms / 1000.0, deadline)
            << "a wait of " << wait.timeout_ms << " ms asked "
            << (deadline - wait.at) * 1000 << " ms before the deadline";
}

// A UDP port on loopback that takes datagrams and never answers, with its
// address; the socket is the caller's to close.
int silent_port(ENetAddress *address)
{
    int silent = socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_GE(silent, 0);
    sockaddr_in place = {};
    place.sin_family = AF_INET;
    place.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(silent, (const sockaddr *)&place, sizeof place), 0);
    socklen_t size = sizeof place;
    EXPECT_EQ(getsockname(silent, (sockaddr *)&place, &size), 0);
    enet_address_set_host_ip(address, "127.0.0.1");
    address->port = ntohs(place.sin_port);
    return silent;
}

TEST(JoinWait, NoWaitPassesTheDeadlineOfAJoinNobodyAnswers)
{
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress address;
    int silent = silent_port(&address);

    std::vector<Wait> waits;
    waits_seen = &waits;
    Link link = {};
    int their_version = 0;
    JoinOutcome outcome = join_host(&link, &address, &their_version);
    waits_seen = nullptr;
    close_link(&link);
    close(silent);
    enet_deinitialize();

    EXPECT_EQ(outcome, JOIN_NO_ANSWER);
    ASSERT_FALSE(waits.empty());
    // The deadline was set before the first wait was asked.
    expect_none_past(waits, waits.front().at + JOIN_SECONDS);
}

TEST(JoinWait, NoWaitPassesTheEndOfALookForGames)
{
    ENetAddress address;
    int silent = silent_port(&address);
    std::vector<Wait> waits;
    std::vector<FoundHost> found;
    std::string why;
    const double seconds = 0.5;
    waits_seen = &waits;
    bool asked = find_hosts(address.port, seconds, ON_THIS_MACHINE, &found, &why);
    waits_seen = nullptr;
    close(silent);

    EXPECT_TRUE(asked) << why;
    EXPECT_TRUE(found.empty());
    expect_none_past(waits, waits.front().at + seconds);
}

}  // namespace
