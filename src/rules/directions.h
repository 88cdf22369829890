// The four ways a player may go, and the cells it may enter: the one
// statement of both, for the rules and for every search over the board.
#pragma once

#include "rules/commands.h"

struct Way {
    unsigned move;  // MOVE_RIGHT and so on
    int row_step, column_step;
    int32_t flags;  // the player's facing after a move this way
    float angle;
};

// In the order the rules try them: right, left, down, up.
extern const Way WAYS[4];

// Inside the board and no wall: the code, as a signed number, at most that
// of a pickup.
inline bool open_cell(const Board board, int row, int column)
{
    return row >= 0 && row < BOARD_ROWS && column >= 0 && column < BOARD_COLS &&
           board[row][column] <= TILE_PICKUP;
}
