#include "network/link.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "network/checks.h"
#include "network/door.h"
#include "network/pace.h"

// What the library may hold for the one peer: the game's messages are
// under a hundred bytes, and a few seconds of them is all that can wait.
// Packets up to a kilobyte reach the game's reader, so that a longer one
// than the game's is counted as dropped, not lost unseen in the library.
constexpr size_t PACKET_MAX = 1024;
constexpr size_t WAITING_MAX = 16 * 1024;

// Without news, a message this often all the same: the other machine then
// knows this one is there.
constexpr double QUIET_SECONDS = 0.1;
// Commands the other machine has not acknowledged go again this soon: a
// message lost then costs a third of a step, not the whole step until the
// next command goes.
constexpr double RESEND_SECONDS = 0.033;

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
static void meet(Link *link, ENetPeer *peer)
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

// The link's clock in milliseconds, as the round trip is timed.
static uint32_t link_milliseconds()
{
    return (uint32_t)(int64_t)(link_seconds() * 1000);
}

// --- What comes in ------------------------------------------------------------------

static Inbox *inbox_of(Link *link, Match *match)
{
    return &match->seats[other_side(link->own)].inbox;
}

// The commands the message carries that follow the inbox's last, in order.
static void take_commands(Link *link, Match *match, const StepsMessage *steps)
{
    Inbox *inbox = inbox_of(link, match);
    for (int i = 0; i < steps->count; i++) {
        long step = steps->first_step + i;
        if (step == inbox->through + 1 && step - match->steps < INBOX_STEPS)
            inbox_add(inbox, steps->commands[i]);
    }
}

static void read_steps(Link *link, Match *match, const StepsMessage *steps, double now)
{
    take_commands(link, match, steps);
    if (steps->acknowledged > link->acknowledged)
        link->acknowledged = steps->acknowledged;
    // A message overtaken by a later one on the way says less of the
    // other's steps than that one did: the pace takes the newest word.
    if (steps->steps_played >= link->their_steps) {
        link->their_steps = steps->steps_played;
        link->their_since = steps->since_step_ms / 1000.0;
        link->their_steps_at = link_seconds();
    }
    // The round trip: our clock in the message it answered, and when it
    // was sent by the other's reckoning.
    uint32_t now_ms = link_milliseconds();
    if (steps->echo_ms != 0 && now_ms - steps->echo_ms < 60000)
        add_round_trip(&link->round_trips, (now_ms - steps->echo_ms) / 1000.0);
    link->their_sent_ms = steps->sent_ms;
    link->their_sent_heard_at = link_seconds();
    if (steps->checked_step > link->their_check_step) {
        link->their_check_step = steps->checked_step;
        link->their_checksum = steps->checksum;
    }
    follow_pause(match, steps->pause, now);
}

// The other player is gone: the game stands, and the door says it is over
// to whoever knocks.
static void other_left(Link *link, const char *how)
{
    if (link->state != LINK_PLAYING)
        return;
    link->state = LINK_LEFT;
    link->door.over = true;
    fprintf(stderr, "dromelka: %s\n", how);
}

static void read_packet(Link *link, Match *match, const ENetPacket *packet, double now)
{
    Message message;
    ReadResult read = read_message(packet->data, packet->dataLength, match->steps, &message);
    if (read != READ_OK) {
        link->messages_dropped++;
        return;
    }
    link->last_heard = link_seconds();
    link->heard = true;
    link->door.player_heard = true;
    switch (message.kind) {
    case MESSAGE_STEPS:
        read_steps(link, match, &message.steps, now);
        break;
    case MESSAGE_BYE:
        other_left(link, "the other player left");
        break;
    case MESSAGE_DESYNC:
        the_games_differ(link, message.desync_step, "the other machine found it");
        break;
    default:
        link->messages_dropped++;
    }
}

static void welcome(Link *link, ENetEvent *event)
{
    if (event->data != PROTOCOL_VERSION) {
        enet_peer_disconnect_now(event->peer, FAREWELL_VERSION | PROTOCOL_VERSION << 8);
        fprintf(stderr, "dromelka: a machine with another version of the game tried to join\n");
        return;
    }
    meet(link, event->peer);
    fprintf(stderr, "dromelka: %s joined; the game begins\n",
            address_text(&event->peer->address).c_str());
}

// The machine ahead of the other waits for it (pace.h); a pause asked for
// here stands at a step the other has not reached when the order comes:
// the most it can be ahead, and the steps it plays while the order is on
// its way.
static void keep_in_step(const Link *link, Match *match)
{
    double library_guess = link->peer ? link->peer->roundTripTime / 1000.0 : 0;
    double one_way = shortest_round_trip(&link->round_trips, library_guess) / 2;
    PaceSample sample = {link->their_steps, link->their_since, link->their_steps_at, one_way};
    double now = link_seconds();
    match->held = link->state == LINK_PLAYING && link->peer &&
                  pace_holds(&sample, match->steps, now - link->own_step_seen_at, now, STEP_INTERVAL);
    match->pause_lead = 2 + (int)ceil(one_way / STEP_INTERVAL);
}

