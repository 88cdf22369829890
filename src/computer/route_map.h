// Every path length on a board at once: the computer asks thousands of them
// a decision when it plays games ahead, far too many for a search each.
// The walls never change during a game, so the map is measured once for
// them and again only when a board with other walls comes.
#pragma once

#include <cstdint>

#include "computer/paths.h"

constexpr int CELLS = BOARD_ROWS * BOARD_COLS;

// A cell as one number: row * BOARD_COLS + column.
inline int cell_of(int row, int column)
{
    return row * BOARD_COLS + column;
}

struct Exit {
    unsigned move;  // MOVE_RIGHT and so on
    int16_t cell;   // where it leads
};

struct RouteMap {
    bool measured;     // false until the first board comes
    bool wall[CELLS];  // the walls it was measured for
    // Steps from one cell to another; UNREACHABLE between cells no way
    // joins, and from or to a wall.
    int16_t steps[CELLS][CELLS];
    // Each cell's reachable cells, nearest first, the cell itself the
    // first: the search for the nearest coin stops at the first coin.
    int16_t nearest_first[CELLS][CELLS];
    int16_t reachable[CELLS];
    // The open neighbours of a cell in the rules' order: right, left, down, up.
    Exit exits[CELLS][4];
    int8_t exit_count[CELLS];
};

// Whether a coin lies on the cell.
inline bool coin_at(const Board board, int cell)
{
    return board[cell / BOARD_COLS][cell % BOARD_COLS] == TILE_PICKUP;
}

// Measures the map for the board's walls, unless it already holds them.
void update_route_map(RouteMap *map, const Board board);

// The move from one cell one step nearer to another, the first in the rules'
// order, as move_towards takes it; 0 when there is none.
unsigned route_move(const RouteMap *map, int from, int to);

// As route_move, but straight on, the move `ahead`, wherever that is one
// step nearer too: a player who pays for each turn takes the way with the
// fewest where it can.
unsigned straight_route_move(const RouteMap *map, int from, int to, unsigned ahead);
