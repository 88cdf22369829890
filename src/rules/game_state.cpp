/*
 * Puts a game back to its start, whatever state it was in.
 */
#include "rules/game_state.h"

void reset_game(GameState *game)
{
    Player *right = &game->players[RIGHT_SIDE];
    Player *left = &game->players[LEFT_SIDE];
    right->column = 19;
    right->row = 14;
    left->column = 0;
    left->row = 14;

    right->score = 0;
    left->score = 0;

    right->angle = 0.0f;
    left->angle = 0.0f;

    // Each player starts facing the middle of the board.
    right->flags = FLIP_HORIZONTAL;
    left->flags = 0;

    // Play empties the pickup cells of the live board, so each new game needs them copied back.
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            game->board[r][c] = (int16_t)INITIAL_BOARD[r][c];
}
