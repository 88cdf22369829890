#include "network/door.h"

#include <sys/socket.h>

#include <enet/protocol.h>

// How many times more the library is served while datagrams wait: it reads
// up to 256 a time, so a pass reads a flood far faster than it can come.
constexpr int SERVICES_MORE = 16;

// ENet's callback is handed the host alone; the door it judges for is the
// one being served, set here only while service_through_door runs.
static thread_local Door *door_in_service;

static bool same_machine(const ENetAddress *a, const ENetAddress *b)
{
    return a->host == b->host && a->port == b->port;
}

// The library's request to connect: the command of a peer not yet known.
static bool knocks_to_join(const uint8_t *data, size_t size)
{
    if (size < 2 + sizeof(ENetProtocolCommandHeader))
        return false;
    unsigned peer_id = (unsigned)data[0] << 8 | data[1];
    if ((peer_id & ~(unsigned)(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) !=
        ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return false;
    size_t header = peer_id & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2;
    return size > header &&
           (data[header] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

// A few answers a second; a flood of knocks gets no more.
static bool may_answer(Door *door, double now)
{
    if (now - door->last_answer >= 1.0) {
        door->last_answer = now;
        door->answers_in_second = 0;
    }
    return door->answers_in_second++ < ANSWERS_A_SECOND;
}

// Before there is a player, the first to knock becomes it: knocks go in,
// and what the machine that knocked last sends while the library shakes
// hands with it. The rest is no one's.
static Verdict judge_before_a_player(Door *door, const ENetAddress *from, const uint8_t *data,
                                     size_t size)
{
    if (knocks_to_join(data, size)) {
        door->candidate = *from;
        door->candidate_known = true;
        return LET_IN;
    }
    if (door->candidate_known && same_machine(from, &door->candidate))
        return LET_IN;
    return DROP;
}

static Verdict judge_plain(Door *door, const uint8_t *data, size_t size, double now)
{
    Message message;
    ReadResult read = read_message(data, size, 0, &message);
    if (read != READ_OK)
        return DROP;
    if (door->hosting && message.kind == MESSAGE_LOOKING && may_answer(door, now))
        return ANSWER_HOSTING;
    if (!door->hosting && message.kind == MESSAGE_FULL)
        return HEARD_FULL;
    if (!door->hosting && message.kind == MESSAGE_OVER)
        return HEARD_OVER;
    return DROP;
}

Verdict judge_datagram(Door *door, const ENetAddress *from, const uint8_t *data, size_t size,
                       double now)
{
    Verdict verdict = DROP;
    if (size > DATAGRAM_MAX)
        verdict = DROP;
    else if (is_plain_datagram(data, size))
        verdict = judge_plain(door, data, size, now);
    else if (door->player_known && same_machine(from, &door->player))
        verdict = LET_IN;
    else if (door->hosting && door->open)
        verdict = judge_before_a_player(door, from, data, size);
    else if (door->hosting && !door->player_heard && knocks_to_join(data, size)) {
        // The player joined but never played: it gave up waiting for the
        // answer, perhaps, and knocks again from a port of its own, or
        // another tries. The place goes to the one that knocks.
        door->candidate = *from;
        door->candidate_known = true;
        verdict = TAKE_PLACE;
    }
    else if (door->hosting && knocks_to_join(data, size))
        verdict = !may_answer(door, now) ? DROP : door->over ? ANSWER_OVER : ANSWER_FULL;
    if (verdict == DROP)
        door->dropped++;
    return verdict;
}

static void answer(ENetHost *host, const ENetAddress *to, const uint8_t *data, size_t size)
{
    ENetBuffer buffer;
    buffer.data = (void *)data;
    buffer.dataLength = size;
    enet_socket_send(host->socket, to, &buffer, 1);
}

static int ENET_CALLBACK judge(ENetHost *host, ENetEvent *)
{
    Door *door = door_in_service;
    if (!door)
        return 0;
    uint8_t reply[MESSAGE_MAX];
    switch (judge_datagram(door, &host->receivedAddress, host->receivedData,
                           host->receivedDataLength, link_seconds())) {
    case LET_IN:
        return 0;
    case TAKE_PLACE:
        for (size_t i = 0; i < host->peerCount; i++)
            enet_peer_reset(&host->peers[i]);
        door->player_known = false;
        door->open = true;
        return 0;
    case ANSWER_HOSTING: {
        HostingMessage hosting = {door->port, door->open};
        answer(host, &host->receivedAddress, reply, write_hosting(&hosting, reply));
        return 1;
    }
    case ANSWER_FULL:
        answer(host, &host->receivedAddress, reply, write_full(reply));
        return 1;
    case ANSWER_OVER:
        answer(host, &host->receivedAddress, reply, write_over(reply));
        return 1;
    case HEARD_FULL:
        door->told_full = true;
        return 1;
    case HEARD_OVER:
        door->told_over = true;
        return 1;
    case DROP:
        return 1;
    }
    return 1;
}

void hang_door(ENetHost *host)
{
    host->intercept = judge;
}

// An empty datagram reads to the library as no datagram at all: it stops
// reading there, without a word to the door (and cannot be counted), and
// returns. So while datagrams wait, the library is served again, or a
// flood of empty ones would keep it from reading anything else. One empty
// datagram at the head of the queue is taken off here, and counted.
static bool datagrams_wait(ENetHost *host, Door *door)
{
    uint8_t byte;
    ssize_t head = recv(host->socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (head == 0) {
        recv(host->socket, &byte, 1, MSG_DONTWAIT);
        door->dropped++;
    }
    return head >= 0;
}

int service_through_door(ENetHost *host, Door *door, ENetEvent *event, enet_uint32 timeout_ms)
{
    door_in_service = door;
    int result = enet_host_service(host, event, timeout_ms);
    for (int i = 0; result == 0 && i < SERVICES_MORE && datagrams_wait(host, door); i++)
        result = enet_host_service(host, event, 0);
    door_in_service = nullptr;
    return result;
}
