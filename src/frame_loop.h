// The frame loop: one pass after another until Escape or the window's close.
#pragma once

#include <allegro5/allegro.h>

#include "game/clock.h"
#include "game/computer.h"
#include "game/game_state.h"
#include "game/rules.h"
#include "media.h"

// The one game of the run. The frame loop hands it to the rules, which
// change it, and to the drawing, which reads it.
extern GameState game;

// What the loop carries from one pass to the next. None of it is part of
// the game, so a restart leaves it alone.
struct FrameLoop {
    ALLEGRO_KEYBOARD_STATE keys;  // the snapshot of the latest pass
    Clock step_clock;             // movement
    Clock anim_clock;             // animation
    int anim_frame;               // 0..6, shown by both players
    ALLEGRO_BITMAP *canvas;       // the picture in full screen; NULL until then
    bool muted;                   // M
    bool paused;                  // P: the game stands still
    double paused_at;             // when the pause began
    bool computer_plays[SIDES];   // by Side; its keys then do nothing
    double ended_at;              // when the last game ended
};

// When the computer plays both sides the game runs as a demo: a new game
// starts by itself this long after the end, as if Space were pressed.
constexpr double DEMO_RESTART_SECONDS = 4.0;

// From now on the computer plays the side at the level, its chances drawn
// from the seed.
void let_the_computer_play(FrameLoop *loop, Side side, Level level, unsigned seed);

enum PassEnd {
    PASS_DONE,         // the pass showed its picture; go on
    PASS_ESCAPE,       // Escape was down in the previous pass's snapshot
    PASS_CLOSE,        // the window was asked to close
    PASS_NO_KEYBOARD,  // the keyboard could not be set up again after a focus loss
};

// One pass: the three below, with the commands the keys give.
PassEnd run_pass(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, const Media *media,
                 FrameLoop *loop);

// The top of a pass: the exits, one event from the window and this pass's
// keyboard snapshot; before gets the previous one. PASS_DONE to go on.
PassEnd take_input(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, FrameLoop *loop,
                   ALLEGRO_KEYBOARD_STATE *before);

// The keys the loop answers itself, pressed since the snapshot before: the
// switch to full screen and back, the sound on and off, the pause.
void answer_loop_keys(ALLEGRO_DISPLAY *display, FrameLoop *loop,
                      const ALLEGRO_KEYBOARD_STATE *before, double now);

// The rest of a pass, at the time now: the rules with the given commands
// between the drawing steps, the picture shown, and the sounds of what the
// rules did, which it returns. While paused the game only shows where it
// stands.
Happened play_and_draw(ALLEGRO_DISPLAY *display, const Media *media, FrameLoop *loop,
                       const Commands *commands, double now);

// Runs passes until one of the exits, one a refresh of the screen when
// paced, else one after the other; returns the program's exit code.
int run_frame_loop(ALLEGRO_DISPLAY *display, ALLEGRO_EVENT_QUEUE *queue, Media *media,
                   FrameLoop *loop, bool paced);
