#include "network/link.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "network/commands_file.h"
#include "network/door.h"

// Two channels: the steps, unreliable, as each message carries every
// command not yet acknowledged; and the rare news that must arrive (bye,
// the games differ), reliable.
enum { CHANNEL_STEPS, CHANNEL_NEWS, CHANNELS };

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

// How far the step clock is held back, each pass, while this machine plays
// ahead of the other: the two come to step at the same moments.
constexpr double CATCH_UP_SECONDS = 0.004;

// The first guess of the round trip, for the retries of the join: the
// library's default of half a second would leave a lost first knock no
// time for another within JOIN_SECONDS.
constexpr enet_uint32 JOIN_ROUND_TRIP_MS = 100;

// Retries of a reliable packet, each twice as long after the one before,
// before the library may give the link up: so many that its limit in
// time decides.
constexpr enet_uint32 LIBRARY_TIMEOUT_LIMIT = 1024;
constexpr enet_uint32 LIBRARY_TIMEOUT_MS = 10 * 60 * 1000;

double link_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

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
        int got = service_through_door(link->host, &link->door, &event, 10);
        if (link->door.told_full)
            return JOIN_FULL;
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
    link->their_steps = steps->steps_played;
    link->their_steps_at = link_seconds();
    if (steps->checked_step > link->their_check_step) {
        link->their_check_step = steps->checked_step;
        link->their_checksum = steps->checksum;
    }
    follow_pause(match, steps->pause, now);
}

static void the_games_differ(Link *link, long step, const char *how);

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
        link->state = LINK_LEFT;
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

// --- The checks of both games ---------------------------------------------------------

static void the_games_differ(Link *link, long step, const char *how)
{
    if (link->state == LINK_DESYNC)
        return;
    link->state = LINK_DESYNC;
    link->desync_step = step;
    std::string why;
    link->commands_file = write_commands_file(link->log, link->own, &why);
    fprintf(stderr, "dromelka: the two games differ at step %ld (%s); the game stops. ", step, how);
    if (link->commands_file.empty())
        fprintf(stderr, "The commands could not be written: %s\n", why.c_str());
    else
        fprintf(stderr, "The commands of the game are in %s\n", link->commands_file.c_str());
    if (link->peer) {
        uint8_t data[MESSAGE_MAX];
        size_t size = write_desync(step, data);
        enet_peer_send(link->peer, CHANNEL_NEWS, enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(link->host);
    }
}

// Logs each step both machines played on both commands, with the checksum
// of the game after it, and compares with what the other machine checked.
static void check_the_games(Link *link, const Match *match)
{
    for (long step = link->checked_through + 1; step_confirmed(match, step); step++) {
        const StepTaken *taken = step_taken(match, step);
        const GameState *after = state_after(match, step);
        if (!taken || !after)
            break;
        LoggedStep logged;
        memcpy(logged.asked, taken->asked, sizeof logged.asked);
        logged.checksum = game_checksum(after);
        link->log.push_back(logged);
        link->checked_through = step;
    }
    long step = link->their_check_step;
    if (step >= 0 && step <= link->checked_through && step < (long)link->log.size() &&
        link->log[step].checksum != link->their_checksum) {
        char how[96];
        snprintf(how, sizeof how, "checksum %08x here, %08x there", link->log[step].checksum,
                 link->their_checksum);
        the_games_differ(link, step, how);
    }
}

// Steps at the same moments as the other machine: while this one is ahead
// of where the other must be by now, its steps come a little later.
static void keep_in_step(Link *link, Match *match)
{
    if (!link->peer || match->paused || link->their_steps_at <= 0)
        return;
    double one_way = link->peer->roundTripTime / 2000.0;
    double since = link_seconds() - link->their_steps_at + one_way;
    double theirs_now = link->their_steps + since / STEP_INTERVAL;
    if (match->steps > theirs_now + 0.5)
        delay_clock(&match->step_clock, CATCH_UP_SECONDS);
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
// one): after half a second either way, both games say they wait.
static void watch_the_silence(Link *link, const Match *match)
{
    if (link->state != LINK_PLAYING)
        return;
    double now = link_seconds(), quiet = now - link->last_heard;
    const Inbox *inbox = &match->seats[other_side(link->own)].inbox;
    bool standing = inbox->joined && !match->paused && match->steps - inbox->through > MAX_STEPS_AHEAD;
    if (!standing)
        link->standing_since = now;
    bool waiting = quiet >= WAIT_NOTICE_SECONDS || now - link->standing_since >= WAIT_NOTICE_SECONDS;
    if (quiet >= GONE_SECONDS && link->door.hosting && !link->heard) {
        wait_for_another(link);
    } else if (quiet >= GONE_SECONDS) {
        link->state = LINK_LEFT;
        fprintf(stderr, "dromelka: nothing heard from the other machine for %.0f s: the other "
                        "player left\n", GONE_SECONDS);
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
                link->state = LINK_LEFT;
                link->peer = NULL;
                fprintf(stderr, "dromelka: the other player left\n");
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
    if (link->state == LINK_PLAYING) {
        check_the_games(link, match);
        keep_in_step(link, match);
    }
}

// --- What goes out --------------------------------------------------------------------

void send_link(Link *link, const Match *match)
{
    if (link->state != LINK_PLAYING || !link->peer)
        return;
    double now = link_seconds();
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
    steps.checked_step = link->checked_through;
    steps.checksum = link->checked_through >= 0 ? link->log[link->checked_through].checksum : 0;
    steps.pause = match->pause;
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
    case LINK_HOSTING: {
        std::vector<std::string> lines = {"Czekam na drugiego gracza. Dołącz:"};
        for (const std::string &address : local_addresses()) {
            if (lines.size() > 3)
                break;
            lines.push_back("dromelka --join " + address + ":" + std::to_string(link->door.port));
        }
        return lines;
    }
    case LINK_PLAYING:
        if (link->waiting_said)
            return {"Czekam na drugi komputer..."};
        return {};
    case LINK_LEFT:
        return {"Drugi gracz wyszedł.", "Escape kończy grę."};
    case LINK_DESYNC:
        return {"Gry się rozeszły!", "Escape kończy grę."};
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

// --- Addresses ------------------------------------------------------------------------

std::vector<std::string> local_addresses()
{
    std::vector<std::string> found;
    ifaddrs *all = NULL;
    if (getifaddrs(&all) != 0)
        return {"127.0.0.1"};
    for (ifaddrs *one = all; one; one = one->ifa_next) {
        if (!one->ifa_addr || one->ifa_addr->sa_family != AF_INET || (one->ifa_flags & IFF_LOOPBACK) ||
            !(one->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN];
        const sockaddr_in *ipv4 = (const sockaddr_in *)one->ifa_addr;
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
            found.push_back(text);
    }
    freeifaddrs(all);
    if (found.empty())
        found.push_back("127.0.0.1");
    return found;
}

std::string address_text(const ENetAddress *address)
{
    char host[64] = "?";
    enet_address_get_host_ip(address, host, sizeof host);
    return std::string(host) + ":" + std::to_string(address->port);
}

bool read_address(const char *text, int default_port, ENetAddress *address)
{
    std::string host = text, port;
    size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    int number = default_port;
    if (!port.empty()) {
        char *end = NULL;
        long value = strtol(port.c_str(), &end, 10);
        if (*end != '\0' || value < 1 || value > 65535)
            return false;
        number = (int)value;
    }
    if (host.empty() || enet_address_set_host(address, host.c_str()) != 0)
        return false;
    address->port = (enet_uint16)number;
    return true;
}
