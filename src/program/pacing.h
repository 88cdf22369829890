// The pace of the frame loop: one pass a refresh of the screen the window
// is on, the process asleep in between.
#pragma once

#include <allegro5/allegro.h>

// Where the display does not say its refresh rate (Xvfb, many X servers
// for a window), the rate of the common screen.
constexpr int DEFAULT_REFRESH_RATE = 60;

struct Pacing {
    ALLEGRO_TIMER *timer;         // ticks once a refresh
    ALLEGRO_EVENT_QUEUE *queue;   // its ticks, and the window's events
    int rate;                     // refreshes a second
};

// The display's refresh rate, or DEFAULT_REFRESH_RATE where it says none.
int refresh_rate(ALLEGRO_DISPLAY *display);

// Starts the ticks. False when the library cannot make the timer or its
// queue; the loop then runs unpaced.
bool start_pacing(Pacing *pacing, ALLEGRO_DISPLAY *display);

// Sleeps until the next tick, or until the window has news (a close, a
// focus lost, a resize), which then waits for no tick. Ticks missed by a
// late pass are let go, not made up. Then asks the display's rate again,
// which the switch to full screen may have changed.
void wait_for_refresh(Pacing *pacing, ALLEGRO_DISPLAY *display);

void stop_pacing(Pacing *pacing);
