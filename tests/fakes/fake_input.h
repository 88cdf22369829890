// The keyboard driver, events and flips in frame-loop tests, beside the
// fake keyboard snapshots (fake_keyboard.h). al_install_keyboard,
// al_uninstall_keyboard, al_get_next_event, al_flip_display,
// al_destroy_bitmap and al_destroy_display are wrapped at link time.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <allegro5/allegro.h>

#include "fakes/fake_keyboard.h"

// Uninstalls of the keyboard so far; and whether installing it again
// reports a failure (the library stays installed all the same, for the
// tests that follow).
extern int keyboard_uninstalls;
extern bool keyboard_install_fails;

// Events that al_get_next_event hands out, one a call, before the real
// queue is asked: the window's to a queue of the window's events, and the
// keys' to the queue that takes the keyboard's.
extern std::deque<ALLEGRO_EVENT> fake_events;
extern std::deque<ALLEGRO_EVENT> fake_key_events;
extern int event_polls;  // of the window's queue

// A key going down or up, as the keyboard's event source gives it.
ALLEGRO_EVENT key_event(ALLEGRO_EVENT_TYPE type, int keycode);

// Every flip copies the back buffer here first, unless keep_flipped_pictures
// is false, then flips for real; after_flip, when set, runs after it.
extern std::vector<ALLEGRO_BITMAP *> flipped_pictures;
extern bool keep_flipped_pictures;
extern std::function<void()> after_flip;

// "bitmap:<name>" and "display" for each destroy, in order; names come
// from destroy_names.
extern std::vector<std::string> destroyed;
struct DestroyName {
    ALLEGRO_BITMAP *bitmap;
    const char *name;
};
extern std::vector<DestroyName> destroy_names;

// Also resets the fake keyboard.
void reset_fake_input();
