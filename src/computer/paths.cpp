/*
 * Floods the board outwards from one cell to fill a table of step counts, then reads a move off
 * such a table by finding a neighbour whose count is one lower.
 */
#include "computer/paths.h"

#include "rules/directions.h"

void measure_distances(const Board board, int row, int column, Distances distances)
{
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            distances[r][c] = UNREACHABLE;
    int16_t queue[BOARD_ROWS * BOARD_COLS];
    int head = 0, tail = 0;
    distances[row][column] = 0;
    queue[tail++] = (int16_t)(row * BOARD_COLS + column);
    while (head < tail) {
        int cell = queue[head++];
        int r = cell / BOARD_COLS, c = cell % BOARD_COLS;
        for (const Way &next : WAYS) {
            int nr = r + next.row_step, nc = c + next.column_step;
            if (!open_cell(board, nr, nc) || distances[nr][nc] != UNREACHABLE)
                continue;
            // Setting the count before queueing keeps a cell from entering twice, so one queue
            // slot per cell is enough.
            distances[nr][nc] = (int16_t)(distances[r][c] + 1);
            queue[tail++] = (int16_t)(nr * BOARD_COLS + nc);
        }
    }
}

unsigned move_towards(const Distances distances, int row, int column)
{
    int here = distances[row][column];
    // At 0 the loop below would look for -1, which is UNREACHABLE, and could pick a wall.
    if (here <= 0)
        return 0;
    for (const Way &next : WAYS) {
        int nr = row + next.row_step, nc = column + next.column_step;
        if (nr >= 0 && nr < BOARD_ROWS && nc >= 0 && nc < BOARD_COLS &&
            distances[nr][nc] == here - 1)
            return next.move;
    }
    return 0;
}
