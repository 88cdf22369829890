// Full screen: F11 or Alt+Enter (keyboard.h) switches the game's window to
// a window that covers the screen and back. There the picture of the board is drawn as in
// the 800x600 window, into a canvas of that size, and shown as large as the
// screen allows, its proportions kept, centred on black.
#pragma once

#include <allegro5/allegro.h>

// Where the picture stands on a screen: its top-left corner and its size,
// scale times the picture's.
struct PictureFit {
    double scale;
    int x, y;
    int width, height;
};

// The largest fit whose cells are a whole number of pixels, centred. Whole
// cells keep every tile edge on a pixel edge, so no seam opens between
// tiles; the cell is not held to a whole multiple of its 40 pixels, which
// on the common 1366x768, 1920x1080 and 1280x1024 screens would leave the
// board at its windowed size.
PictureFit fit_picture(int screen_width, int screen_height);

// Asks the window system for the other mode. Without a window manager
// nothing changes and the game plays on in its window.
void switch_full_screen(ALLEGRO_DISPLAY *display);

// Points drawing at the window itself while it is 800x600, as it is unless
// switched; at any other size at the canvas, made on first use. Returns the
// canvas when the pass draws into it, NULL when it draws straight to the
// window.
ALLEGRO_BITMAP *begin_picture(ALLEGRO_DISPLAY *display, ALLEGRO_BITMAP **canvas);

// Puts a picture drawn into the canvas on the window, fitted and centred on
// black. Does nothing for a picture drawn straight to the window.
void show_picture(ALLEGRO_DISPLAY *display, ALLEGRO_BITMAP *drawn_into);
