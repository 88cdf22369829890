// The X servers of a test process: Xvfbs of its own, whatever DISPLAY
// says, so that no test ever makes a window on, sends a key to or moves the
// focus of the desktop of the person who runs it.
#pragma once

#include <string>

#include <sys/types.h>

// An Xvfb that a test started, with its display's name (":N"). Its screen
// is 1024x768 unless DROMELKA_TEST_SCREEN says WIDTHxHEIGHT. It goes away
// with the test process however that ends (tied_child.h).
struct Xvfb {
    pid_t pid = -1;
    std::string name;
};

// Starts one and waits until it takes connections.
Xvfb start_xvfb();
// Stops it, and waits until it has gone.
void stop_xvfb(Xvfb *xvfb);

// The name of the test process's own Xvfb, which it starts on first use
// and stops when it ends: the one every test uses unless it plays games on
// more than one machine (machine.h).
const std::string &private_display_name();

// Points this process's own DISPLAY at that Xvfb, for code that opens its
// windows through the library (Allegro reads DISPLAY). Call it before the
// library connects.
void use_private_display();
