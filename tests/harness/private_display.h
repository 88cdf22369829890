// The X server of a test process: an Xvfb of its own, whatever DISPLAY
// says, so that no test ever makes a window on, sends a key to or moves the
// focus of the desktop of the person who runs it.
#pragma once

#include <string>

// The name (":N") of an Xvfb that this process starts on first use and
// stops when it ends. Its screen is 1024x768 unless DROMELKA_TEST_SCREEN
// says WIDTHxHEIGHT.
const std::string &private_display_name();

// Points this process's own DISPLAY at that Xvfb, for code that opens its
// windows through the library (Allegro reads DISPLAY). Call it before the
// library connects.
void use_private_display();
