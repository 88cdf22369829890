// Setting up the link, joining and closing it (link.h).

#include <cstdio>

#include "network/door.h"
#include "network/link.h"

// What the library may hold for the one peer: the game's messages are
// under a hundred bytes, and a few seconds of them is all that can wait.
// Packets up to a kilobyte reach the game's reader, so that a longer one
// than the game's is counted as dropped, not lost unseen in the library.
constexpr size_t PACKET_MAX = 1024;
constexpr size_t WAITING_MAX = 16 * 1024;

// The first guess of the round trip, for the retries of the join: the
// library's default of half a second would leave a lost first knock no
// time for another within JOIN_SECONDS.
constexpr enet_uint32 JOIN_ROUND_TRIP_MS = 100;

// Retries of a reliable packet, each twice as long after the one before,
// before the library may give the link up: so many that its limit in
// time decides.
constexpr enet_uint32 LIBRARY_TIMEOUT_LIMIT = 1024;
constexpr enet_uint32 LIBRARY_TIMEOUT_MS = 10 * 60 * 1000;

bool start_network()
{
    if (enet_initialize() != 0)
        return false;
    atexit(enet_deinitialize);
    return true;
}

static void limit(ENetHost *host)
{
    // The library packs what it sends into datagrams of up to its MTU; the
    // door drops longer ones unread, so they must never be longer. Its
    // peers, made with the host, take the MTU when they are reset.
    host->mtu = DATAGRAM_MAX;
    for (size_t i = 0; i < host->peerCount; i++) {
        enet_peer_reset(&host->peers[i]);
        // The first guess of the round trip, which times the retries of
        // the join on both sides: see JOIN_ROUND_TRIP_MS.
        host->peers[i].roundTripTime = JOIN_ROUND_TRIP_MS;
    }
    host->maximumPacketSize = PACKET_MAX;
    host->maximumWaitingData = WAITING_MAX;
    host->duplicatePeers = 1;
    hang_door(host);
}

static void start_link(Link *link, bool hosting)
{
    *link = Link{};
    link->door.hosting = hosting;
    link->door.open = hosting;
    link->own = hosting ? RIGHT_SIDE : LEFT_SIDE;
    link->state = hosting ? LINK_HOSTING : LINK_PLAYING;
    link->acknowledged = -1;
    link->their_check_step = -1;
    link->checked_through = -1;
    link->sent_decided = -1;
    link->desync_step = -1;
}

bool open_host(Link *link, int port, std::string *why)
{
    start_link(link, true);
    ENetAddress address = {ENET_HOST_ANY, (enet_uint16)port};
    link->host = enet_host_create(&address, 1, CHANNELS, 0, 0);
    if (!link->host) {
        *why = "cannot listen on UDP port " + std::to_string(port) +
               " (another program may hold it; --port chooses another)";
        return false;
    }
    limit(link->host);
    // Port 0 takes any free port: the one taken is the one to join.
    ENetAddress bound;
    link->door.port = enet_socket_get_address(link->host->socket, &bound) == 0 ? bound.port : port;
    return true;
}

// The other machine is there: its timeouts are the game's own.
void meet(Link *link, ENetPeer *peer)
{
    link->peer = peer;
    link->door.player = peer->address;
    link->door.player_known = true;
    link->door.open = false;
    link->state = LINK_PLAYING;
    link->joined_at = link->last_heard = link->standing_since = link_seconds();
    // The game itself says when the other player is gone: after
    // GONE_SECONDS of silence (watch_the_silence). The library's own
    // timeout counts from its oldest unacknowledged reliable packet, its
    // pings among them, whose retries come ever further apart, twice as far
    // each time: after an outage of a few seconds one or two retries lost
    // put the next tens of seconds off, and it gave up links on which the
    // game's messages flowed (at 10 s, and one game in a thousand at 30 s).
    // So its limit is far beyond the game's own.
    enet_peer_timeout(peer, LIBRARY_TIMEOUT_LIMIT, LIBRARY_TIMEOUT_MS, LIBRARY_TIMEOUT_MS);
    // The library throws away unreliable packets as a link loses more; the
    // game's messages carry every unacknowledged command again, so each one
    // thrown away would only be another loss.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
}

// What the host's first word says of the join: the library's connection
// is made before the host has looked at the version the joiner sent, so
// only its first message, or its goodbye, tells.
static JoinOutcome first_word(const ENetEvent *event, int *their_version)
{
    if (event->type == ENET_EVENT_TYPE_DISCONNECT) {
        if ((event->data & 0xff) != FAREWELL_VERSION)
            return JOIN_NO_ANSWER;
        *their_version = (int)(event->data >> 8);
        return JOIN_OTHER_VERSION;
    }
    Message message;
    ReadResult read = read_message(event->packet->data, event->packet->dataLength, 0, &message);
    if (read == READ_OTHER_VERSION) {
        *their_version = message.version;
        return JOIN_OTHER_VERSION;
    }
    return JOIN_PLAYING;
}

JoinOutcome join_host(Link *link, const ENetAddress *address, int *their_version)
{
    start_link(link, false);
    *their_version = 0;
    link->host = enet_host_create(NULL, 1, CHANNELS, 0, 0);
    if (!link->host)
        return JOIN_FAILED;
    limit(link->host);
    link->door.player = *address;
    link->door.player_known = true;
    ENetPeer *peer = enet_host_connect(link->host, address, CHANNELS, PROTOCOL_VERSION);
    if (!peer)
        return JOIN_FAILED;
    peer->roundTripTime = JOIN_ROUND_TRIP_MS;
    double until = link_seconds() + JOIN_SECONDS;
    JoinOutcome outcome = JOIN_NO_ANSWER;
    ENetEvent event;
    while (link_seconds() < until && outcome == JOIN_NO_ANSWER) {
        // Waits of 10 ms, the last one cut short: none ends past the
        // deadline, so the answer that nobody answered comes at it.
        double left_ms = (until - link_seconds()) * 1000;
        enet_uint32 wait_ms = left_ms >= 10 ? 10 : left_ms > 0 ? (enet_uint32)left_ms : 0;
        int got = service_through_door(link->host, &link->door, &event, wait_ms);
        if (link->door.told_full)
            return JOIN_FULL;
        if (link->door.told_over)
            return JOIN_OVER;
        if (got <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            meet(link, event.peer);
            continue;
        }
        if (event.type == ENET_EVENT_TYPE_DISCONNECT && !link->peer)
            return first_word(&event, their_version);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT || event.type == ENET_EVENT_TYPE_RECEIVE)
            outcome = first_word(&event, their_version);
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    if (outcome != JOIN_PLAYING)
        link->peer = NULL;
    return outcome;
}

void close_link(Link *link)
{
    if (!link->host)
        return;
    if (link->peer && link->state == LINK_PLAYING) {
        uint8_t data[MESSAGE_MAX];
        size_t size = write_bye(data);
        enet_peer_send(link->peer, CHANNEL_NEWS, enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(link->host);
        enet_peer_disconnect_now(link->peer, FAREWELL_QUIT);
    }
    long dropped = link->door.dropped + link->messages_dropped;
    if (dropped > 0)
        fprintf(stderr, "dromelka: %ld datagrams that were not the game's were dropped\n", dropped);
    enet_host_destroy(link->host);
    link->host = NULL;
    link->peer = NULL;
}
