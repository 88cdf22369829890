// Times a program's frame passes for run_rounds: when its first picture was
// shown, and how many passes followed in the measured window.
#pragma once

#include <allegro5/allegro.h>

// One pass of the program under test; false ends the program.
typedef bool (*Pass)(void *context);
// What the program does between two passes when paced ("--paced"): sleep
// until the screen's next refresh.
typedef void (*Wait)(void *context);

// Runs pass(context) until it returns false or the window is over, with
// wait(context) between passes when "--paced" is given, then prints on
// stdout the lines that run_rounds reads. The first picture is the one
// shown by the first pass; the window starts after a short warm-up and
// lasts "--seconds S" (default 3). Returns the program's exit code.
int time_passes(int argc, char **argv, Pass pass, Wait wait, void *context);

// True when the option (such as "--full-screen") is among the arguments.
bool has_option(int argc, char **argv, const char *name);

// After a switch to full screen: true when the display covers the first
// monitor; otherwise says so on stderr, so that a window manager that did not
// act is not measured as full screen.
bool covers_the_screen(ALLEGRO_DISPLAY *display);
