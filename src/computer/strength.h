// The computer's strength as a person's limits: how long it takes to turn,
// how often it hesitates, how far ahead it plans. One scale runs from easy
// (0) through normal (1) to hard (2); the levels are points on it, and auto
// moves along it from game to game.
#pragma once

#include "computer/level.h"

struct Strength {
    double turn_steps;  // steps it stands at a change of direction, on average
    double hesitation;  // the chance that a step walked is followed by one stood
    int look_ahead;     // steps played ahead a decision to order its coins; 0
                        // heads for the nearest coin
};

constexpr double EASY_STRENGTH = 0.0;
constexpr double NORMAL_STRENGTH = 1.0;
constexpr double HARD_STRENGTH = 2.0;

// Where a level starts on the scale: auto at normal.
double level_strength(Level level);

// The limits at a point of the scale, between the levels' own.
Strength strength_at(double strength);

// Auto after a game: stronger after a game it won by little or lost,
// weaker after one it won by much, by less as the games go on.
// `games` is how many it has learnt from before this one.
double learn_from_margin(double strength, int margin, int games);
