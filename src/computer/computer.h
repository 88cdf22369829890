// The computer player: it decides the moves of one side from the game it is
// handed, at one of the levels.
#pragma once

#include <random>

#include "computer/level.h"
#include "computer/playout.h"
#include "computer/reflexes.h"
#include "computer/route_map.h"

// About 360 KB, mostly its route map: keep one for a run, not on the stack
// of a small thread.
struct Computer {
    Level level;
    double strength;      // where it plays on the scale of strength.h
    int games_learnt;     // auto: the games it has moved its strength after
    std::mt19937 random;  // its only source of chance: the same seed, the same game
    Dice dice;            // the planning's chance, seeded from random
    RouteMap routes;

    // What it saw at its last decision, to tell a new game from the one it
    // played and an opponent who stands still from one who plays.
    int coins_left;
    int opponent_cell;
    int opponent_still;  // decisions in a row the opponent has not moved
    bool saw_the_end;    // of the game it plays: auto learns from it once

    Plan plan;  // the coins it means to take, in order
    Reflexes reflexes;
};

void start_computer(Computer *computer, Level level, unsigned seed);

// The moves for the side's player in the coming step: one move bit, or 0.
// It stands still when no coin can be reached, and otherwise only as a
// person does: a step or two to turn, now and then a step to look.
// Handed a game that is over, as the seat hands it until the next one
// starts, it moves nothing, and at auto learns from the margin.
unsigned computer_moves(Computer *computer, const GameState *game, Side side);
