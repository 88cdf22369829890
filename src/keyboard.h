// The keys of the game: each player's four and Space for a new game, which
// the rules get as commands, and the keys the frame loop answers itself.
// The frame loop reads them here, once a pass.
#pragma once

#include <allegro5/allegro.h>

#include "game/commands.h"

// The commands that a keyboard snapshot gives.
Commands commands_from_keys(const ALLEGRO_KEYBOARD_STATE *keys);

enum LoopKey {
    KEY_FULL_SCREEN,  // F11, or Enter with either Alt
    KEY_MUTE,         // M
    KEY_PAUSE,        // P
};

// True when the key went down since the previous snapshot: one change a
// press, however long it is held.
bool loop_key_pressed(const ALLEGRO_KEYBOARD_STATE *before, const ALLEGRO_KEYBOARD_STATE *now,
                      LoopKey key);
