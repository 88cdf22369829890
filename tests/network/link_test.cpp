// The link between two machines on loopback, in one process and without
// windows: a host and a joiner play on the real clock and agree; a third
// machine is told the game is full; another version is refused; garbage
// from the player is dropped and counted; a player who quits is gone.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "network/discovery.h"
#include "network/link.h"

namespace {

// One machine: its link, its match with the computer at its side.
struct Machine {
    Link link = {};
    Match match;
};

void seat(Machine *m, Side own, unsigned seed)
{
    Seat remote = remote_seat();
    Seat computer = computer_seat(LEVEL_NORMAL, seed);
    if (own == RIGHT_SIDE)
        start_match(&m->match, computer, remote);
    else
        start_match(&m->match, remote, computer);
}

ENetAddress loopback(int port)
{
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = (enet_uint16)port;
    return address;
}

void pass(Machine *m)
{
    KeyInput none = {};
    double now = link_seconds();
    serve_link(&m->link, &m->match, now);
    if (link_lets_play(&m->link))
        run_match(&m->match, &none, now);
    send_link(&m->link, &m->match);
}

// Passes of both, about sixty a second, until done or the seconds are up.
template <typename Done>
void play(Machine *a, Machine *b, double seconds, Done done)
{
    double until = link_seconds() + seconds;
    while (link_seconds() < until && !done()) {
        pass(a);
        pass(b);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

class LinkTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(enet_initialize(), 0); }

    void SetUp() override
    {
        seat(&host, RIGHT_SIDE, 1);
        seat(&joiner, LEFT_SIDE, 2);
        std::string why;
        ASSERT_TRUE(open_host(&host.link, 0, &why)) << why;
        port = host.link.door.port;
        // The host answers while the joiner waits for it: its own thread.
        std::thread answering([&] { play(&host, &host, 2.0, [&] { return host.link.peer; }); });
        int their_version = 0;
        ENetAddress address = loopback(port);
        joined = join_host(&joiner.link, &address, &their_version);
        answering.join();
    }

    void TearDown() override
    {
        close_link(&joiner.link);
        close_link(&host.link);
        release_match(&host.match);
        release_match(&joiner.match);
    }

    Machine host, joiner;
    int port = 0;
    JoinOutcome joined = JOIN_FAILED;
};

TEST_F(LinkTest, TwoMachinesPlayTheSameGame)
{
    ASSERT_EQ(joined, JOIN_PLAYING);
    play(&host, &joiner, 20.0, [&] {
        return host.link.checked_through >= 40 && joiner.link.checked_through >= 40;
    });
    EXPECT_EQ(host.link.state, LINK_PLAYING);
    EXPECT_EQ(joiner.link.state, LINK_PLAYING);
    ASSERT_GE(host.link.checked_through, 40) << "the host checked too few steps";
    ASSERT_GE(joiner.link.checked_through, 40);
    for (long step = 0; step <= 40; step++)
        ASSERT_EQ(host.link.log[step - host.link.log_first].checksum,
                  joiner.link.log[step - joiner.link.log_first].checksum) << "step " << step;
    EXPECT_GT(host.match.game.players[RIGHT_SIDE].score, 0);
    EXPECT_GT(host.match.game.players[LEFT_SIDE].score, 0) << "the joiner's moves never came";
}

// A third machine that knocks: while the two play, the game is full; once
// one of them left, it is over, and no one can join it.
JoinOutcome third_knocks(Machine *host, Machine *joiner, int port)
{
    Machine third;
    seat(&third, LEFT_SIDE, 3);
    int their_version = 0;
    ENetAddress address = loopback(port);
    JoinOutcome outcome = JOIN_FAILED;
    std::thread knocking([&] { outcome = join_host(&third.link, &address, &their_version); });
    play(host, joiner, 2.0, [&] { return false; });
    knocking.join();
    close_link(&third.link);
    release_match(&third.match);
    return outcome;
}

TEST_F(LinkTest, AThirdMachineIsToldTheGameIsFullWhileTheTwoPlayAndOverOnceOneLeft)
{
    ASSERT_EQ(joined, JOIN_PLAYING);
    play(&host, &joiner, 5.0, [&] { return host.link.heard; });
    EXPECT_EQ(third_knocks(&host, &joiner, port), JOIN_FULL);
    EXPECT_EQ(host.link.state, LINK_PLAYING);

    testing::internal::CaptureStderr();
    close_link(&joiner.link);
    play(&host, &host, 5.0, [&] { return host.link.state == LINK_LEFT; });
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(host.link.state, LINK_LEFT);
    EXPECT_EQ(third_knocks(&host, &host, port), JOIN_OVER);
}

// The machine that joined never plays (it gave up waiting for the answer,
// say, and its player tries again): the next to knock takes its place and
// plays, rather than being told the game is full.
TEST_F(LinkTest, AJoinerThatNeverPlayedGivesItsPlaceToTheNextToKnock)
{
    ASSERT_EQ(joined, JOIN_PLAYING);
    ASSERT_FALSE(host.link.heard);
    Machine next;
    seat(&next, LEFT_SIDE, 3);
    int their_version = 0;
    ENetAddress address = loopback(port);
    JoinOutcome outcome = JOIN_FAILED;
    std::thread knocking([&] { outcome = join_host(&next.link, &address, &their_version); });
    play(&host, &host, 2.0, [&] { return false; });
    knocking.join();
    ASSERT_EQ(outcome, JOIN_PLAYING);
    play(&host, &next, 10.0, [&] { return host.link.checked_through >= 10; });
    EXPECT_EQ(host.link.state, LINK_PLAYING);
    EXPECT_GE(host.link.checked_through, 10) << "the host and the next machine did not play";
    EXPECT_EQ(next.link.state, LINK_PLAYING);
    close_link(&next.link);
    release_match(&next.match);
}

// The joiner opens its window after the join, and says nothing until it
// has: the host does not take that for a machine gone quiet.
TEST_F(LinkTest, TheHostSaysNothingOfWaitingWhileTheJoinerOpensItsWindow)
{
    ASSERT_EQ(joined, JOIN_PLAYING);
    play(&host, &host, 1.5, [] { return false; });
    EXPECT_FALSE(host.link.waiting_said);
    EXPECT_TRUE(link_notice(&host.link).empty());
    play(&host, &joiner, 5.0, [&] { return host.link.checked_through >= 10; });
    EXPECT_FALSE(host.link.waiting_said);
    EXPECT_TRUE(link_notice(&host.link).empty());
}

TEST_F(LinkTest, APlayerWhoQuitsIsGone)
{
    ASSERT_EQ(joined, JOIN_PLAYING);
    play(&host, &joiner, 5.0, [&] { return host.link.heard; });
    testing::internal::CaptureStderr();
    close_link(&joiner.link);
    play(&host, &host, 5.0, [&] { return host.link.state == LINK_LEFT; });
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.link.state, LINK_LEFT);
    EXPECT_FALSE(link_lets_play(&host.link));
    EXPECT_NE(said.find("the other player left"), std::string::npos) << said;
}

