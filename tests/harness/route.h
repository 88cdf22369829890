// Ways over the board for the players to walk in the tests. The harness
// keeps this search of its own on purpose rather than use the game's
// (src/game/paths.cpp): the tests walk the game's players by it and judge
// what the game shows, so it must not share a mistake of the game's.
#pragma once

#include <string>
#include <vector>

#include "reference.h"

struct Cell {
    int row, column;
    bool operator==(const Cell &other) const = default;
};

// As (row, column), for failure messages.
std::string cell_text(Cell cell);

Direction direction_of(Cell from, Cell to);
Cell step(Cell from, Direction direction);
Facing facing_of(Direction direction);

// A part of the board, columns first..last, that one player walks.
struct Area {
    int first_column, last_column;
    bool holds(Cell cell) const
    {
        return cell.column >= first_column && cell.column <= last_column;
    }
};

// The cells from `from` (not included) to the nearest pickup in the area,
// over the open cells of the board; empty when the area has none left.
// tiles is the board as a picture shows it (-1 where unknown counts as
// open).
std::vector<Cell> way_to_nearest_pickup(const int tiles[BOARD_ROWS][BOARD_COLS], Cell from,
                                        Area area);

// The cells from `from` (not included) to `to` over open cells.
std::vector<Cell> way_to(const int tiles[BOARD_ROWS][BOARD_COLS], Cell from, Cell to);
