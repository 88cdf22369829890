// What the game should show, made from the committed media files: the
// tiles, the tinted and turned player sprites, the texts in the game's font,
// the icon and the cursor.
#pragma once

#include <string>
#include <vector>

#include "render/render.h"
#include "game_facts.h"
#include "picture.h"

enum Facing { FACING_RIGHT, FACING_LEFT, FACING_DOWN, FACING_UP };
const char *facing_name(Facing facing);

enum Tint { TINT_YELLOW, TINT_BLUE };  // right player, left player

// A pixel with its alpha; colours multiplied by alpha, as the library keeps
// loaded pictures.
struct Rgba {
    int r, g, b, a;
};

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    Rgba at(int x, int y) const { return pixels[y * width + x]; }
};

// Coverage of a text drawn in the game's font: 255 where a glyph is solid,
// 0 where nothing of it is drawn.
struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<int> alpha;
    int at(int x, int y) const { return alpha[y * width + x]; }
};

struct Reference {
    Picture tiles[3];         // floor, pickup, wall
    RgbaPicture frames[ANIMATION_FRAMES];
    RgbaPicture icon;
    RgbaPicture cursor;
    int glyph_width = 0;      // the font is monospaced
    int line_height = 0;

    // The cell picture of a player with the given tint, facing and frame
    // standing on the given tile.
    Picture player_cell(int tile, Tint tint, Facing facing, int frame) const;
    TextMask text(const std::string &text) const;

    void *font = nullptr;     // ALLEGRO_FONT, kept out of the header
};

// A picture with alpha, laid on black so that it can be saved and looked at.
Picture on_black(const RgbaPicture &picture);
// Empty when the pictures agree within one step a channel; else where they
// first differ and how.
std::string difference(const RgbaPicture &seen, const RgbaPicture &expected);

// Loads the committed files under media/ of the project once.
const Reference &reference();

// Starts the parts of the library that loading and saving pictures need.
void start_allegro();
