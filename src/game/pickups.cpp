#include "game/rules.h"

void collect_pickups(GameState *game, Happened *happened)
{
    // In Side order: on a shared pickup the right player, asked first,
    // scores it.
    bool took = false;
    for (int side = 0; side < SIDES; side++) {
        Player *player = &game->players[side];
        int16_t *cell = &game->board[player->row][player->column];
        if (*cell == TILE_PICKUP) {
            *cell = TILE_EMPTY;
            player->score++;
            happened->took_coin[side] = true;
            took = true;
        }
    }
    if (took && game_over(game))
        happened->game_ended = true;
}
