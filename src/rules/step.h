// The rules of play as one step: from a game and a command for each side to
// the next game. The step covers the moves, the pickups, the end of a game
// and the restart; it draws nothing and reads no clock or device, so the
// same commands give the same games on every machine and every build.
#pragma once

#include "rules/commands.h"
#include "rules/game_state.h"

// What a step did, for the sounds and for whoever watches the game.
struct Happened {
    bool took_coin[SIDES];  // by Side
    bool game_ended;        // the last coin went
    bool new_game;          // a finished game was restarted
};

// One step: each player goes at most one cell, the first of its side's
// moves, tried right, left, down, up, that leads to an open cell; then the
// pickups under the players are taken, side by side in Side order; then a
// finished game restarts if the commands ask for it.
Happened step_game(GameState *game, const Commands *commands);

bool game_over(const GameState *game);