TEST_F(LinkTest, GarbageFromThePlayerIsDroppedAndCountedAndTheGamePlaysOnUntilItGoesQuiet)
{
    ASSERT_EQ(joined, JOIN_PLAYING);
    play(&host, &joiner, 5.0, [&] { return host.link.heard; });
    uint8_t data[MESSAGE_MAX];
    StepsMessage steps = {};
    size_t whole = write_steps(&steps, data);
    std::vector<uint8_t> oversized(600, 0x41);
    for (int i = 0; i < 20; i++) {
        enet_peer_send(joiner.link.peer, 0, enet_packet_create(data, whole - 3, 0));
        enet_peer_send(joiner.link.peer, 0, enet_packet_create(oversized.data(), oversized.size(), 0));
    }
    enet_host_flush(joiner.link.host);
    long checked = host.link.checked_through;
    play(&host, &joiner, 10.0, [&] {
        return host.link.messages_dropped >= 40 && host.link.checked_through > checked + 10;
    });
    EXPECT_EQ(host.link.messages_dropped, 40);
    EXPECT_EQ(host.link.state, LINK_PLAYING);
    EXPECT_GT(host.link.checked_through, checked + 10) << "the game stopped";

    // Then the player goes quiet, its machine serving nothing: after ten
    // seconds of silence the other player left, as for any player.
    testing::internal::CaptureStderr();
    play(&host, &host, GONE_SECONDS + 3, [&] { return host.link.state == LINK_LEFT; });
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.link.state, LINK_LEFT);
    EXPECT_NE(said.find("the other player left"), std::string::npos) << said;
}

