/*
 * Returns the scripted time, then advances it for the next reading.
 */
#include "fakes/fake_clock.h"

double fake_time = 0.0;
double fake_time_per_reading = 0.0;

extern "C" double __wrap_al_get_time()
{
    double now = fake_time;
    fake_time += fake_time_per_reading;
    return now;
}
