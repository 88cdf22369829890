// The benchmark's player: heads for the nearest coin by path length, a tie
// broken at random.
#pragma once

#include <random>

#include "rules/game_state.h"

// The move towards the nearest coin for the player of the side; 0 when no
// coin is left or none can be reached.
unsigned walk_to_nearest_coin(const GameState *game, Side side, std::mt19937 *random);
