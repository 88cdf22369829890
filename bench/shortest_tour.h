// The yardstick for a player alone on the board: a short walk over every
// coin from the start, as a standard travelling-salesman heuristic finds it.
#pragma once

#include "rules/game_state.h"

// Steps of a walk from the side's player over every coin it can reach:
// the nearest-neighbour tour over path lengths, improved by 2-opt and by
// moving single coins elsewhere until neither shortens it, then kicked out
// of that local best and improved again, a thousand times (iterated local
// search).
int shortest_tour_steps(const GameState *game, Side side);
