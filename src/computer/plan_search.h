// The planning computer's search: changes to its plan tried in games played
// ahead against its picture of the opponent, the better ones kept.
#pragma once

#include "computer/playout.h"

// Drops the coins that are gone or out of reach, then makes the plan
// `length` coins long: cut short, or lengthened by the nearest coin to the
// last that it lacks, again and again, as long as there are such coins.
void refill_plan(const RouteMap *map, const GameState *game, Side side, Plan *plan, int length);

// Tries changes to the plan until about `budget` steps have been played
// ahead; keeps each change that ends the games at least as well.
void improve_plan(const RouteMap *map, const GameState *game, Side side, Plan *plan,
                  Dice *dice, int budget);
