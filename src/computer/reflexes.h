// The computer's hands at the keys: a move it has chosen comes as a
// person's would, a turn only after the reaction to the corner, and now and
// then a step lost between two steps walked.
#pragma once

#include <random>

#include "computer/strength.h"

struct Reflexes {
    unsigned heading;  // the move it made last; 0 before its first in a game
    int still;         // steps stood since then
    int turn_wait;     // steps it must stand before its next turn
};

void start_reflexes(Reflexes *reflexes);

// The move to make of the one chosen: that one, or 0 for a step stood.
// Never two steps lost in a row to hesitation, and a turn waits at most the
// level's turn steps rounded up: it stands no longer than a person who
// reacts to the picture.
unsigned reflex_move(Reflexes *reflexes, const Strength *limits, unsigned move,
                     std::mt19937 *random);
