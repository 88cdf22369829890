/*
 * Plays two stations against each other in one thread by jumping the session's clock from one due
 * moment to the next: a machine's pass or a packet's release from the relay. play_session opens
 * the host, joins the other through the relay, then loops; each turn moves the clock, passes the
 * relay, lets follow_plan set key presses and stalls, and runs the passes now due. Each pass ends
 * in the watch functions, which compare the new picture with the one kept in the Station and add
 * to the SessionRecord. The join alone uses a second thread, since it blocks until answered.
 * finish reads the totals before it closes the links and releases the matches.
 */
#include "session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

#include <malloc.h>
#include <unistd.h>

#include "match/sight.h"
#include "network/checks.h"
#include "network/link.h"
#include "session_clock.h"

// Whole division gives 16666 microseconds, so a machine makes very slightly more than sixty passes
// a second.
constexpr int64_t PASS_US = 1000000 / 60;
// Once the plan is played, the time both have to confirm their last steps.
constexpr double SETTLE_SECONDS = 3;
// A stall's aftermath is watched this long.
constexpr double AFTER_STALL_SECONDS = 10;

// One machine of the session.
struct Station {
    Link link;
    Match match;
    Sight sight;
    // The picture of the pass before, which watch_picture compares the new one with; it means
    // nothing until viewed is set.
    View last;
    bool viewed;
    int64_t next_pass_us;
    // Passes due before this time are skipped; 0, as a new station has it, is long past on the
    // session's clock.
    int64_t stalled_until_us;
    KeyInput presses;          // for its next pass
    double end_shown_at;       // -1 while its screen shows no end
    // The match's step count at the pass before, so that watch_own_steps can tell whether this
    // pass made a step.
    long last_steps;
    double last_step_at;       // -1 after a pause, a stall or a wait said
};

