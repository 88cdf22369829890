// Drawing of the board, the players and the texts. It reads the game and
// never changes it.
#pragma once

#include "media.h"

constexpr double ANIM_INTERVAL = 0.1;
constexpr int ANIM_FRAMES = 7;

// Clears the window and draws the 300 cells. Leaves bitmap drawing held,
// so that the whole pass goes to the graphics driver in a few batches; the
// frame loop releases the hold before it flips.
void draw_board(const Media *media);

// Moves both players' animation on by one frame when its clock is due.
void advance_animation(int *anim_frame, double *last_anim_time);

// The right player first, so the left one lies on top on a shared cell.
void draw_players(const Media *media, int anim_frame);

void draw_scores(const Media *media);
void draw_end_screen(const Media *media);
