// One game over the network in one thread: the host's Link and Match, the
// joiner's, and a relay between them in a thread of its own, each machine
// passing at 60 a second at a moment of its own within the refresh, as the
// game's frame loop does (serve_link, run_match, send_link), the steady
// clock as the match's clock.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "net_agreement.h"
#include "net_record.h"
#include "net_watch.h"
#include "thread_clock.h"

constexpr double PASS_SECONDS = 1.0 / 60;
// Two computers clear the board in about twenty seconds; outages and
// stalls add to it. A game not over by then never will be.
constexpr double GAME_SECONDS_MAX = 240;
// After the end, the time both machines have to confirm the end's step.
constexpr double TAIL_SECONDS_MAX = 15;
// How often the game's thread looks whether a join in flight is over.
constexpr double JOIN_LOOK_SECONDS = 0.005;

// One machine of the game.
struct Station {
    Link link;
    Match match;
    MatchWatch watch;
    bool started;          // its match runs
    double next_pass;
    double throttle_sum;   // ENet's throttle, over the passes of play
    double round_trip_sum;
    long samples;
    std::string left_how;  // why its link gave the other player up
    double relay_opened_at;  // the zero of the outages' times
};

// join_host waits for the host's answer for up to a second, servicing only
// the joiner's library; the host's passes must go on meanwhile, so it runs
// in a thread of its own, which alone touches the joiner's Link until done.
struct JoinTry {
    std::thread thread;
    std::atomic<bool> done;
    JoinOutcome outcome;
    bool in_flight;
    double again_at;   // when to try again after a failed try, -1 for never
};

static void knock(Link *link, ENetAddress address, JoinTry *join)
{
    int their_version = 0;
    join->outcome = join_host(link, &address, &their_version);
    join->done = true;
}

static void start_join(JoinTry *join, Station *joiner, int relay_port)
{
    ENetAddress address = {};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = (enet_uint16)relay_port;
    join->done = false;
    join->in_flight = true;
    join->thread = std::thread(knock, &joiner->link, address, join);
}

static void start_station(Station *station, Seat right, Seat left, double now, double phase,
                          uint64_t seed)
{
    start_match(&station->match, right, left);
    // As start-up sets them: the first step an interval after the start.
    station->match.step_clock = Clock{now};
    station->match.anim_clock = Clock{now};
    start_watch(&station->watch, seed);
    station->started = true;
    station->next_pass = now + phase;
}

