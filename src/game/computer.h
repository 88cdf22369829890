// The computer player: it decides the moves of one side from the game it is
// handed, at one of three levels.
#pragma once

#include <random>

#include "game/playout.h"
#include "game/route_map.h"

enum Level { LEVEL_EASY, LEVEL_NORMAL, LEVEL_HARD, LEVELS };

// About 360 KB, mostly its route map: keep one for a run, not on the stack
// of a small thread.
struct Computer {
    Level level;
    std::mt19937 random;  // its only source of chance: the same seed, the same game
    Dice dice;            // the planning's chance, seeded from random
    RouteMap routes;

    // What it saw at its last decision, to tell a new game from the one it
    // played and an opponent who stands still from one who plays.
    int coins_left;
    int opponent_cell;
    int opponent_still;  // decisions in a row the opponent has not moved

    int target;  // easy: the coin it wanders to; -1 for none
    Plan plan;   // normal and hard: the coins it means to take, in order
};

void start_computer(Computer *computer, Level level, unsigned seed);

// The moves for the side's player in the coming step: one move bit, or 0
// only when no coin can be reached.
unsigned computer_moves(Computer *computer, const GameState *game, Side side);
