// The rules of play: movement, pickups, the end of a game and the restart.
// They never draw.
#pragma once

#include <allegro5/allegro.h>

constexpr double STEP_INTERVAL = 0.1;

// Moves each player at most one cell when the movement clock is due.
void step_players(const ALLEGRO_KEYBOARD_STATE *keys, double *last_step_time);

// Takes the pickups under the players, the right player first.
void collect_pickups();

bool game_over();

// Space starts a new game, but only once the current one is over.
void check_restart(const ALLEGRO_KEYBOARD_STATE *keys);
