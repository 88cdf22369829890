// Whom the tournament and the tests set the computer against: a child and a
// quick player (person.h), and the walker that never hesitates (walker.h),
// kept as the reference of a perfectly greedy player.
#pragma once

#include <random>

#include "person.h"

enum Model { MODEL_CHILD, MODEL_QUICK, MODEL_PERFECT, MODELS };

extern const char *const MODEL_NAMES[MODELS];

struct Opponent {
    Model model;
    Person person;                // the child and the quick player
    std::mt19937 walker_random;   // the perfect walker's ties
};

// An opponent for a new game, its chances drawn from the seed.
void start_opponent(Opponent *opponent, Model model, unsigned seed);

unsigned opponent_moves(Opponent *opponent, const GameState *game, Side side);
