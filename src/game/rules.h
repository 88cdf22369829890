// The rules of play: movement, pickups, the end of a game and the restart.
// They act on the game they are given and never draw or read a device.
#pragma once

#include "game/commands.h"
#include "game/game_state.h"

// What the rules did in a pass, for the frame loop to answer (the sounds).
struct Happened {
    bool took_coin[SIDES];  // by Side
    bool game_ended;        // the last coin went
    bool new_game;          // a finished game was restarted
};

// One movement step: each player goes at most one cell, the first of its
// side's moves, tried right, left, down, up, that leads to an open cell.
// The frame loop calls it when the movement clock is due.
void step_players(GameState *game, const Commands *commands);

// Takes the pickups under the players, side by side in Side order.
void collect_pickups(GameState *game, Happened *happened);

bool game_over(const GameState *game);

// A restart command starts a new game, but only once the current one is over.
void check_restart(GameState *game, const Commands *commands, Happened *happened);
