// The benchmark's own breadth-first search over the board, apart from the
// computer's: the opponents the computer is measured against walk by it, so
// that a fault in the computer's search cannot also shape them.
#pragma once

#include <cstdint>

#include "rules/game_state.h"

constexpr int16_t FAR_AWAY = -1;  // no way leads there

typedef int16_t StepsTo[BOARD_ROWS][BOARD_COLS];

// Steps from (row, column) to every cell, through cells that are not walls.
void count_steps(const Board board, int row, int column, StepsTo steps);

// The move from (row, column) to a neighbour one step nearer to where the
// steps were counted from, tried right, left, down, up; 0 when there is
// none.
unsigned step_nearer(const StepsTo steps, int row, int column);

// Whether the move from (row, column) leads to a neighbour one step nearer
// to where the steps were counted from.
bool leads_nearer(const StepsTo steps, int row, int column, unsigned move);
