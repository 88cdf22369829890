// The frame loop: one pass after another until Escape or the window's close.
#pragma once

#include <allegro5/allegro.h>

#include "media.h"

// What the loop carries from one pass to the next. None of it is part of
// the game, so a restart leaves it alone.
struct FrameLoop {
    ALLEGRO_KEYBOARD_STATE keys;  // the snapshot of the latest pass
    double last_step_time;        // movement clock
    double last_anim_time;        // animation clock
    int anim_frame;               // 0..6, shown by both players
    ALLEGRO_BITMAP *canvas;       // the picture in full screen; NULL until then
};

enum PassEnd {
    PASS_DONE,         // the pass showed its picture; go on
    PASS_ESCAPE,       // Escape was down in the previous pass's snapshot
    PASS_CLOSE,        // the window was asked to close
    PASS_NO_KEYBOARD,  // the keyboard could not be set up again after a focus loss
};

PassEnd run_pass(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, const Media *media,
                 FrameLoop *loop);

// Runs passes until one of the exits; returns the program's exit code.
int run_frame_loop(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, Media *media,
                   FrameLoop *loop);
