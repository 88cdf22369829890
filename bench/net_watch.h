// What the network benchmark reads of one match, pass by pass, from the
// match's own state (nothing in the game is changed for it): when it
// began and ended, its stalls, its corrections, when each of its steps was
// first played, when the other machine's commands came, and how long a
// key of the local player would have taken to reach its step.
#pragma once

#include <cstdint>
#include <vector>

#include "match/match.h"

struct MatchWatch {
    double last_pass_at;       // -1 before the first pass
    double began_at;           // the first step, -1 before it
    double over_at;            // the pass that showed the end, -1 while the game is on
    long steps_at_over;        // steps played when the end showed
    long decided_seen;         // the match's decided, as last seen
    long through_seen;         // the remote inbox's through, as last seen
    long corrections_seen;
    int correction_events;     // passes that played steps anew

    std::vector<double> decided_at;  // by step: when this machine first played it

    // Stalls: runs of passes that stood still for the other machine.
    bool stalled;
    double stall_from;
    double stall_seconds;
    int stalls;
    double longest_stall;
    std::vector<float> stall_lengths;
    std::vector<double> stall_ends;   // when each ended, on the steady clock

    // A key pressed at a moment between two passes counts at the first step
    // played from the pass after it: as the keys' seat takes it.
    uint64_t key_draws;
    std::vector<double> keys_waiting;
    std::vector<float> key_to_move;

    // From the other machine's first play of a step to its command here.
    std::vector<float> others_shown;

    // The benchmark's own pace: passes that came a refresh or more late
    // (a busy machine), which lengthen every figure above.
    long passes;
    long late_passes;
    double longest_gap;
    double longest_gap_ended;   // on the steady clock
};

// Two refreshes between passes: one was missed.
constexpr double LATE_PASS_SECONDS = 2.0 / 60;

void start_watch(MatchWatch *watch, uint64_t seed);

// Whether the game is on at this match: begun and not over.
bool watch_playing(const MatchWatch *watch);

// After serve_link: the other machine's commands that came. `other` is the
// other machine's watch, for when it played those steps.
void watch_inbox(MatchWatch *watch, const Match *match, const MatchWatch *other, double now);

// After run_match, with what it gave back (an empty pass when the match
// did not run).
void watch_pass(MatchWatch *watch, const Match *match, const MatchPass *pass, double now);

// Seconds of play: from the first step to the end, or to now.
double play_seconds(const MatchWatch *watch, double now);

// Ends a stall still running at the end of the measurement.
void end_watch(MatchWatch *watch, double now);
