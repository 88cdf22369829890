// The game's clock in tests: al_get_time is wrapped at link time and reads
// these two values instead of the real clock.
#pragma once

// What the next reading returns.
extern double fake_time;
// Added to fake_time after every reading, so that two readings in a row can
// be told apart; 0 by default.
extern double fake_time_per_reading;
