// The network's own clock, in a file of its own: tests that play a session
// of hours in minutes drive it (and the library's, enet_time_get) in place
// of the real one, as others drive al_get_time.
#pragma once

// Seconds on the steady clock, so that a join can be timed before the
// library's clock starts.
double link_seconds();