TEST_F(LinkTest, AMachineLookingForGamesFindsTheHost)
{
    std::vector<FoundHost> found;
    std::string why;
    std::thread answering([&] { play(&host, &host, 1.5, [] { return false; }); });
    // This machine alone: a test asks no network but loopback.
    ASSERT_TRUE(find_hosts(port, 1.0, ON_THIS_MACHINE, &found, &why)) << why;
    answering.join();
    ASSERT_FALSE(found.empty());
    bool here = false;
    for (const FoundHost &one : found)
        here |= one.address == "127.0.0.1" && one.port == port;
    EXPECT_TRUE(here);
}

// Another version of the game knocks: the host says goodbye with its own
// version, and waits on for its player.
TEST(LinkVersions, AnotherVersionIsRefusedWithTheHostsVersion)
{
    ASSERT_EQ(enet_initialize(), 0);
    Machine host;
    seat(&host, RIGHT_SIDE, 1);
    std::string why;
    ASSERT_TRUE(open_host(&host.link, 0, &why)) << why;
    ENetHost *other = enet_host_create(NULL, 1, 2, 0, 0);
    ASSERT_NE(other, nullptr);
    ENetAddress address = loopback(host.link.door.port);
    enet_host_connect(other, &address, 2, PROTOCOL_VERSION + 1);
    enet_uint32 farewell = 0;
    testing::internal::CaptureStderr();
    double until = link_seconds() + 5;
    while (link_seconds() < until && !farewell) {
        pass(&host);
        ENetEvent event;
        if (enet_host_service(other, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT)
            farewell = event.data;
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(farewell & 0xff, (enet_uint32)FAREWELL_VERSION);
    EXPECT_EQ(farewell >> 8, (enet_uint32)PROTOCOL_VERSION);
    EXPECT_EQ(host.link.state, LINK_HOSTING);
    EXPECT_NE(said.find("another version"), std::string::npos) << said;
    enet_host_destroy(other);
    close_link(&host.link);
    release_match(&host.match);
}

// A host of another version lets the joiner's connection be made, then says
// goodbye with its version: the joiner is told so, not that it joined.
TEST(LinkVersions, AJoinerIsToldTheHostIsAnotherVersion)
{
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress any = {ENET_HOST_ANY, 0};
    ENetHost *other = enet_host_create(&any, 1, 2, 0, 0);
    ASSERT_NE(other, nullptr);
    ENetAddress bound;
    ASSERT_EQ(enet_socket_get_address(other->socket, &bound), 0);
    std::thread hosting([&] {
        double until = link_seconds() + 3;
        ENetEvent event;
        while (link_seconds() < until)
            if (enet_host_service(other, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) {
                enet_peer_disconnect_now(event.peer, FAREWELL_VERSION | (PROTOCOL_VERSION + 1) << 8);
                break;
            }
    });
    Link link = {};
    int their_version = 0;
    ENetAddress address = loopback(bound.port);
    JoinOutcome outcome = join_host(&link, &address, &their_version);
    hosting.join();
    EXPECT_EQ(outcome, JOIN_OTHER_VERSION);
    EXPECT_EQ(their_version, PROTOCOL_VERSION + 1);
    close_link(&link);
    enet_host_destroy(other);
}

}  // namespace
