/*
 * Holds the one global game and puts it back to its opening position, the players in opposite
 * bottom corners.
 */
#include "game/game_state.h"

#include <allegro5/allegro.h>

GameState game;

void reset_game()
{
    game.right_player.column = 19;
    game.right_player.row = 14;
    game.left_player.column = 0;
    game.left_player.row = 14;

    game.right_player.score = 0;
    game.left_player.score = 0;

    game.right_player.angle = 0.0f;
    game.left_player.angle = 0.0f;

    // Each player starts facing the middle of the board.
    game.right_player.flags = ALLEGRO_FLIP_HORIZONTAL;
    game.left_player.flags = 0;

    // Play empties cells of this live copy, so copying INITIAL_BOARD again brings the pickups
    // back.
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            game.board[r][c] = (int16_t)INITIAL_BOARD[r][c];
}
