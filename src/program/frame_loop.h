// The frame loop: one pass after another until Escape or the window's
// close. A pass reads the window and the keys, runs the match it is handed
// and draws what the match shows.
#pragma once

#include <allegro5/allegro.h>

#include <string>
#include <vector>

#include "match/match.h"
#include "match/sight.h"
#include "network/link.h"
#include "network/router/port_map.h"
#include "program/keyboard.h"
#include "program/media.h"

// What start-up makes and the loop carries from one pass to the next. None
// of it is part of the match, so a new game leaves it alone.
struct FrameLoop {
    ALLEGRO_DISPLAY *display;
    ALLEGRO_EVENT_QUEUE *queue;      // the window's events, one a pass
    ALLEGRO_EVENT_QUEUE *key_queue;  // the keys' events, all of them every pass
    Media media;
    ALLEGRO_KEYBOARD_STATE keys;     // the snapshot of the latest pass
    KeysDown keys_down;              // as the key events tell
    bool escape;                     // pressed by the latest pass: the next one ends
    ALLEGRO_BITMAP *canvas;          // the picture in full screen; NULL until then
    bool muted;                      // M
    bool focus_lost;                 // the window lost the focus, at focus_lost_at
    double focus_lost_at;            // < 0 until the pass after the loss reads the clock
    bool redraw;                     // the picture must be drawn anew, paused or not
    Link *link;                      // to the other machine; NULL in a game on one machine
    PortMapper *port_map;            // the host's ask of the router; NULL when not asked
    std::vector<std::string> notice; // what the link had to say in the last picture
    Sight sight;                     // what the pictures showed, which never goes back
    GameState drawn;                 // the game the last picture showed
    bool drawn_paused;               // and whether it showed the pause
};

enum PassEnd {
    PASS_DONE,         // go on
    PASS_ESCAPE,       // Escape was pressed in the previous pass
    PASS_CLOSE,        // the window was asked to close
    PASS_NO_KEYBOARD,  // the keyboard could not be set up again after a focus loss
};

// One pass: the two below, at the time of the pass.
PassEnd run_pass(FrameLoop *loop, Match *match);

// The top of a pass: Escape from the pass before, one event from the
// window, every key event since the last pass and a snapshot of the keys
// held. PASS_DONE to go on.
PassEnd take_input(FrameLoop *loop, KeyInput *keys, LoopKeys *loop_keys);

// The rest of a pass with its keys: those the loop answers itself, the
// match, its sounds and, unless it stands paused with nothing new to show,
// its picture. Returns what the match did.
MatchPass play_pass(FrameLoop *loop, Match *match, const KeyInput *keys,
                    const LoopKeys *loop_keys, double now);

// Runs passes until one of the exits, one a refresh of the screen when
// paced, else one after the other; returns how it ended, after saying why
// when the reason is a fault.
PassEnd run_frame_loop(FrameLoop *loop, Match *match, bool paced);

// The program's exit code for the way the loop ended.
int exit_code(PassEnd end);

// Destroys what start-up made: the media, the canvas, the queues and the
// window. The library's exit hook releases the rest.
void tear_down(FrameLoop *loop);
