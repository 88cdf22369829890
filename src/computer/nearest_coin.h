// The nearest coin by path length: what a greedy player heads for, and so
// the computer's picture of such an opponent.
#pragma once

#include <random>

#include "computer/route_map.h"

// The chance behind the ties: cheap to seed and to copy, as the games the
// computer plays ahead throw it often.
typedef std::minstd_rand Dice;

// The cell of the coin nearest to a cell, of several equally near one at
// random; -1 when no coin can be reached. A coin on the cell itself does not
// count: whoever stands there has it already.
int nearest_coin(const RouteMap *map, const Board board, int from, Dice *dice);

// The move of a greedy player on the side: one step towards its nearest
// coin, or 0 when no coin can be reached.
unsigned greedy_move(const RouteMap *map, const GameState *game, Side side, Dice *dice);
