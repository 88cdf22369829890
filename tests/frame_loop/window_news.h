// News for a window of the test's own, sent through its X server as a
// window manager or another program would: kept apart from the tests, as
// the X headers' names clash with GoogleTest's.
#pragma once

#include <string>

#include <allegro5/allegro.h>

// Asks the window to close, as a window manager's close button does.
void ask_window_to_close(const std::string &display_name, ALLEGRO_DISPLAY *display);

// Gives the window the focus, then takes it away to no window.
void take_focus_from(const std::string &display_name, ALLEGRO_DISPLAY *display);
