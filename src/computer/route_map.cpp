/*
 * Searches the board from every open cell and keeps the path lengths as tables, so that a route
 * question later is a few lookups. update_route_map has to run first, as both move functions read
 * steps and exits without looking at measured. Only walls are compared with the board, so a coin
 * taken leaves the tables standing.
 */
#include "computer/route_map.h"

#include "rules/directions.h"

static bool same_walls(const RouteMap *map, const Board board)
{
    for (int cell = 0; cell < CELLS; cell++)
        if (map->wall[cell] != (board[cell / BOARD_COLS][cell % BOARD_COLS] == TILE_WALL))
            return false;
    return true;
}

static void measure_from(RouteMap *map, const Board board, int from)
{
    Distances distances;
    measure_distances(board, from / BOARD_COLS, from % BOARD_COLS, distances);
    for (int cell = 0; cell < CELLS; cell++)
        map->steps[from][cell] = distances[cell / BOARD_COLS][cell % BOARD_COLS];

    // Buckets by distance keep the cells nearest first.
    int16_t at_distance[CELLS + 1] = {};
    for (int cell = 0; cell < CELLS; cell++)
        if (map->steps[from][cell] != UNREACHABLE)
            at_distance[map->steps[from][cell] + 1]++;
    // Running sums turn the counts into first slots: distances 0, 1, 1, 2 start at slots 0, 1 and
    // 3.
    for (int d = 1; d <= CELLS; d++)
        at_distance[d] += at_distance[d - 1];
    map->reachable[from] = at_distance[CELLS];
    for (int cell = 0; cell < CELLS; cell++)
        if (map->steps[from][cell] != UNREACHABLE)
            map->nearest_first[from][at_distance[map->steps[from][cell]]++] = (int16_t)cell;
}

static void find_exits(RouteMap *map, const Board board, int cell)
{
    int row = cell / BOARD_COLS, column = cell % BOARD_COLS;
    map->exit_count[cell] = 0;
    for (const Way &next : WAYS) {
        int r = row + next.row_step, c = column + next.column_step;
        if (!open_cell(board, r, c))
            continue;
        map->exits[cell][map->exit_count[cell]++] = Exit{next.move, (int16_t)cell_of(r, c)};
    }
}

void update_route_map(RouteMap *map, const Board board)
{
    // measured is tested first: before the first board, wall holds nothing to compare.
    if (map->measured && same_walls(map, board))
        return;
    map->measured = true;
    for (int cell = 0; cell < CELLS; cell++)
        map->wall[cell] = board[cell / BOARD_COLS][cell % BOARD_COLS] == TILE_WALL;
    for (int cell = 0; cell < CELLS; cell++) {
        find_exits(map, board, cell);
        if (map->wall[cell]) {
            for (int to = 0; to < CELLS; to++)
                map->steps[cell][to] = UNREACHABLE;
            // Hides the wall's row of nearest_first, which is not refilled here.
            map->reachable[cell] = 0;
            continue;
        }
        measure_from(map, board, cell);
    }
}

unsigned route_move(const RouteMap *map, int from, int to)
{
    // Read from the target's row, as a path is as long either way; 0 means already there.
    int here = map->steps[to][from];
    if (here <= 0)
        return 0;
    for (int i = 0; i < map->exit_count[from]; i++)
        if (map->steps[to][map->exits[from][i].cell] == here - 1)
            return map->exits[from][i].move;
    return 0;
}

unsigned straight_route_move(const RouteMap *map, int from, int to, unsigned ahead)
{
    int here = map->steps[to][from];
    // A target two right and one down on open floor is 3 steps off, and both exits leave 2: ahead
    // down keeps down, where route_move takes right.
    for (int i = 0; i < map->exit_count[from]; i++) {
        const Exit *exit = &map->exits[from][i];
        if (exit->move == ahead && here > 0 && map->steps[to][exit->cell] == here - 1)
            return ahead;
    }
    return route_move(map, from, to);
}
