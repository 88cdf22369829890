// The relay's random draws: a generator of our own rather than <random>'s
// distributions, whose results differ between standard libraries, so that a
// seed gives the same decisions wherever the relay is built.
#pragma once

#include <cstdint>

struct Random {
    uint64_t state;
};

Random seeded_random(uint64_t seed);

// The next 64 random bits (SplitMix64).
uint64_t next_random(Random *random);

// A fraction in [0, 1), from the top 53 bits of the next draw.
double random_fraction(Random *random);
