// The keyboard as the game reads it. The library's key events see every
// press, however short, which a snapshot a pass would miss; the snapshot
// tells which keys are held. The players' keys and Space and P go to the
// match as a KeyInput; the frame loop answers the rest itself.
#pragma once

#include <allegro5/allegro.h>

#include "match/key_input.h"

// The keys the frame loop answers itself, pressed since the last pass.
struct LoopKeys {
    int full_screen;  // F11, or Enter with either Alt
    int mute;         // M
    bool escape;
};

// Which keys are down as the events tell it: Alt+Enter is one press of two
// keys.
struct KeysDown {
    bool down[ALLEGRO_KEY_MAX];
};

// Counts the press a key event makes, and keeps KeysDown.
void read_key_event(const ALLEGRO_EVENT *event, KeysDown *down, KeyInput *keys,
                    LoopKeys *loop_keys);

// The moves and Space held in a snapshot; Escape held counts as pressed.
void read_held_keys(const ALLEGRO_KEYBOARD_STATE *snapshot, KeyInput *keys, LoopKeys *loop_keys);