static long resident_kib()
{
    // The second number in statm is the resident size in pages: with pages of 4096 bytes, 250 of
    // them give 1000 KiB. A file that cannot be opened or read gives 0.
    long pages = 0, resident = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (statm && fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    if (statm)
        fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static long heap_kib()
{
    // Bytes in blocks handed out and not yet freed. Large blocks that malloc maps on their own are
    // counted in another field and are not in this one.
    return (long)(mallinfo2().uordblks / 1024);
}

static int64_t us_of(double seconds)
{
    return (int64_t)(seconds * 1e6);
}

// --- The join ----------------------------------------------------------------------

static bool join(Station *host, Station *joiner, VirtualRelay *relay)
{
    // The joiner knocks at the relay's front port, not the host's, so the handshake too meets the
    // delay and loss of the link.
    ENetAddress address = {};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = (enet_uint16)relay_front_port(relay);
    std::atomic<bool> done{false};
    JoinOutcome outcome = JOIN_FAILED;
    // join_host waits for the answer, which the host's passes give: the
    // clock moves on here, a millisecond at a time, while it waits.
    std::thread knocking([&] {
        int their_version = 0;
        outcome = join_host(&joiner->link, &address, &their_version);
        done = true;
    });
    KeyInput none = {};
    // At most 5000 rounds of a millisecond, five seconds on the session's clock; the real sleep of
    // 100 microseconds in each gives the knocking thread time to run.
    for (int i = 0; i < 5000 && !done; i++) {
        set_session_us(session_us() + 1000);
        // Passed before the host is served, so it reads what is due now, and again after it sends,
        // so its answer enters the relay in the same millisecond.
        pass_relay(relay, session_us());
        serve_link(&host->link, &host->match, session_seconds());
        run_match(&host->match, &none, session_seconds());
        send_link(&host->link, &host->match);
        pass_relay(relay, session_us());
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // outcome is a plain variable written by the other thread, so it is read only once that thread
    // has ended.
    knocking.join();
    return outcome == JOIN_PLAYING;
}

static void seat_station(Station *station, Side own, Level level, unsigned seed)
{
    // The computer plays the machine's own side and the other side is left to the network.
    // start_match takes the right seat first, hence the two orders below.
    Seat computer = computer_seat(level, seed), remote = remote_seat();
    if (own == RIGHT_SIDE)
        start_match(&station->match, computer, remote);
    else
        start_match(&station->match, remote, computer);
    // The match's clocks start at the session's present time, the same scale that run_match is
    // given at each pass.
    station->match.step_clock = station->match.anim_clock = Clock{session_seconds()};
    // Both marks need -1 here: the zero of a fresh Station would count as a time, since the tests
    // on them are for >= 0.
    station->end_shown_at = -1;
    station->last_step_at = -1;
}

// --- What a screen showed ------------------------------------------------------------

static void watch_picture(ScreenWatch *watch, Station *station, const Station *other, const View &view,
                          long pass_number)
{
    const Match *match = &station->match;
    Side remote = remote_side(match);
    watch->pictures++;
    watch->new_games += view.heard.new_game;
    watch->ends_shown += view.heard.game_ended;
    // Counted for each picture, not each game: the end is on screen, yet the state before the
    // first guessed step has no end in it. When that state is no longer to be had, nothing is
    // counted.
    if (view.game_over && match->guessed_from > 0) {
        const GameState *sure = state_after(match, match->guessed_from - 1);
        watch->ends_unsure += sure && !game_over(sure);
    }
    // The first picture has none before it, and a new game moves players, scores and coins back by
    // right, so neither is compared.
    if (station->viewed && !view.heard.new_game) {
        const Player &was = station->last.shown.players[remote], &is = view.shown.players[remote];
        // Rows and columns are added: from row 3, column 7 to row 4, column 9 is 3 cells, counted
        // in jumps[3]. Anything from 5 up shares the last place.
        int cells = abs(was.row - is.row) + abs(was.column - is.column);
        watch->jumps[std::min(cells, 5)]++;
        for (int side = 0; side < SIDES; side++)
            watch->scores_back += view.shown.players[side].score < station->last.shown.players[side].score;
        for (int row = 0; row < BOARD_ROWS; row++)
            for (int column = 0; column < BOARD_COLS; column++)
                watch->coins_back += view.board[row][column] == TILE_PICKUP &&
                                     station->last.board[row][column] != TILE_PICKUP;
    }
    // Every sixth pass is sampled, about ten times a second, which keeps the list short over hours
    // of play.
    if (pass_number % 6 == 0 && !match->paused)
        watch->lag_steps.push_back((float)(other->match.steps - station->sight.remote_at));
    station->last = view;
    station->viewed = true;
}

// The time between this machine's steps beyond the interval, but for the
// waits that the game says (a pause, a stall of its own, the notice that
// it waits for the other).
static void watch_own_steps(ScreenWatch *watch, Station *station, double now)
{
    const Match *match = &station->match;
    if (match->paused || station->link.waiting_said) {
        // With the mark cleared, the next step only sets it again, and the time spent waiting is
        // not taken for a late step.
        station->last_step_at = -1;
    } else if (match->steps > station->last_steps) {
        // Only a single step since the last pass is measured; when several came in one pass, the
        // time between them is not known. A gap shorter than the interval counts as 0.
        if (station->last_step_at >= 0 && match->steps == station->last_steps + 1)
            watch->own_waits.push_back((float)std::max(0.0, now - station->last_step_at - STEP_INTERVAL));
        station->last_step_at = now;
    }
    station->last_steps = match->steps;
}

static void pass_station(Station *station, const Station *other, ScreenWatch *watch, long pass_number)
{
    double now = session_seconds();
    // Presses are handed over once: they are cleared here, so a key set by follow_plan reaches one
    // pass and does not repeat.
    KeyInput keys = station->presses;
    station->presses = KeyInput{};
    serve_link(&station->link, &station->match, now);
    MatchPass pass = {};
    if (link_lets_play(&station->link)) {
        pass = run_match(&station->match, &keys, now);
    } else {
        // The match stands still, so look is given its present state, with the board before equal
        // to the board now: a picture in which nothing changed.
        memcpy(pass.board_before, station->match.game.board, sizeof(Board));
        pass.shown = station->match.game;
    }
    View view = look(&station->sight, &station->match, &pass, now);
    watch_picture(watch, station, other, view, pass_number);
    watch_own_steps(watch, station, now);
    // Keeps the time of the first picture with the end, not the latest, as follow_plan counts the
    // wait for Space from it.
    if (view.game_over && station->end_shown_at < 0)
        station->end_shown_at = now;
    if (!view.game_over)
        station->end_shown_at = -1;
    send_link(&station->link, &station->match);
}

// --- The plan ----------------------------------------------------------------------

struct PlanState {
    // An index that only goes forward, so the plan's pauses must be in order of time; next_stall
    // is the same for the stalls.
    size_t next_pause;
    bool pause_on;
    int64_t pause_ends_us;
    Machine pause_ender;
    size_t next_stall;
    int games_restarted;
    int64_t stall_ended_us;    // the last stall's end, to watch its aftermath
    double last_apart_at;      // the last time after it the two were more than a step apart
};

static void follow_plan(const SessionPlan &plan, int64_t start_us, Station stations[MACHINES],
                        PlanState *state)
{
    int64_t now = session_us();
    if (state->next_pause < plan.pauses.size() &&
        now >= start_us + us_of(plan.pauses[state->next_pause].at)) {
        // The pause is used up here even if it is not played: one that falls in a finished game or
        // in another pause is dropped, not put off.
        const PlannedPause &pause = plan.pauses[state->next_pause++];
        Station *by = &stations[pause.by];
        if (!state->pause_on && !game_over(&by->match.game)) {
            by->presses.pause_presses = 1;
            state->pause_on = true;
            state->pause_ends_us = now + us_of(pause.seconds);
            state->pause_ender = pause.other_ends ? (Machine)(1 - pause.by) : pause.by;
        }
    }
    if (state->pause_on && now >= state->pause_ends_us) {
        Station *ender = &stations[state->pause_ender];
        // The same key starts and ends a pause, so the second press waits until the ender's match
        // is really paused. Over a slow link that may be later than planned, and pause_on stays
        // set until then.
        if (ender->match.pause.paused) {
            ender->presses.pause_presses = 1;
            state->pause_on = false;
        }
    }
    if (state->next_stall < plan.stalls.size() &&
        now >= start_us + us_of(plan.stalls[state->next_stall].at)) {
        const PlannedStall &stall = plan.stalls[state->next_stall++];
        stations[stall.which].stalled_until_us = now + us_of(stall.seconds);
        // Set when the stall begins, so it lies in the future at first; watch_the_stall does
        // nothing until the clock has reached it.
        state->stall_ended_us = now + us_of(stall.seconds);
        state->last_apart_at = -1;
    }
    // Space at one machine and the other in turn, once the end has shown a while.
    Station *spacer = &stations[state->games_restarted % 2];
    // With space_after_end at 2, an end first shown at 100.0 s brings Space at 102.0 s or soon
    // after.
    if (spacer->end_shown_at >= 0 && session_seconds() >= spacer->end_shown_at + plan.space_after_end &&
        !spacer->match.paused) {
        spacer->presses.space_pressed = true;
        spacer->end_shown_at = -1;
        state->games_restarted++;
    }
}

// Whether the two step together after the last stall: the time they were
// last more than a step apart, and the most steps apart after its first second.
static void watch_the_stall(const Station stations[MACHINES], PlanState *state, SessionRecord *record)
{
    // Negative while the stall still lasts. If it ends at 500 s and the two are last two steps
    // apart at 500.4 s, last_apart_at stays 0.4, and that is the recovery time recorded.
    double since = (double)(session_us() - state->stall_ended_us) / 1e6;
    if (state->stall_ended_us == 0 || since < 0 || since > AFTER_STALL_SECONDS)
        return;
    long apart = labs(stations[HOST].match.steps - stations[JOINER].match.steps);
    if (apart > 1)
        state->last_apart_at = since;
    if (since >= 1)
        record->apart_after_recovery = std::max(record->apart_after_recovery, apart);
}

static void end_stall_watch(PlanState *state, SessionRecord *record)
{
    // Zero means that no stall is being watched. The mark is cleared below, so each watch gives
    // one entry; a last_apart_at still at -1, never apart, is entered as 0.
    if (state->stall_ended_us == 0)
        return;
    record->stall_recovery.push_back(std::max(0.0, state->last_apart_at));
    state->stall_ended_us = 0;
}

// --- The session ---------------------------------------------------------------------

static void finish(Station stations[MACHINES], SessionRecord *record)
{
    Link *host = &stations[HOST].link, *joiner = &stations[JOINER].link;
    // Each side may have checked further than the other, so the comparison is made at the last
    // step that both have reached. If either log has no checksum for it, same_game is false.
    record->checked_step = std::min(host->checked_through, joiner->checked_through);
    uint32_t a = 0, b = 1;
    record->same_game = logged_checksum(host, record->checked_step, &a) &&
                        logged_checksum(joiner, record->checked_step, &b) && a == b;
    for (int m = 0; m < MACHINES; m++) {
        Station *station = &stations[m];
        record->steps[m] = station->match.steps;
        record->corrections[m] = station->match.corrections;
        record->dropped[m] = station->link.door.dropped + station->link.messages_dropped;
        record->desync |= station->link.state == LINK_DESYNC;
        // Closed and released last, after everything the record needs has been read from them.
        close_link(&station->link);
        release_match(&station->match);
    }
}

static void note_links(Station stations[MACHINES], SessionRecord *record)
{
    for (int m = 0; m < MACHINES; m++) {
        const Link *link = &stations[m].link;
        record->log_most = std::max(record->log_most, link->log.size());
        // The first stop is kept and later ones do not replace it; the session itself plays on to
        // its end.
        if (record->ended_early.empty() && link->state != LINK_PLAYING)
            record->ended_early = std::string(m == HOST ? "the host's" : "the joiner's") +
                                  " link stopped playing at " + std::to_string(session_seconds()) + " s";
    }
}

SessionRecord play_session(const SessionPlan &plan)
{
    SessionRecord record = {};
    // The network is started at the first session of the program, and the answer is kept for later
    // ones. A failure gives an empty record, with joined false.
    static bool started = start_network();
    if (!started)
        return record;
    Station *stations = new Station[MACHINES]{};
    std::string why;
    if (!open_host(&stations[HOST].link, 0, &why)) {
        record.ended_early = why;
        delete[] stations;
        return record;
    }
    auto relay = open_virtual_relay(stations[HOST].link.door.port, plan.link);
    // The host is seated before the join because its match runs during it; the joiner only after.
    // The seed's low half goes to the host and its high half, changed by 7, to the joiner: seed 5
    // gives 5 and 7, so they do not play alike.
    seat_station(&stations[HOST], RIGHT_SIDE, plan.level, (unsigned)plan.seed);
    record.joined = join(&stations[HOST], &stations[JOINER], relay.get());
    seat_station(&stations[JOINER], LEFT_SIDE, plan.level, (unsigned)(plan.seed >> 32) ^ 7u);
    int64_t start = session_us();
    record.resident_kib_start = resident_kib();
    record.heap_kib_start = heap_kib();
    stations[HOST].next_pass_us = start;
    // Both then pass at the same interval, so this offset between them lasts: seed 20000 puts the
    // joiner 3334 microseconds after the host.
    stations[JOINER].next_pass_us = start + (int64_t)(plan.seed % PASS_US);
    int64_t end = start + us_of(plan.seconds), settled = end + us_of(SETTLE_SECONDS);
    PlanState state = {};
    long passes[MACHINES] = {};
    while (record.joined && session_us() < settled) {
        // Nothing happens between these moments, so the clock can jump to the nearest. It is never
        // set back, even if a packet was due a little earlier.
        int64_t next = std::min({stations[HOST].next_pass_us, stations[JOINER].next_pass_us,
                                 relay_next_due(relay.get())});
        set_session_us(std::max(next, session_us()));
        pass_relay(relay.get(), session_us());
        if (session_us() < end)
            follow_plan(plan, start, stations, &state);
        for (int m = 0; m < MACHINES; m++) {
            Station *station = &stations[m];
            if (session_us() < station->next_pass_us)
                continue;
            // Moved on before the stall is looked at, so passes missed in a stall are not made up
            // afterwards, and the clock still has a next moment to go to.
            station->next_pass_us += PASS_US;
            if (session_us() < station->stalled_until_us) {
                station->last_step_at = -1;
                continue;
            }
            pass_station(station, &stations[1 - m], &record.screens[m], passes[m]++);
            // Called after each machine, so what it just sent gets its delay from this moment and
            // not from the next turn of the loop.
            pass_relay(relay.get(), session_us());
        }
        watch_the_stall(stations, &state, &record);
        if ((double)(session_us() - state.stall_ended_us) / 1e6 > AFTER_STALL_SECONDS)
            end_stall_watch(&state, &record);
        note_links(stations, &record);
    }
    // Enters a stall whose ten seconds were cut short by the session's end.
    end_stall_watch(&state, &record);
    // Measured while both matches and links are still held, so that it compares with the figures
    // at the start.
    record.resident_kib_end = resident_kib();
    record.heap_kib_end = heap_kib();
    finish(stations, &record);
    delete[] stations;
    return record;
}

SessionPlan evening_plan(double seconds, const RelayImpairment &link, uint64_t seed, bool stalls)
{
    SessionPlan plan = {};
    plan.seconds = seconds;
    plan.link = link;
    plan.level = LEVEL_NORMAL;
    plan.seed = seed;
    plan.space_after_end = 2.0;
    uint64_t draw = seed * 6364136223846793005ull + 1442695040888963407ull;
    auto next = [&draw](int below) {
        // The top 31 bits are used, as the low bits of such a generator repeat after short runs.
        // The result runs from 0 to below - 1, and the same seed draws the same plan.
        draw = draw * 6364136223846793005ull + 1442695040888963407ull;
        return (int)((draw >> 33) % (uint64_t)below);
    };
    // A pause every four to six minutes, of five seconds to a minute; a
    // stall of three seconds between two pauses.
    for (double at = 60 + next(120); at < seconds - 30; at += 240 + next(120)) {
        // Values in braces are worked out from left to right, so the draws come in a fixed order
        // and the plan does not depend on the compiler.
        PlannedPause pause = {at, 5.0 + next(55), (Machine)next(2), next(2) == 1};
        plan.pauses.push_back(pause);
        // The stall starts at most 59 + 60 + 59 = 178 seconds after the pause began, and the next
        // pause is at least 240 after it, so the two do not meet.
        if (stalls && at + 150 < seconds - 30)
            plan.stalls.push_back({at + pause.seconds + 60 + next(60), 3.0, (Machine)next(2)});
    }
    return plan;
}
