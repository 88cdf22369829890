#include <allegro5/base.h>
#include <allegro5/bitmap_draw.h>

#include "game/rules.h"

struct Move {
    unsigned move;  // MOVE_RIGHT and so on
    int row_step;
    int column_step;
    int flags;      // facing after the move
    float angle;
};

// Tried from the top: of several moves asked for, the first possible wins.
// The angles are the floats nearest 1.57 and 4.71, not quarter turns of pi.
static const Move MOVES[] = {
    {MOVE_RIGHT, 0, +1, 0, 0.0f},
    {MOVE_LEFT, 0, -1, ALLEGRO_FLIP_HORIZONTAL, 0.0f},
    {MOVE_DOWN, +1, 0, 0, 1.57f},
    {MOVE_UP, -1, 0, ALLEGRO_FLIP_VERTICAL, 4.71f},
};

static bool can_enter(const GameState *game, int row, int column)
{
    if (row < 0 || row >= BOARD_ROWS || column < 0 || column >= BOARD_COLS)
        return false;
    return game->board[row][column] <= TILE_PICKUP;
}

static void step_player(const GameState *game, Player *player, unsigned moves)
{
    for (const Move &move : MOVES) {
        int row = player->row + move.row_step;
        int column = player->column + move.column_step;
        if (!(moves & move.move) || !can_enter(game, row, column))
            continue;
        player->row = row;
        player->column = column;
        player->flags = move.flags;
        player->angle = move.angle;
        return;
    }
}

void step_players(GameState *game, const Commands *commands)
{
    for (int side = 0; side < SIDES; side++)
        step_player(game, &game->players[side], commands->moves[side]);
}
