// Drawing of the board, the players and the texts. It reads the game's
// state and never changes it.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include "rules/game_state.h"

// Edge in pixels of a board cell on screen, of a tile in the tile sheet and
// of a frame in the sprite strip.
constexpr int TILE_SIZE = 40;

// The picture the game draws, in pixels: the board's 20x15 cells. The
// window has this size.
constexpr int PICTURE_WIDTH = BOARD_COLS * TILE_SIZE;
constexpr int PICTURE_HEIGHT = BOARD_ROWS * TILE_SIZE;

// What the drawing draws with, loaded from the media folder.
struct Pictures {
    ALLEGRO_FONT *font;            // scores and texts
    ALLEGRO_BITMAP *tile_sheet;    // floor, pickup and wall side by side
    ALLEGRO_BITMAP *right_sprite;  // the sprite strip, one copy a player
    ALLEGRO_BITMAP *left_sprite;
};

// Clears the picture and draws the 300 cells. Leaves bitmap drawing held,
// so that the whole pass goes to the graphics driver in a few batches; the
// frame loop releases the hold before it shows the picture.
void draw_board(const Pictures *pictures, const Board board);

// The right player first, so the left one lies on top on a shared cell.
void draw_players(const Pictures *pictures, const GameState *game, int anim_frame);

void draw_scores(const Pictures *pictures, const GameState *game);
// "KONIEC", and the word that Space starts a new game where it can.
void draw_end_screen(const Pictures *pictures, bool restart_possible);

// "PAUZA", large, in the middle of the board.
void draw_pause(const Pictures *pictures);

// A few lines of text over a dark band across the middle of the board,
// each centred: what a game over the network has to say.
void draw_notice(const Pictures *pictures, const char *const *lines, int count);