// A machine joined and never played: the host waits for a player again.
static void wait_for_another(Link *link)
{
    enet_peer_reset(link->peer);
    link->peer = NULL;
    link->state = LINK_HOSTING;
    link->door.open = true;
    link->door.player_known = false;
    fprintf(stderr, "dromelka: the machine that joined never played; waiting for another\n");
}

// The other machine silent, or its commands so far behind that this game
// stands still for them (it may be the other that hears nothing of this
// one): after half a second either way, both games say they wait. The host
// says nothing before the other machine's first word: until then it opens
// its window, and neither game has begun.
static void watch_the_silence(Link *link, const Match *match)
{
    if (link->state != LINK_PLAYING)
        return;
    if (link->door.hosting && !link->heard) {
        if (link_seconds() - link->last_heard >= GONE_SECONDS)
            wait_for_another(link);
        return;
    }
    double now = link_seconds(), quiet = now - link->last_heard;
    const Inbox *inbox = &match->seats[other_side(link->own)].inbox;
    bool standing = inbox->joined && !match->paused && match->steps - inbox->through > MAX_STEPS_AHEAD;
    if (!standing)
        link->standing_since = now;
    bool waiting = quiet >= WAIT_NOTICE_SECONDS || now - link->standing_since >= WAIT_NOTICE_SECONDS;
    if (quiet >= GONE_SECONDS) {
        char how[96];
        snprintf(how, sizeof how, "nothing heard from the other machine for %.0f s: the other "
                                  "player left", GONE_SECONDS);
        other_left(link, how);
    } else if (waiting && !link->waiting_said) {
        link->waiting_said = true;
        fprintf(stderr, "dromelka: the other machine has not answered for half a second; both "
                        "games wait for it\n");
    } else if (!waiting && link->waiting_said) {
        link->waiting_said = false;
        fprintf(stderr, "dromelka: the other machine answers again; the game plays on\n");
    }
}

void serve_link(Link *link, Match *match, double now)
{
    if (!link->host)
        return;
    ENetEvent event;
    while (service_through_door(link->host, &link->door, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (link->door.hosting && link->door.open)
                welcome(link, &event);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (event.peer == link->peer)
                read_packet(link, match, event.packet, now);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (event.peer == link->peer && link->state == LINK_PLAYING) {
                other_left(link, "the other player left");
                link->peer = NULL;
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }
    // The host's match begins with the first word of the other machine,
    // which begins as soon as its window is open.
    if (link->state == LINK_PLAYING && (link->heard || !link->door.hosting))
        inbox_of(link, match)->joined = true;
    watch_the_silence(link, match);
    if (link->state == LINK_PLAYING)
        check_the_games(link, match);
    keep_in_step(link, match);
}

// --- What goes out --------------------------------------------------------------------

void send_link(Link *link, const Match *match)
{
    double now = link_seconds();
    if (match->steps != link->own_steps_seen) {
        link->own_steps_seen = match->steps;
        link->own_step_seen_at = now;
    }
    if (link->state != LINK_PLAYING || !link->peer)
        return;
    bool news = match->decided != link->sent_decided || match->pause.number != link->sent_pause;
    bool unacknowledged = link->acknowledged + 1 < match->decided;
    double wait = unacknowledged ? RESEND_SECONDS : QUIET_SECONDS;
    if (!news && now - link->sent_at < wait)
        return;
    StepsMessage steps = {};
    steps.first_step = link->acknowledged + 1;
    if (steps.first_step < match->decided - COMMANDS_MAX)
        steps.first_step = match->decided - COMMANDS_MAX;
    SeatCommand command;
    while (steps.count < COMMANDS_MAX && own_command(match, steps.first_step + steps.count, &command))
        steps.commands[steps.count++] = command;
    steps.acknowledged = match->seats[other_side(link->own)].inbox.through;
    steps.steps_played = match->steps;
    steps.since_step_ms = (int)((now - link->own_step_seen_at) * 1000);
    // The last step checked here, unless it began a game: the log holds
    // the steps of the game under way alone.
    steps.checked_step = logged_checksum(link, link->checked_through, &steps.checksum)
                             ? link->checked_through : -1;
    steps.pause = match->pause;
    steps.sent_ms = link_milliseconds() | 1;
    if (link->their_sent_heard_at > 0)
        steps.echo_ms = (link->their_sent_ms + (uint32_t)((now - link->their_sent_heard_at) * 1000)) | 1;
    uint8_t data[MESSAGE_MAX];
    size_t size = write_steps(&steps, data);
    enet_peer_send(link->peer, CHANNEL_STEPS, enet_packet_create(data, size, 0));
    enet_host_flush(link->host);
    link->sent_at = now;
    link->sent_decided = match->decided;
    link->sent_pause = match->pause.number;
}

bool link_lets_play(const Link *link)
{
    return link->state != LINK_LEFT && link->state != LINK_DESYNC;
}

std::vector<std::string> link_notice(const Link *link)
{
    switch (link->state) {
    case LINK_HOSTING:
        return hosting_notice(local_addresses(), link->door.port);
    case LINK_PLAYING:
        if (link->waiting_said)
            return {"Czekam na drugi komputer..."};
        return {};
    case LINK_LEFT:
        return {"Drugi gracz wyszedl.", "Escape konczy gre."};
    case LINK_DESYNC:
        return {"Gry sie rozeszly!", "Escape konczy gre."};
    }
    return {};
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
