// Start-up: the library, the window, the media, the clocks, a fresh game
// and the event queues, in that order.
#pragma once

#include "match/match.h"
#include "program/frame_loop.h"

// Fills the loop's window, queues and media, and starts the match's clocks
// and game. Returns false, after saying what failed and releasing what it
// made, when the game cannot run.
bool start_up(FrameLoop *loop, Match *match);
