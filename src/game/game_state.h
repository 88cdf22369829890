// The whole state of a game: the live board, the two players, their scores.
#pragma once

#include <cstdint>

#include "game/board.h"

// The two sides of the board, each with its player. Wherever the rules
// handle both, they go in this order, so on a coin both players reach in
// the same step it is the right player who scores.
enum Side { RIGHT_SIDE, LEFT_SIDE, SIDES };

struct Player {
    int32_t column;  // 0..19
    int32_t row;     // 0..14
    float angle;     // sprite rotation in radians, drawn exactly as stored
    int32_t flags;   // 0, ALLEGRO_FLIP_HORIZONTAL or ALLEGRO_FLIP_VERTICAL
    int32_t score;   // pickups taken since the last reset
};

struct GameState {
    Board board;
    // By Side: the right player steers with the arrow keys, starts bottom
    // right and is drawn yellow; the left one W A S D, bottom left, blue.
    Player players[SIDES];
};

void reset_game(GameState *game);
