// The whole state of a game: the live board, the two players, their scores.
// Nothing else is kept between steps, so the same commands played from a
// fresh state give the same game on every machine.
#pragma once

#include <cstdint>

#include "rules/board.h"

// The two sides of the board, each with its player. Wherever the rules
// handle both, they go in this order, so on a coin both players reach in
// the same step it is the right player who scores.
enum Side { RIGHT_SIDE, LEFT_SIDE, SIDES };

inline Side other_side(Side side)
{
    return side == RIGHT_SIDE ? LEFT_SIDE : RIGHT_SIDE;
}

// How a player's sprite is mirrored; the drawing turns these into the
// library's flags.
constexpr int32_t FLIP_HORIZONTAL = 1;
constexpr int32_t FLIP_VERTICAL = 2;

struct Player {
    int32_t column;  // 0..19
    int32_t row;     // 0..14
    float angle;     // sprite rotation in radians, drawn exactly as stored
    int32_t flags;   // 0, FLIP_HORIZONTAL or FLIP_VERTICAL
    int32_t score;   // pickups taken since the last reset
};

struct GameState {
    Board board;
    // By Side: the right player steers with the arrow keys, starts bottom
    // right and is drawn yellow; the left one W A S D, bottom left, blue.
    Player players[SIDES];
};
// No padding: two games are the same exactly when their bytes are.
static_assert(sizeof(GameState) == sizeof(Board) + SIDES * sizeof(Player));

void reset_game(GameState *game);
