// Small pictures, fonts and game states that tests make themselves.
// Each fixture is built so that a mistake in what the game draws shows up
// as a wrong colour at a known place.
#pragma once

#include <string>

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include "harness/rgb.h"
#include "rules/game_state.h"
#include "program/media.h"

// --- Colours --------------------------------------------------------------

Rgb pixel_at(ALLEGRO_BITMAP *bitmap, int x, int y);
// Within one step of 255 on every channel, for colours that went through
// float arithmetic on their way to the picture.
bool close_to(Rgb a, Rgb b);

// --- Tile sheet: 160x80, three solid tiles in the top row ------------------

// Colour of tile code c (0, 1, 2).
extern const Rgb TILE_COLORS[3];
// Everything of the sheet that the game must never read.
extern const Rgb OUTSIDE_COLOR;
// Tile 0 has a transparent 2x2 hole at (19..20, 19..20), so that the clear
// colour shows through it.
ALLEGRO_BITMAP *make_tile_sheet();

// --- Sprite strip: 320x48, seven 40x40 frames -------------------------------

// Frame f: transparent 4-pixel border; inside it, 32x32 opaque grey of level
// sprite_level(f), with a white 8x8 marker in its top-left corner (x 4..11,
// y 4..11). The marker shows which way the frame was flipped and turned.
int sprite_level(int frame);
ALLEGRO_BITMAP *make_sprite_strip();

// --- A font whose glyphs can be read back from the picture -----------------

// Glyphs of 6x11 pixels for the codes 32 to 383, as the game's font holds
// them; the glyph of code k lights pixel (2, 1 + i) for every bit i of k.
// White on transparent.
constexpr int CODE_FONT_WIDTH = 6;
ALLEGRO_FONT *make_code_font(int first = 32, int last = 0x17F);

// Reads count characters of code-font text drawn at (x, y) in colour, as
// UTF-8. Unreadable characters come back as '?'.
std::string read_text(ALLEGRO_BITMAP *picture, int x, int y, int count, Rgb colour);
// The scores and the end texts, each read where the game draws it, in its
// colour.
std::string read_left_score(ALLEGRO_BITMAP *picture);
std::string read_right_score(ALLEGRO_BITMAP *picture);
std::string read_end_title(ALLEGRO_BITMAP *picture);
std::string read_end_hint(ALLEGRO_BITMAP *picture);

// --- Game states ------------------------------------------------------------

// A fresh game in which every pickup but the one at (13, 19), right above the
// right player's start cell, has been taken: 100 by the right player and 89
// by the left.
void take_all_but_one(GameState *game);
// The same game over: the right player has taken that last one too.
void take_all(GameState *game);

// A Media record of the fixtures above (no cursor, no icon).
Media make_fixture_media();
