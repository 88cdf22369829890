// Keyboard snapshots for the timed game: the real snapshot is taken, then
// each player's key towards the nearest pickup is added, and Space once the
// game is over. Linked with -Wl,--wrap=al_get_keyboard_state.

#include "scripted_keys.h"

#include <allegro5/allegro.h>

#include "game/game_state.h"
#include "game/rules.h"
#include "game_facts.h"

// By Direction: right, left, down, up, the order in which the game tries
// the keys.
static const int ROW_STEP[4] = {0, 0, +1, -1};
static const int COLUMN_STEP[4] = {+1, -1, 0, 0};

// The way a player was sent, kept until it moves or a pickup goes.
struct Heading {
    int row, column, pickups_left;
    int direction;  // a Direction, -1 for none
};

static int taken = 0;
static int last_pickups_left = PICKUP_TOTAL;

int pickups_taken()
{
    return taken;
}

static int pickups_left()
{
    return PICKUP_TOTAL - game.right_player.score - game.left_player.score;
}

static bool open_cell(int row, int column)
{
    return row >= 0 && row < BOARD_ROWS && column >= 0 && column < BOARD_COLS &&
           game.board[row][column] != TILE_WALL;
}

// Breadth first from the player's cell; the first step of the shortest way
// to a pickup, or -1 when none is left.
static int direction_to_nearest_pickup(const Player *player)
{
    int first_step[BOARD_ROWS * BOARD_COLS];
    int queue[BOARD_ROWS * BOARD_COLS];
    for (int &step : first_step)
        step = -2;
    int head = 0, tail = 0;
    first_step[player->row * BOARD_COLS + player->column] = -1;
    queue[tail++] = player->row * BOARD_COLS + player->column;
    while (head < tail) {
        int cell = queue[head++];
        int row = cell / BOARD_COLS, column = cell % BOARD_COLS;
        if (game.board[row][column] == TILE_PICKUP)
            return first_step[cell];
        for (int d = 0; d < 4; d++) {
            int next_row = row + ROW_STEP[d], next_column = column + COLUMN_STEP[d];
            int next = next_row * BOARD_COLS + next_column;
            if (!open_cell(next_row, next_column) || first_step[next] != -2)
                continue;
            first_step[next] = first_step[cell] == -1 ? d : first_step[cell];
            queue[tail++] = next;
        }
    }
    return -1;
}

static void press(ALLEGRO_KEYBOARD_STATE *keys, int keycode)
{
    // The layout that al_key_down reads: one bit a key code.
    keys->__key_down__internal__[keycode / 32] |= 1u << (keycode % 32);
}

static void steer(ALLEGRO_KEYBOARD_STATE *keys, const Player *player,
                  const KeyBinding player_keys[4], Heading *heading)
{
    if (heading->row != player->row || heading->column != player->column ||
        heading->pickups_left != pickups_left()) {
        *heading = Heading{player->row, player->column, pickups_left(),
                           direction_to_nearest_pickup(player)};
    }
    if (heading->direction >= 0)
        press(keys, player_keys[heading->direction].allegro);
}

extern "C" {
void __real_al_get_keyboard_state(ALLEGRO_KEYBOARD_STATE *keys);

void __wrap_al_get_keyboard_state(ALLEGRO_KEYBOARD_STATE *keys)
{
    static Heading right_heading = {-1, -1, -1, -1};
    static Heading left_heading = {-1, -1, -1, -1};

    __real_al_get_keyboard_state(keys);
    // A restart puts the pickups back; only what goes counts.
    if (pickups_left() < last_pickups_left)
        taken += last_pickups_left - pickups_left();
    last_pickups_left = pickups_left();

    if (game_over()) {
        press(keys, ALLEGRO_KEY_SPACE);
        return;
    }
    steer(keys, &game.right_player, RIGHT_PLAYER_KEYS, &right_heading);
    steer(keys, &game.left_player, LEFT_PLAYER_KEYS, &left_heading);
}
}
