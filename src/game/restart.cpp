/*
 * Tells from the scores when the game is over, and only then lets Space reset it.
 */
#include "game/game_state.h"
#include "game/rules.h"

bool game_over()
{
    return game.right_player.score + game.left_player.score == PICKUP_TOTAL;
}

void check_restart(const ALLEGRO_KEYBOARD_STATE *keys)
{
    if (game_over() && al_key_down(keys, ALLEGRO_KEY_SPACE))
        reset_game();
}
