// What the rules take from outside the game for a step: what each side asks
// of its player, and whether a new game is asked for. The seats fill it (the
// keys, the computer, the other machine); the rules never see where it came
// from.
#pragma once

#include "rules/game_state.h"

// The moves a side may ask for, as bits: a person may hold several keys at
// once, and the rules take the first of them, in this order, that leads to
// an open cell.
enum {
    MOVE_RIGHT = 1 << 0,
    MOVE_LEFT = 1 << 1,
    MOVE_DOWN = 1 << 2,
    MOVE_UP = 1 << 3,
};
constexpr unsigned ALL_MOVES = MOVE_RIGHT | MOVE_LEFT | MOVE_DOWN | MOVE_UP;

struct Commands {
    unsigned moves[SIDES];  // by Side; 0 stands still
    bool restart;           // start a new game, once this one is over
};
