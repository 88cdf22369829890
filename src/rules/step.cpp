/*
 * Advances a game in place by one step: moves change only the players, collecting then changes
 * board and scores, and the scores alone tell when the game is over.
 */
#include "rules/step.h"

#include "rules/directions.h"

static void move_player(const Board board, Player *player, unsigned moves)
{
    for (const Way &way : WAYS) {
        int row = player->row + way.row_step;
        int column = player->column + way.column_step;
        // A blocked way passes on to the next: with right and up held at column 19, column 20 is
        // off the board, so up is tried.
        if (!(moves & way.move) || !open_cell(board, row, column))
            continue;
        player->row = row;
        player->column = column;
        player->flags = way.flags;
        player->angle = way.angle;
        return;
    }
}

// In Side order: on a shared pickup the right player, asked first, scores
// it.
static void collect_pickups(GameState *game, Happened *happened)
{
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
    // The sum stays at 190 until a restart; without took, each step in between would report the
    // end again.
    if (took && game_over(game))
        happened->game_ended = true;
}

bool game_over(const GameState *game)
{
    return game->players[RIGHT_SIDE].score + game->players[LEFT_SIDE].score == PICKUP_TOTAL;
}

Happened step_game(GameState *game, const Commands *commands)
{
    Happened happened = {};
    for (int side = 0; side < SIDES; side++)
        move_player(game->board, &game->players[side], commands->moves[side]);
    collect_pickups(game, &happened);
    // Checked after collecting, so a restart asked for in the step that takes the last coin sets
    // both game_ended and new_game.
    if (game_over(game) && commands->restart) {
        reset_game(game);
        happened.new_game = true;
    }
    return happened;
}
