// Start-up: the library, the window, the media, the clocks, a fresh game
// and the event queue, in that order.
#pragma once

#include <allegro5/allegro.h>

#include "frame_loop.h"
#include "media.h"

// Returns false, after saying what failed and releasing what it made, when
// the game cannot run.
bool start_up(ALLEGRO_DISPLAY **display, ALLEGRO_EVENT_QUEUE **queue, Media *media,
              FrameLoop *loop);
