/*
 * Detects the end from the two scores alone, without scanning the board, and gates the restart on
 * it.
 */
#include "game/rules.h"

bool game_over(const GameState *game)
{
    return game->players[RIGHT_SIDE].score + game->players[LEFT_SIDE].score == PICKUP_TOTAL;
}

void check_restart(GameState *game, const Commands *commands, Happened *happened)
{
    if (game_over(game) && commands->restart) {
        reset_game(game);
        happened->new_game = true;
    }
}