static void sleep_until(double when)
{
    double wait = when - link_seconds();
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// The game's own limit is GONE_SECONDS of silence; the library gives a peer
// up by its own reckoning too (enet_peer_timeout, set by the link): when
// its reliable commands (its pings, here) go unacknowledged that long.
static std::string say_why_left(double quiet, double unacknowledged, double relay_time)
{
    char text[300];
    snprintf(text, sizeof text,
             "at %.1f s of the relay's clock, after %.2f s without a message (the game's limit "
             "%.0f s); the library's last acknowledgement %.1f s before",
             relay_time, quiet, GONE_SECONDS, unacknowledged);
    return text;
}

// A pass as run_pass runs it, no keys pressed (the computer plays).
static void pass_station(Station *station, const Station *other, Agreement *agreement, int who)
{
    const KeyInput no_keys = {};
    double now = link_seconds();
    // Read before the pass, for a link that gives the other player up in
    // it: the library resets its peer then.
    double quiet = now - station->link.last_heard;
    double unacknowledged = -1;
    if (station->link.peer)
        unacknowledged = (enet_time_get() - station->link.peer->lastReceiveTime) / 1000.0;
    LinkState before = station->link.state;
    serve_link(&station->link, &station->match, now);
    if (before == LINK_PLAYING && station->link.state == LINK_LEFT)
        station->left_how = say_why_left(quiet, unacknowledged, now - station->relay_opened_at);
    watch_inbox(&station->watch, &station->match, &other->watch, now);
    MatchPass pass = {};
    if (link_lets_play(&station->link))
        pass = run_match(&station->match, &no_keys, now);
    watch_pass(&station->watch, &station->match, &pass, now);
    send_link(&station->link, &station->match);
    check_agreement(agreement, who, &station->match);
    if (station->link.peer && watch_playing(&station->watch)) {
        station->throttle_sum +=
            1 - double(station->link.peer->packetThrottle) / double(ENET_PEER_PACKET_THROTTLE_SCALE);
        station->round_trip_sum += station->link.peer->roundTripTime;
        station->samples++;
    }
    // Refreshes missed by a late pass are let go, as the game's pacing does.
    station->next_pass += PASS_SECONDS;
    while (station->next_pass <= now)
        station->next_pass += PASS_SECONDS;
}

static const char *state_name(LinkState state)
{
    switch (state) {
    case LINK_HOSTING: return "hosting";
    case LINK_PLAYING: return "playing";
    case LINK_LEFT: return "left";
    case LINK_DESYNC: return "desync";
    }
    return "?";
}

// Where a machine stood, for a game that did not finish.
static std::string where_it_stood(const Station *station, double now)
{
    const Match *match = &station->match;
    const Link *link = &station->link;
    Side remote = remote_side(match);
    const Inbox *inbox = &match->seats[remote].inbox;
    char quiet[40] = "nothing heard";
    if (link->heard)
        snprintf(quiet, sizeof quiet, "quiet %.1f s", now - link->last_heard);
    char text[400];
    snprintf(text, sizeof text,
             "steps %ld decided %ld guessed_from %ld inbox through %ld joined %d, link %s, "
             "acknowledged %ld their_steps %ld, %s, coins %d+%d, peer state %d",
             match->steps, match->decided, match->guessed_from, inbox->through, inbox->joined,
             state_name(link->state), link->acknowledged, link->their_steps, quiet,
             match->game.players[RIGHT_SIDE].score, match->game.players[LEFT_SIDE].score,
             link->peer ? (int)link->peer->state : -1);
    return text;
}

// Stalls over an outage stand for the time the connection was gone, and
// what counts is how soon play comes back after it; the others come from
// loss, jitter and the game's own pace.
static void sort_stalls(const Station *station, const NetImpairment *impairment,
                        MachineRecord *out)
{
    const MatchWatch *watch = &station->watch;
    for (size_t i = 0; i < watch->stall_lengths.size(); i++) {
        double end = watch->stall_ends[i];
        double start = end - watch->stall_lengths[i];
        bool over_an_outage = false;
        for (int o = 0; o < impairment->outage_count; o++) {
            double outage_start = station->relay_opened_at + impairment->outage_start_s[o];
            double outage_end = outage_start + impairment->outage_length_s[o];
            if (start <= outage_end && end >= outage_start) {
                out->recoveries.push_back(float(end - outage_end));
                over_an_outage = true;
                break;
            }
        }
        if (!over_an_outage) {
            out->stalls_off_outage.push_back(watch->stall_lengths[i]);
            out->stalls_off_outage_at.push_back(float(start - station->relay_opened_at));
        }
    }
}

static void record_station(const Station *station, MachineRecord *out, double counted_at)
{
    const MatchWatch *watch = &station->watch;
    out->began_at = watch->began_at - station->relay_opened_at;
    out->play_seconds = play_seconds(watch, counted_at);
    out->steps = watch->over_at >= 0 ? watch->steps_at_over : station->match.steps;
    out->stall_seconds = watch->stall_seconds;
    out->stalls = watch->stalls;
    out->longest_stall = watch->longest_stall;
    out->corrections = station->match.corrections;
    out->correction_events = watch->correction_events;
    out->key_to_move = watch->key_to_move;
    out->others_shown = watch->others_shown;
    out->stall_lengths = watch->stall_lengths;
    out->passes = watch->passes;
    out->late_passes = watch->late_passes;
    out->longest_gap = watch->longest_gap;
    out->longest_gap_ended = watch->longest_gap_ended;
    out->link_state = station->link.state;
    out->left_how = station->left_how;
    if (station->samples > 0) {
        out->throttle_drop = station->throttle_sum / station->samples;
        out->round_trip_ms = station->round_trip_sum / station->samples;
    }
}

// The library's counts of what went over the wire, from the join to now.
static void count_traffic(const Station *station, MachineRecord *out)
{
    const ENetHost *host = station->link.host;
    if (!host)
        return;
    out->sent_bytes = host->totalSentData;
    out->received_bytes = host->totalReceivedData;
    out->sent_packets = host->totalSentPackets;
    out->link_seconds = station->link.joined_at > 0 ? link_seconds() - station->link.joined_at : 0;
}

static bool end_confirmed(const Station *host, const Station *joiner, const Agreement *agreement)
{
    long end_step = std::max(host->watch.steps_at_over, joiner->watch.steps_at_over) - 1;
    return agreement->checked[0] >= end_step && agreement->checked[1] >= end_step;
}

static void note_desync(GameRecord *record, const Station stations[MACHINES],
                        const Agreement *agreement)
{
    if (agreement->first_difference >= 0 && !record->desync) {
        record->desync = true;
        record->desync_step = agreement->first_difference;
        record->desync_how = "the states after a step confirmed on both differ";
    }
    for (int who = 0; who < MACHINES; who++) {
        const Link *link = &stations[who].link;
        if (link->state == LINK_DESYNC && !record->desync) {
            record->desync = true;
            record->desync_step = link->desync_step;
            record->desync_how = std::string(who == MACHINE_HOST ? "the host's" : "the joiner's") +
                                 " link found the checksums differ; commands in " +
                                 link->commands_file;
        }
        if (link->state == LINK_LEFT)
            record->left = true;
    }
}

// Plays until the end is confirmed on both, the games differ, a player is
// given up, the join fails for good, or the bound.
static void play_out(const GamePlan &plan, Station stations[MACHINES], int relay_port,
                     GameRecord *record, Agreement *agreement)
{
    Station *host = &stations[MACHINE_HOST];
    Station *joiner = &stations[MACHINE_JOINER];
    JoinTry join;
    join.in_flight = false;
    join.again_at = -1;
    start_join(&join, joiner, relay_port);
    record->join_tries = 1;
    double deadline = link_seconds() + GAME_SECONDS_MAX;
    double tail_until = -1;
    for (;;) {
        double wake = host->next_pass;
        if (joiner->started)
            wake = std::min(wake, joiner->next_pass);
        if (join.in_flight)
            wake = std::min(wake, link_seconds() + JOIN_LOOK_SECONDS);
        if (join.again_at > 0)
            wake = std::min(wake, join.again_at);
        sleep_until(wake);
        if (join.in_flight && join.done) {
            join.thread.join();
            join.in_flight = false;
            record->join = join.outcome;
            if (join.outcome == JOIN_PLAYING) {
                start_station(joiner, remote_seat(), computer_seat(LEVEL_NORMAL, plan.left_seed),
                              link_seconds(), plan.joiner_phase, plan.seed ^ 2);
            } else {
                close_link(&joiner->link);
                if (record->join_tries == JOIN_TRIES_MAX)
                    break;
                record->join_tries++;
                join.again_at = link_seconds() + JOIN_PAUSE_SECONDS;
            }
        }
        if (!join.in_flight && join.again_at > 0 && link_seconds() >= join.again_at) {
            join.again_at = -1;
            start_join(&join, joiner, relay_port);
        }
        if (link_seconds() >= host->next_pass)
            pass_station(host, joiner, agreement, MACHINE_HOST);
        if (joiner->started && link_seconds() >= joiner->next_pass)
            pass_station(joiner, host, agreement, MACHINE_JOINER);
        note_desync(record, stations, agreement);
        double now = link_seconds();
        if (record->desync || record->left || now >= deadline)
            break;
        bool both_over = joiner->started && host->watch.over_at >= 0 && joiner->watch.over_at >= 0;
        if (both_over && tail_until < 0) {
            tail_until = now + TAIL_SECONDS_MAX;
            for (int who = 0; who < MACHINES; who++)
                count_traffic(&stations[who], &record->machines[who]);
        }
        if (tail_until >= 0 && (end_confirmed(host, joiner, agreement) || now >= tail_until))
            break;
    }
    if (join.in_flight)
        join.thread.join();
}

GameRecord play_network_game(const GamePlan &plan)
{
    GameRecord record = {};
    record.plan = plan;
    record.network = true;
    record.desync_step = -1;
    double cpu_at_start = thread_cpu_seconds();
    double wall_at_start = link_seconds();
    Station stations[MACHINES] = {};
    Station *host = &stations[MACHINE_HOST];
    Station *joiner = &stations[MACHINE_JOINER];
    std::string why;
    if (!open_host(&host->link, 0, &why)) {
        record.failure = why;
        return record;
    }
    ENetAddress bound = {};
    enet_socket_get_address(host->link.host->socket, &bound);
    RelayRun relay;
    if (!start_relay_run(&relay, bound.port, plan.impairment, &why)) {
        record.failure = why;
        close_link(&host->link);
        return record;
    }
    host->relay_opened_at = joiner->relay_opened_at = link_seconds();
    // The host's window opens and its passes begin before anyone joins.
    start_station(host, computer_seat(LEVEL_NORMAL, plan.right_seed), remote_seat(), link_seconds(),
                  plan.host_phase, plan.seed ^ 1);
    Agreement agreement;
    start_agreement(&agreement);
    play_out(plan, stations, relay.front_port, &record, &agreement);

    double now = link_seconds();
    bool both_over = joiner->started && host->watch.over_at >= 0 && joiner->watch.over_at >= 0;
    record.finished = both_over;
    record.end_agreed = both_over && end_confirmed(host, joiner, &agreement) &&
                        agreement.first_difference < 0;
    record.compared_steps = agreement.compared;
    record.unkept_steps = agreement.unkept;
    for (int who = 0; who < MACHINES; who++) {
        Station *station = &stations[who];
        if (!station->started)
            continue;
        end_watch(&station->watch, now);
        record_station(station, &record.machines[who], now);
        sort_stalls(station, &plan.impairment, &record.machines[who]);
        if (!both_over)
            count_traffic(station, &record.machines[who]);
        if (!record.finished)
            record.machines[who].stuck = where_it_stood(station, now);
    }
    record.score[RIGHT_SIDE] = host->match.game.players[RIGHT_SIDE].score;
    record.score[LEFT_SIDE] = host->match.game.players[LEFT_SIDE].score;
    // The joiner quits first, as a person closing the window would.
    close_link(&joiner->link);
    close_link(&host->link);
    stop_relay_run(&relay);
    for (Station &station : stations)
        if (station.started)
            release_match(&station.match);
    record.relay_cpu_seconds = relay.cpu_seconds;
    record.relay = relay.tally;
    record.cpu_seconds = thread_cpu_seconds() - cpu_at_start;
    record.wall_seconds = link_seconds() - wall_at_start;
    return record;
}
