// The clocks that pace the game: players step and the animation moves on
// at most once an interval, whatever the pass rate.
#pragma once

// Both clocks, movement and animation, run on this interval: ten steps and
// ten frames a second.
constexpr double STEP_INTERVAL = 0.1;

struct Clock {
    double last;          // when it last ran, on the al_get_time clock
    // The movement clock wants a reading strictly more than an interval
    // after it last ran; for the animation's exactly one interval is enough.
    bool strictly_later;
};

// True, and the clock runs at now, when now is an interval or more after it
// last ran. Runs at most once a call and never catches up: after a late
// pass the next run falls due an interval after this one.
bool clock_due(Clock *clock, double now);

// Puts the clock's next run off by the given seconds, as after a pause, so
// that it picks up where it stood.
void delay_clock(Clock *clock, double seconds);
