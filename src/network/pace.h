// Both machines step at the same moments. Each one says, with every
// message, how many steps it has played; from that, the time since, and
// half the way there and back, this machine reckons where the other stands
// now. The one ahead by more than AHEAD_STEPS_MAX waits for the other; the
// one behind plays on at its own pace, so that a stall of the other
// machine costs this machine's player no more than the wait it said.
#pragma once

// A step ahead is the most two machines in step differ by: each steps at a
// moment of its own within the interval, and the reckoning of where the
// other stands counts only whole steps it said it had played.
constexpr double AHEAD_STEPS_MAX = 1.0;

// What the other machine said of its steps, and when it came.
struct PaceSample {
    long their_steps;
    double heard_at;     // on the link's clock; 0 before anything came
    double one_way;      // half the round trip, seconds
};

// How many steps this machine, at `own_steps`, is ahead of where the other
// stands now; 0 before the other said anything.
double steps_ahead(const PaceSample *sample, long own_steps, double now, double step_seconds);

// Whether this machine waits for the other before its next step.
bool pace_holds(const PaceSample *sample, long own_steps, double now, double step_seconds);
