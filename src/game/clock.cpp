/*
 * Each clock is one stored time: clock_due overwrites it with now, delay_clock shifts it.
 */
#include "game/clock.h"

bool clock_due(Clock *clock, double now)
{
    double due = clock->last + STEP_INTERVAL;
    if (clock->strictly_later ? now <= due : now < due)
        return false;
    clock->last = now;
    return true;
}

void delay_clock(Clock *clock, double seconds)
{
    clock->last += seconds;
}
