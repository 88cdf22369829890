// Ways over the board: how many steps a player needs from one cell to
// every other, through cells it may enter.
#pragma once

#include <cstdint>

#include "rules/game_state.h"

constexpr int16_t UNREACHABLE = -1;

typedef int16_t Distances[BOARD_ROWS][BOARD_COLS];

// Breadth first from (row, column) over the cells that are not walls.
void measure_distances(const Board board, int row, int column, Distances distances);

// The move from (row, column) to a neighbouring cell one step nearer to
// where the distances were measured from; 0 when there is none (the cell is
// that place, or no way leads there). Of several, the first in the rules'
// order: right, left, down, up.
unsigned move_towards(const Distances distances, int row, int column);
