/*
 * Paces runs by moving last, a clock's only state, forward.
 */
#include "match/clock.h"

bool clock_due(Clock *clock, double now)
{
    if (now < clock->last + STEP_INTERVAL)
        return false;
    clock->last += STEP_INTERVAL;
    // With last 1.0 and now 1.35, 1.1 would leave another run due, so last becomes 1.35.
    if (now >= clock->last + STEP_INTERVAL)
        clock->last = now;
    return true;
}

void delay_clock(Clock *clock, double seconds)
{
    clock->last += seconds;
}
