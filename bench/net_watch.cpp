/*
 * Turns a match's state into times and counts by comparing it, at each call, with what the watch
 * saw before. start_watch must come first, since -1 marks the moments not yet reached. watch_pass
 * appends to this machine's decided_at, and watch_inbox reads that list in the other machine's
 * watch to time the commands that came. end_watch closes a stall still open.
 */
#include "net_watch.h"

#include "rules/step.h"

void start_watch(MatchWatch *watch, uint64_t seed)
{
    *watch = MatchWatch{};
    watch->last_pass_at = -1;
    watch->began_at = -1;
    watch->over_at = -1;
    watch->through_seen = -1;
    // A xorshift state of zero would stay zero, so the lowest bit is set: seeds 2 and 3 draw
    // alike.
    watch->key_draws = seed | 1;
}

bool watch_playing(const MatchWatch *watch)
{
    return watch->began_at >= 0 && watch->over_at < 0;
}

// A fraction in [0, 1) (xorshift64*): the key's moment within a pass.
static double next_fraction(uint64_t *state)
{
    *state ^= *state >> 12;
    *state ^= *state << 25;
    *state ^= *state >> 27;
    return double((*state * 0x2545f4914f6cdd1dull) >> 11) / double(1ull << 53);
}

void watch_inbox(MatchWatch *watch, const Match *match, const MatchWatch *other, double now)
{
    Side remote = remote_side(match);
    if (remote == SIDES)
        return;
    long through = match->seats[remote].inbox.through;
    for (long step = watch->through_seen + 1; step <= through; step++)
        if (watch_playing(watch) && step < (long)other->decided_at.size())
            watch->others_shown.push_back(float(now - other->decided_at[step]));
    // Moved on even when nothing was recorded, so a command that came outside play is not timed
    // later.
    watch->through_seen = through;
}

static void watch_stall(MatchWatch *watch, bool waiting, double now)
{
    if (waiting && !watch->stalled) {
        watch->stalled = true;
        watch->stall_from = now;
    } else if (!waiting && watch->stalled) {
        double length = now - watch->stall_from;
        watch->stalled = false;
        watch->stall_seconds += length;
        watch->stalls++;
        watch->stall_lengths.push_back(float(length));
        watch->stall_ends.push_back(now);
        if (length > watch->longest_stall)
            watch->longest_stall = length;
    }
}

void watch_pass(MatchWatch *watch, const Match *match, const MatchPass *pass, double now)
{
    // Read before began_at can change below, so the pass that plays the first step adds no gap,
    // key or stall.
    bool playing = watch_playing(watch);
    if (playing) {
        double since = watch->last_pass_at >= 0 ? now - watch->last_pass_at : 0;
        watch->passes++;
        watch->late_passes += since >= LATE_PASS_SECONDS;
        if (since > watch->longest_gap) {
            watch->longest_gap = since;
            watch->longest_gap_ended = now;
        }
        // With passes at 10.000 and 10.016, a draw of 0.25 puts the key at 10.012.
        watch->keys_waiting.push_back(now - since * next_fraction(&watch->key_draws));
    }
    // Steps first played this pass: the pass's time is when they were.
    for (long step = watch->decided_seen; step < match->decided; step++)
        watch->decided_at.push_back(now);
    if (match->decided > watch->decided_seen) {
        // Passes without a new step left their keys here, so a stall lengthens the wait of each.
        for (double key : watch->keys_waiting)
            watch->key_to_move.push_back(float(now - key));
        watch->keys_waiting.clear();
        if (watch->began_at < 0)
            watch->began_at = now;
    }
    watch->decided_seen = match->decided;
    if (match->corrections > watch->corrections_seen)
        watch->correction_events++;
    watch->corrections_seen = match->corrections;
    if (playing)
        watch_stall(watch, pass->waiting, now);

    bool over = game_over(&match->game);
    if (over && watch->over_at < 0 && watch->began_at >= 0) {
        // Closed before over_at is set: from then on neither watch_pass nor end_watch would close
        // it.
        watch_stall(watch, false, now);
        watch->keys_waiting.clear();
        watch->over_at = now;
        watch->steps_at_over = match->steps;
    } else if (!over && watch->over_at >= 0) {
        // A correction took the end back: the game goes on.
        watch->over_at = -1;
    }
    watch->last_pass_at = now;
}

double play_seconds(const MatchWatch *watch, double now)
{
    if (watch->began_at < 0)
        return 0;
    return (watch->over_at >= 0 ? watch->over_at : now) - watch->began_at;
}

void end_watch(MatchWatch *watch, double now)
{
    if (watch_playing(watch))
        watch_stall(watch, false, now);
}
