// What each file of the media generator offers the others.  Output must be
// byte-identical from run to run: no clocks, and the only "randomness" is a
// fixed integer hash (canvas.h).

#pragma once

#include "canvas.h"

#include <allegro5/allegro.h>

#include <string>

const int TILE = 40;
const int ICON_SIZE = 40;

// Colours shared by more than one picture.
constexpr Rgba FLOOR = colour(122, 142, 104);
constexpr Rgba OUTLINE = colour(28, 26, 36);

// tile_sheet.cpp: floor, pickup and wall side by side.
Canvas draw_tile_sheet();

// coin.cpp: a gold coin of radius R centred at (cx, cy), lit from the
// top-left; the pickup tile and the icon both show it.
void paint_coin(Canvas &c, float cx, float cy, float r);

// sprite_strip.cpp: the player's walk cycle.
Canvas draw_sprite_strip();

// cursor.cpp: the mouse pointer, hot spot at (0, 0).
Canvas draw_pointer();

// icon.cpp: the icon at SIZE pixels; OPAQUE fills the rounded-off corners.
Canvas draw_icon(int size, bool opaque);

// font.cpp: the bitmap font sheet, or nullptr after saying why on stderr.
ALLEGRO_BITMAP *draw_font_sheet();

// A sound: mono samples from -1 to 1 at SOUND_RATE a second.
const int SOUND_RATE = 44100;
struct Sound {
    std::vector<float> samples;
};

// sounds.cpp: a coin taken by either player, the last coin, a new game.
Sound make_coin_sound(bool right_player);
Sound make_end_sound();
Sound make_new_game_sound();

// writers.cpp: each returns false after saying on stderr what it could not
// write.  save() takes BMP and destroys it, also when it is nullptr.
bool save(ALLEGRO_BITMAP *bmp, const std::string &path);
bool save_canvas(const Canvas &c, const std::string &path);
bool save_ico(const Canvas &c, const std::string &path);
bool save_wav(const Sound &sound, const std::string &path);
