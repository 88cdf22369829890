#include "game/game_state.h"
#include "game/rules.h"

struct Move {
    int right_player_key;
    int left_player_key;
    int row_step;
    int column_step;
    int flags;    // facing after the move
    float angle;
};

// Tried from the top: of several held keys the first possible move wins.
// The angles are the floats nearest 1.57 and 4.71, not quarter turns of pi.
static const Move MOVES[] = {
    {ALLEGRO_KEY_RIGHT, ALLEGRO_KEY_D, 0, +1, 0, 0.0f},
    {ALLEGRO_KEY_LEFT, ALLEGRO_KEY_A, 0, -1, ALLEGRO_FLIP_HORIZONTAL, 0.0f},
    {ALLEGRO_KEY_DOWN, ALLEGRO_KEY_S, +1, 0, 0, 1.57f},
    {ALLEGRO_KEY_UP, ALLEGRO_KEY_W, -1, 0, ALLEGRO_FLIP_VERTICAL, 4.71f},
};

static bool can_enter(int row, int column)
{
    if (row < 0 || row >= BOARD_ROWS || column < 0 || column >= BOARD_COLS)
        return false;
    return game.board[row][column] <= TILE_PICKUP;
}

static void step_player(Player *player, const ALLEGRO_KEYBOARD_STATE *keys, bool is_right_player)
{
    for (const Move &move : MOVES) {
        int key = is_right_player ? move.right_player_key : move.left_player_key;
        int row = player->row + move.row_step;
        int column = player->column + move.column_step;
        if (!al_key_down(keys, key) || !can_enter(row, column))
            continue;
        player->row = row;
        player->column = column;
        player->flags = move.flags;
        player->angle = move.angle;
        return;
    }
}

void step_players(const ALLEGRO_KEYBOARD_STATE *keys, double *last_step_time)
{
    // Strictly later: a reading exactly one interval on is not yet due.
    if (!(al_get_time() > *last_step_time + STEP_INTERVAL))
        return;

    step_player(&game.right_player, keys, true);
    step_player(&game.left_player, keys, false);

    // A fresh reading, so a late pass gives one step and the next one
    // comes a whole interval after this one.
    *last_step_time = al_get_time();
}

static void collect_pickup(Player *player)
{
    int16_t *cell = &game.board[player->row][player->column];
    if (*cell == TILE_PICKUP) {
        *cell = TILE_EMPTY;
        player->score++;
    }
}

void collect_pickups()
{
    // On a shared pickup the right player, asked first, scores it.
    collect_pickup(&game.right_player);
    collect_pickup(&game.left_player);
}
