// Both machines step at the same moments. Each one says, with every
// message, how many steps it has played and how long ago the last was;
// from that, the time since it came, and half the way there and back, this
// machine reckons where the other stands now, to the fraction of a step.
// The one ahead by more than AHEAD_STEPS_MAX waits for the other; the one
// behind plays on at its own pace, so that a stall of the other machine
// costs this machine's player no more than the wait it said.
#pragma once

// Each steps at a moment of its own within the interval: held to half an
// interval apart, the two differ by a step at the most at any moment.
constexpr double AHEAD_STEPS_MAX = 0.5;

// The round trips timed lately, for half of the shortest: the time a
// message takes when nothing holds it up. A stall of either machine times
// one round trip of seconds, which the shortest passes over.
constexpr int ROUND_TRIPS_KEPT = 16;
struct RoundTrips {
    double seconds[ROUND_TRIPS_KEPT];
    int count;
    int next;
};
void add_round_trip(RoundTrips *trips, double seconds);
// The shortest kept, or `otherwise` before any was timed.
double shortest_round_trip(const RoundTrips *trips, double otherwise);

// What the other machine said of its steps, and when it came.
struct PaceSample {
    long their_steps;
    double their_since;  // seconds since the last of them, when it was said
    double heard_at;     // on the link's clock; 0 before anything came
    double one_way;      // half the round trip, seconds
};

// How many steps this machine, at `own_steps` the last of which it took
// `own_since` seconds ago, is ahead of where the other stands now, both to
// the fraction of a step (a machine due to step counts as a whole step
// on); 0 before the other said anything.
double steps_ahead(const PaceSample *sample, long own_steps, double own_since, double now,
                   double step_seconds);

// Whether this machine waits for the other before its next step.
bool pace_holds(const PaceSample *sample, long own_steps, double own_since, double now,
                double step_seconds);
