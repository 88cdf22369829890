#include "network/link.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "network/checks.h"
#include "network/door.h"
#include "network/pace.h"

// Without news, a message this often all the same: the other machine then
// knows this one is there.
constexpr double QUIET_SECONDS = 0.1;
// Commands the other machine has not acknowledged go again this soon: a
// message lost then costs a third of a step, not the whole step until the
// next command goes.
constexpr double RESEND_SECONDS = 0.033;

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
    // The pause's number goes as 16 bits: the one nearest ours.
    PauseOrder pause = steps->pause;
    pause.number = match->pause.number + (int16_t)(uint16_t)(pause.number - match->pause.number);
    follow_pause(match, pause, now);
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

// A cable plugged in or a network joined while the host waits shows within
// this long.
constexpr double ADDRESSES_SECONDS = 2.0;

static void look_up_addresses(Link *link)
{
    double now = link_seconds();
    if (link->state != LINK_HOSTING ||
        (!link->hosting_lines.empty() && now - link->hosting_lines_at < ADDRESSES_SECONDS))
        return;
    link->hosting_lines = hosting_notice(local_addresses(), link->door.port);
    link->hosting_lines_at = now;
}

void serve_link(Link *link, Match *match, double now)
{
    if (!link->host)
        return;
    look_up_addresses(link);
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
        return link->hosting_lines;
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
