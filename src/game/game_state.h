// The whole state of a game: the live board, the two players, their scores.
#pragma once

#include <cstdint>

#include "game/board.h"

struct Player {
    int32_t column;  // 0..19
    int32_t row;     // 0..14
    float angle;     // sprite rotation in radians, drawn exactly as stored
    int32_t flags;   // 0, ALLEGRO_FLIP_HORIZONTAL or ALLEGRO_FLIP_VERTICAL
    int32_t score;   // pickups taken since the last reset
};

struct GameState {
    Board board;
    Player right_player;  // arrow keys, starts bottom right, drawn yellow
    Player left_player;   // W A S D, starts bottom left, drawn blue
};

// The one game of the run. The rules write it and the drawing reads it.
extern GameState game;

void reset_game();
