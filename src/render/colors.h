/*
 * The drawing's shared colours, as macros that call Allegro at each use.
 */
#pragma once

#include <allegro5/allegro.h>

#define CLEAR_COLOR al_map_rgb_f(0.5, 0.5, 0.5)
#define RIGHT_PLAYER_COLOR al_map_rgb(255, 255, 0)
#define LEFT_PLAYER_COLOR al_map_rgb(0, 0, 255)
#define END_TEXT_COLOR al_map_rgb(255, 255, 250)
