/*
 * Finds shortest walks between board cells and turns single steps into directions and facings.
 * Both public searches run one breadth-first search and differ only in the test that ends it; the
 * search moves with step, and direction_of gives the direction back from two neighbouring cells.
 */
#include "route.h"

#include <algorithm>
#include <deque>

std::string cell_text(Cell cell)
{
    return "(" + std::to_string(cell.row) + ", " + std::to_string(cell.column) + ")";
}

// Meant for neighbouring cells: a column difference wins over a row difference, and equal cells
// give UP.
Direction direction_of(Cell from, Cell to)
{
    if (to.column > from.column)
        return RIGHT;
    if (to.column < from.column)
        return LEFT;
    return to.row > from.row ? DOWN : UP;
}

Cell step(Cell from, Direction direction)
{
    // Indexed by Direction, so both tables must keep its order: right, left, down, up.
    static const int rows[] = {0, 0, 1, -1}, columns[] = {1, -1, 0, 0};
    return Cell{from.row + rows[direction], from.column + columns[direction]};
}

Facing facing_of(Direction direction)
{
    static const Facing facings[] = {FACING_RIGHT, FACING_LEFT, FACING_DOWN, FACING_UP};
    return facings[direction];
}

// Breadth-first search from `from` until a cell for which `wanted` holds.
template <class Wanted>
static std::vector<Cell> search(const int tiles[BOARD_ROWS][BOARD_COLS], Cell from,
                                Wanted wanted)
{
    Cell none{-1, -1};
    std::vector<Cell> came_from(BOARD_ROWS * BOARD_COLS, none);
    std::deque<Cell> open{from};
    // The start is its own predecessor, which marks it as seen.
    came_from[from.row * BOARD_COLS + from.column] = from;
    while (!open.empty()) {
        Cell cell = open.front();
        open.pop_front();
        if (!(cell == from) && wanted(cell)) {
            std::vector<Cell> way;
            for (Cell c = cell; !(c == from); c = came_from[c.row * BOARD_COLS + c.column])
                way.push_back(c);
            std::reverse(way.begin(), way.end());
            return way;
        }
        for (Direction d : {RIGHT, LEFT, DOWN, UP}) {
            Cell next = step(cell, d);
            // The bounds come first because they guard the two lookups after them.
            if (next.row < 0 || next.row >= BOARD_ROWS || next.column < 0 ||
                next.column >= BOARD_COLS ||
                tiles[next.row][next.column] == 2 ||
                !(came_from[next.row * BOARD_COLS + next.column] == none))
                continue;
            came_from[next.row * BOARD_COLS + next.column] = cell;
            open.push_back(next);
        }
    }
    return {};
}

// Only the pickup must lie in the area; the way to it may cross other columns.
std::vector<Cell> way_to_nearest_pickup(const int tiles[BOARD_ROWS][BOARD_COLS], Cell from,
                                        Area area)
{
    return search(tiles, from,
                  [&](Cell c) { return area.holds(c) && tiles[c.row][c.column] == 1; });
}

// Also empty when `from` equals `to`, since the search never accepts its start.
std::vector<Cell> way_to(const int tiles[BOARD_ROWS][BOARD_COLS], Cell from, Cell to)
{
    return search(tiles, from, [&](Cell c) { return c == to; });
}
