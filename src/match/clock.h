// The clocks that pace the game: players step and the animation moves on
// ten times a second, whatever the pass rate.
#pragma once

// Both clocks, movement and animation, run on this interval: ten steps and
// ten frames a second.
constexpr double STEP_INTERVAL = 0.1;

struct Clock {
    double last;  // when it last fell due, on the al_get_time clock
};

// True, and the clock runs, when now is an interval or more after it last
// fell due. It keeps its cadence: the next run falls due an interval after
// this one fell due, not after the pass that ran it, so passes of any rate
// give ten runs a second. A pass late by more than an interval runs it
// once, not in a burst, and the cadence starts again from that pass.
bool clock_due(Clock *clock, double now);

// Puts the clock's next run off by the given seconds, as after a pause, so
// that it picks up where it stood.
void delay_clock(Clock *clock, double seconds);
