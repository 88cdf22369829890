// The door of the game's port, datagram by datagram: what it lets the
// library read, whom it answers, and what it drops and counts.

#include <arpa/inet.h>

#include <string>
#include <vector>

#include <enet/protocol.h>
#include <gtest/gtest.h>

#include "network/door.h"

namespace {

typedef std::vector<uint8_t> Bytes;

ENetAddress machine(const char *ip, int port)
{
    ENetAddress address;
    enet_address_set_host_ip(&address, ip);
    address.port = (enet_uint16)port;
    return address;
}

// The library's request to connect, as a machine that is no peer yet sends
// it: the peer number no peer has, then the connect command.
Bytes knock()
{
    Bytes data = {0x0f, 0xff,
                  (uint8_t)(ENET_PROTOCOL_COMMAND_CONNECT | (int)ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE),
                  0xff, 0, 1};
    data.resize(48, 0);
    return data;
}

// A datagram of the library's between two peers of a connection.
Bytes connected_traffic()
{
    Bytes data = {0x00, 0x00, ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE, 0, 0, 1};
    data.resize(40, 7);
    return data;
}

Bytes plain(size_t (*write)(uint8_t *))
{
    Bytes data(MESSAGE_MAX);
    data.resize(write(data.data()));
    return data;
}

Verdict judge(Door *door, const ENetAddress &from, const Bytes &data, double now = 100.0)
{
    return judge_datagram(door, &from, data.data(), data.size(), now);
}

const ENetAddress PLAYER = machine("127.0.0.1", 40000);
const ENetAddress STRANGER = machine("127.0.0.2", 40001);

Door hosting_with_player()
{
    Door door = {};
    door.hosting = true;
    door.player_known = true;
    door.player = PLAYER;
    door.player_heard = true;
    return door;
}

// Its first knock's answer lost, a machine knocks again from a port of its
// own: the door follows the last to knock, and the library's handshake
// with the first gives way to it.
TEST(Door, BeforeAPlayerKnocksAndTheHandshakeOfTheLastToKnockAreLetIn)
{
    Door door = {};
    door.hosting = true;
    door.open = true;
    const ENetAddress again = machine("127.0.0.2", 40002);
    EXPECT_EQ(judge(&door, STRANGER, connected_traffic()), DROP) << "before any knock";
    EXPECT_EQ(judge(&door, STRANGER, knock()), LET_IN);
    EXPECT_EQ(judge(&door, STRANGER, connected_traffic()), LET_IN) << "the handshake goes on";
    EXPECT_EQ(judge(&door, again, connected_traffic()), DROP) << "from a port that never knocked";
    EXPECT_EQ(judge(&door, STRANGER, knock()), LET_IN) << "the library's own knock again";
    EXPECT_EQ(judge(&door, again, knock()), TAKE_PLACE);
    EXPECT_EQ(judge(&door, again, connected_traffic()), LET_IN) << "the last knock's handshake";
    EXPECT_EQ(judge(&door, STRANGER, connected_traffic()), DROP) << "the first knock's, given up";
    EXPECT_EQ(door.dropped, 3);
}

TEST(Door, ThePlayersTrafficGoesInAndAStrangersIsDroppedAndCounted)
{
    Door door = hosting_with_player();
    EXPECT_EQ(judge(&door, PLAYER, connected_traffic()), LET_IN);
    EXPECT_EQ(judge(&door, STRANGER, connected_traffic()), DROP);
    // The same machine from another port is another program.
    EXPECT_EQ(judge(&door, machine("127.0.0.1", 40002), connected_traffic()), DROP);
    EXPECT_EQ(door.dropped, 2);
}

// The longest datagram the library sends (its MTU, DATAGRAM_MAX) goes in;
// a byte more is dropped, even from the player.
TEST(Door, TheLibrarysLongestDatagramGoesInAndALongerOneIsDroppedEvenFromThePlayer)
{
    struct Case {
        size_t size;
        Verdict verdict;
    };
    for (Case c : {Case{1200, LET_IN}, Case{1201, DROP}}) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes");
        Door door = hosting_with_player();
        Bytes data = connected_traffic();
        data.resize(c.size, 7);
        EXPECT_EQ(judge(&door, PLAYER, data), c.verdict);
        EXPECT_EQ(door.dropped, c.verdict == DROP ? 1 : 0);
    }
}

TEST(Door, APlayerThatNeverPlayedLosesItsPlaceToTheNextKnockAlone)
{
    Door door = hosting_with_player();
    door.player_heard = false;
    EXPECT_EQ(judge(&door, STRANGER, connected_traffic()), DROP);
    EXPECT_EQ(judge(&door, STRANGER, knock()), TAKE_PLACE);
    door.player_heard = true;
    EXPECT_NE(judge(&door, STRANGER, knock()), TAKE_PLACE) << "the player plays: the game is full";
}

TEST(Door, LatecomersAreToldTheGameIsFullAFewTimesASecondAtMost)
{
    Door door = hosting_with_player();
    int full = 0, dropped = 0;
    for (int i = 0; i < 100; i++) {
        Verdict verdict = judge(&door, STRANGER, knock(), 100.0 + i * 0.001);
        full += verdict == ANSWER_FULL;
        dropped += verdict == DROP;
    }
    EXPECT_EQ(full, ANSWERS_A_SECOND);
    EXPECT_EQ(dropped, 100 - ANSWERS_A_SECOND);
    EXPECT_EQ(judge(&door, STRANGER, knock(), 101.5), ANSWER_FULL) << "a second later, again";
}

TEST(Door, MachinesLookingForGamesAreAnsweredByAHostOnly)
{
    Door host = hosting_with_player();
    EXPECT_EQ(judge(&host, STRANGER, plain(write_looking)), ANSWER_HOSTING);
    Door joiner = {};
    joiner.player_known = true;
    joiner.player = PLAYER;
    EXPECT_EQ(judge(&joiner, STRANGER, plain(write_looking)), DROP);
}

TEST(Door, AJoinerHearsThatTheGameIsFull)
{
    Door joiner = {};
    joiner.player_known = true;
    joiner.player = PLAYER;
    EXPECT_EQ(judge(&joiner, PLAYER, plain(write_full)), HEARD_FULL);
}

TEST(Door, PlainDatagramsThatAreNotTheGamesAreDropped)
{
    Door door = hosting_with_player();
    Bytes looking = plain(write_looking);
    Bytes cut(looking.begin(), looking.end() - 1);
    Bytes other_version = looking;
    other_version[5] = PROTOCOL_VERSION + 1;
    Bytes mark_only = {'D', 'R', 'M', 'K'};
    for (const Bytes &data : {cut, other_version, mark_only})
        EXPECT_EQ(judge(&door, STRANGER, data), DROP);
    EXPECT_EQ(door.dropped, 3);
}

}  // namespace
