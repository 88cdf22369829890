#include "network/pace.h"

double steps_ahead(const PaceSample *sample, long own_steps, double now, double step_seconds)
{
    if (sample->heard_at <= 0)
        return 0;
    double since_sent = now - sample->heard_at + sample->one_way;
    double theirs_now = (double)sample->their_steps + since_sent / step_seconds;
    return (double)own_steps - theirs_now;
}

bool pace_holds(const PaceSample *sample, long own_steps, double now, double step_seconds)
{
    return steps_ahead(sample, own_steps, now, step_seconds) > AHEAD_STEPS_MAX;
}
