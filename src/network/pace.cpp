/*
 * Estimates how far this machine's steps lead the other's and keeps the round trips behind that
 * estimate. steps_ahead carries both step counts forward to the same moment, and pace_holds
 * compares the difference with the limit.
 */
#include "network/pace.h"

// A machine's steps to the fraction: the part of an interval since its last.
static double steps_now(long steps, double since, double step_seconds)
{
    return (double)steps + since / step_seconds;
}

double steps_ahead(const PaceSample *sample, long own_steps, double own_since, double now,
                   double step_seconds)
{
    if (sample->heard_at <= 0)
        return 0;
    // Held to one interval while the other's time below runs on, so waiting shrinks the lead;
    // uncapped, both would grow alike and the wait would not end by itself.
    double own = steps_now(own_steps, own_since < step_seconds ? own_since : step_seconds, step_seconds);
    double since_theirs = sample->their_since + now - sample->heard_at + sample->one_way;
    return own - steps_now(sample->their_steps, since_theirs, step_seconds);
}

bool pace_holds(const PaceSample *sample, long own_steps, double own_since, double now,
                double step_seconds)
{
    return steps_ahead(sample, own_steps, own_since, now, step_seconds) > AHEAD_STEPS_MAX;
}

void add_round_trip(RoundTrips *trips, double seconds)
{
    trips->seconds[trips->next] = seconds;
    trips->next = (trips->next + 1) % ROUND_TRIPS_KEPT;
    // Once full, count stays put and next overwrites the oldest.
    if (trips->count < ROUND_TRIPS_KEPT)
        trips->count++;
}

double shortest_round_trip(const RoundTrips *trips, double otherwise)
{
    if (trips->count == 0)
        return otherwise;
    double shortest = trips->seconds[0];
    for (int i = 1; i < trips->count; i++)
        if (trips->seconds[i] < shortest)
            shortest = trips->seconds[i];
    return shortest;
}
