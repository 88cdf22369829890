// People at the keys, as the tournament models them: each heads for a coin
// near it, as the walker does, but with a person's limits. A turn waits for
// the reaction to the picture, a step now and then goes by without a key (a
// glance at the score, a slip), and a child does not always see which coin
// is nearest. The computer's levels are measured against these, not only
// against the walker that never hesitates.
#pragma once

#include <random>

#include "rules/game_state.h"

struct PersonLimits {
    const char *name;
    int turn_steps;         // steps lost at each change of direction
    unsigned still_one_in;  // stands still one step in this many; 0 never
    int choices;            // its next coin is one of this many nearest
};

// A quick player: reacts to a corner within a step and slips now and then.
constexpr PersonLimits QUICK_PERSON = {"quick", 1, 10, 1};
// A child: slower to turn, looks away more often, and goes for any of the
// few coins nearest to it rather than the nearest.
constexpr PersonLimits CHILD_PERSON = {"child", 2, 5, 3};

struct Person {
    PersonLimits limits;
    std::mt19937 random;
    int target_row, target_column;  // the coin it walks to; -1 for none
    unsigned heading;               // the key it held last; 0 before its first step
    int still;                      // steps since it last moved
};

// A person for a new game, its chances drawn from the seed.
void start_person(Person *person, PersonLimits limits, unsigned seed);

// The key the person holds for the coming step: one move, or 0.
unsigned person_moves(Person *person, const GameState *game, Side side);
