/*
 * Steps a 64-bit state and mixes it into each draw, so equal seeds give equal sequences.
 */
#include "random.h"

Random seeded_random(uint64_t seed)
{
    return Random{seed};
}

uint64_t next_random(Random *random)
{
    random->state += 0x9e3779b97f4a7c15ull;
    uint64_t z = random->state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double random_fraction(Random *random)
{
    // A double holds 53 bits exactly, so the greatest result is 1 - 2^-53 and never rounds up to
    // 1.
    return double(next_random(random) >> 11) * 0x1.0p-53;
}
