// A join that nobody answers ends at its deadline, not a wait of the
// library's later: every wait the joining machine asks of the library
// (enet_host_service, wrapped at link time) ends by then. What is checked
// is what the game asks for, not how quickly the machine ran.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include "network/link.h"

namespace {

struct Wait {
    double at;               // link_seconds() when it was asked
    enet_uint32 timeout_ms;
};

// The waits asked while a test looks; none otherwise.
std::vector<Wait> *waits_seen = nullptr;

}  // namespace

extern "C" int __real_enet_host_service(ENetHost *host, ENetEvent *event, enet_uint32 timeout);

extern "C" int __wrap_enet_host_service(ENetHost *host, ENetEvent *event, enet_uint32 timeout)
{
    if (waits_seen)
        waits_seen->push_back(Wait{link_seconds(), timeout});
    return __real_enet_host_service(host, event, timeout);
}

namespace {

TEST(JoinWait, NoWaitPassesTheDeadlineOfAJoinNobodyAnswers)
{
    ASSERT_EQ(enet_initialize(), 0);
    // A port on loopback that takes datagrams and never answers.
    int silent = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in place = {};
    place.sin_family = AF_INET;
    place.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, (const sockaddr *)&place, sizeof place), 0);
    socklen_t size = sizeof place;
    ASSERT_EQ(getsockname(silent, (sockaddr *)&place, &size), 0);
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = ntohs(place.sin_port);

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
    double deadline = waits.front().at + JOIN_SECONDS;
    for (const Wait &wait : waits)
        ASSERT_LE(wait.at + wait.timeout_ms / 1000.0, deadline)
            << "a wait of " << wait.timeout_ms << " ms asked "
            << (deadline - wait.at) * 1000 << " ms before the deadline";
}

}  // namespace
