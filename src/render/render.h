// Drawing of the board, the players and the texts. It reads the game and
// never changes it.
#pragma once

#include "game/board.h"
#include "game/clock.h"
#include "game/game_state.h"
#include "media.h"

// The picture the game draws, in pixels: the board's 20x15 cells. The
// window has this size.
constexpr int PICTURE_WIDTH = BOARD_COLS * TILE_SIZE;
constexpr int PICTURE_HEIGHT = BOARD_ROWS * TILE_SIZE;

constexpr int ANIM_FRAMES = 7;

// Clears the picture and draws the 300 cells. Leaves bitmap drawing held,
// so that the whole pass goes to the graphics driver in a few batches; the
// frame loop releases the hold before it shows the picture.
void draw_board(const Media *media, const GameState *game);

// Moves both players' animation on by one frame when its clock is due.
void advance_animation(int *anim_frame, Clock *anim_clock, double now);

// The right player first, so the left one lies on top on a shared cell.
void draw_players(const Media *media, const GameState *game, int anim_frame);

void draw_scores(const Media *media, const GameState *game);
void draw_end_screen(const Media *media);

// "PAUZA", large, in the middle of the board.
void draw_pause(const Media *media);
