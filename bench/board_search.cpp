/*
 * Fills a grid with walking distances from one cell, then reads moves off it by looking for a
 * neighbour whose distance is one less. A caller runs count_steps first and hands the same grid to
 * the other two functions. The order of NEIGHBOURS decides which of several equally short ways
 * step_nearer takes.
 */
#include "board_search.h"

#include "rules/commands.h"

struct Neighbour {
    unsigned move;
    int row_step, column_step;
};

static const Neighbour NEIGHBOURS[] = {
    {MOVE_RIGHT, 0, +1},
    {MOVE_LEFT, 0, -1},
    {MOVE_DOWN, +1, 0},
    {MOVE_UP, -1, 0},
};

static bool inside(int row, int column)
{
    return row >= 0 && row < BOARD_ROWS && column >= 0 && column < BOARD_COLS;
}

void count_steps(const Board board, int row, int column, StepsTo steps)
{
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            steps[r][c] = FAR_AWAY;
    // One slot per cell is enough: a cell gets its distance before it is queued, so it is never
    // queued twice.
    int queue[BOARD_ROWS * BOARD_COLS];
    int head = 0, tail = 0;
    steps[row][column] = 0;
    queue[tail++] = row * BOARD_COLS + column;
    while (head < tail) {
        int r = queue[head] / BOARD_COLS, c = queue[head] % BOARD_COLS;
        head++;
        for (const Neighbour &next : NEIGHBOURS) {
            int nr = r + next.row_step, nc = c + next.column_step;
            if (!inside(nr, nc) || board[nr][nc] == TILE_WALL || steps[nr][nc] != FAR_AWAY)
                continue;
            steps[nr][nc] = (int16_t)(steps[r][c] + 1);
            queue[tail++] = nr * BOARD_COLS + nc;
        }
    }
}

bool leads_nearer(const StepsTo steps, int row, int column, unsigned move)
{
    // At the origin here is 0, and here - 1 would equal FAR_AWAY and match a wall, hence the test
    // for here > 0.
    int here = steps[row][column];
    for (const Neighbour &next : NEIGHBOURS) {
        int nr = row + next.row_step, nc = column + next.column_step;
        if (next.move == move)
            return here > 0 && inside(nr, nc) && steps[nr][nc] == here - 1;
    }
    return false;
}

unsigned step_nearer(const StepsTo steps, int row, int column)
{
    for (const Neighbour &next : NEIGHBOURS)
        if (leads_nearer(steps, row, column, next.move))
            return next.move;
    return 0;
}
