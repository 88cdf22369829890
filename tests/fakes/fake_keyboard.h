// The keyboard in tests: al_get_keyboard_state and al_key_down are wrapped
// at link time, so that a test says which keys are down without touching
// the library's keyboard driver or the inside of its snapshot record.
#pragma once

#include <deque>
#include <initializer_list>

#include <allegro5/allegro.h>

// A snapshot in which just these keys are down. The keys are kept in a
// table of the fake's own; the record carries only its place there, in the
// one field the library makes public (display), so copies of it read the
// same keys. A record the game zeroes itself holds no key.
ALLEGRO_KEYBOARD_STATE keys_down(std::initializer_list<int> keycodes);

// The snapshot that al_get_keyboard_state hands out when key_script is
// empty; otherwise it hands out the script's snapshots one a call. Like the
// library's own keyboard state, fake_keys starts empty again when the
// keyboard is uninstalled (fake_input.cpp).
extern ALLEGRO_KEYBOARD_STATE fake_keys;
extern std::deque<ALLEGRO_KEYBOARD_STATE> key_script;
// Added to fake_time at every snapshot, that is once a pass.
extern double time_per_snapshot;

void reset_fake_keyboard();
