// The keys of the game: each player's four, Space for a new game. The frame
// loop reads them here, once a pass, and hands the rules commands.
#pragma once

#include <allegro5/allegro.h>

#include "game/commands.h"

// The commands that a keyboard snapshot gives.
Commands commands_from_keys(const ALLEGRO_KEYBOARD_STATE *keys);
