/*
 * Turns the media files of the source tree into plain pixel arrays and composes from them the
 * pictures a test can expect to see. The first call of reference() starts Allegro and loads
 * everything, and later calls share that one result. From it, player_cell() lays a turned and
 * tinted frame over a tile, and text() draws with the font that was loaded, which therefore stays
 * open. The remaining functions flatten a picture or report where two of them differ.
 */
#include "reference.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>

const char *facing_name(Facing facing)
{
    // Indexed by the value of the facing, so the order here must follow the enum's.
    static const char *names[] = {"right", "left", "down", "up"};
    return names[facing];
}

void start_allegro()
{
    static bool started = false;
    if (started)
        return;
    // The library comes up before its addons. The image addon supplies the PNG loader, and the
    // font addon the loader for fonts kept as pictures.
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon())
        throw std::runtime_error("cannot start Allegro for the reference pictures");
    // Set only once everything has started, so a call after a failed one tries again instead of
    // returning early.
    started = true;
}

static ALLEGRO_BITMAP *load(const std::string &name)
{
    std::string path = std::string(DROMELKA_SOURCE_DIR) + "/media/" + name;
    // A memory bitmap needs no display, and its pixels can be read one by one without fetching
    // them from a graphics card.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP *bitmap = al_load_bitmap(path.c_str());
    if (!bitmap)
        throw std::runtime_error("cannot load " + path);
    return bitmap;
}

static Rgba pixel(ALLEGRO_BITMAP *bitmap, int x, int y)
{
    unsigned char r, g, b, a;
    al_unmap_rgba(al_get_pixel(bitmap, x, y), &r, &g, &b, &a);
    return Rgba{r, g, b, a};
}

// Copies a rectangle row by row, so the pixel (x, y) of the result is at index y * width + x.
static RgbaPicture region(ALLEGRO_BITMAP *bitmap, int x0, int y0, int width, int height)
{
    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            picture.pixels.push_back(pixel(bitmap, x0 + x, y0 + y));
    return picture;
}

static Reference load_reference()
{
    start_allegro();
    Reference ref;
    ALLEGRO_BITMAP *sheet = load("kafelki.png");
    // The tiles lie side by side in the sheet's top row: code 2 starts at x = 2 * TILE_SIZE. Their
    // alpha is dropped.
    for (int code = 0; code < 3; code++) {
        RgbaPicture tile = region(sheet, code * TILE_SIZE, 0, TILE_SIZE, TILE_SIZE);
        ref.tiles[code] = blank_picture(TILE_SIZE, TILE_SIZE);
        for (int i = 0; i < TILE_SIZE * TILE_SIZE; i++)
            ref.tiles[code].pixels[i] = Rgb{tile.pixels[i].r, tile.pixels[i].g, tile.pixels[i].b};
    }
    al_destroy_bitmap(sheet);

    ALLEGRO_BITMAP *strip = load("ono.png");
    for (int frame = 0; frame < ANIMATION_FRAMES; frame++)
        ref.frames[frame] = region(strip, frame * TILE_SIZE, 0, TILE_SIZE, TILE_SIZE);
    al_destroy_bitmap(strip);

    ALLEGRO_BITMAP *icon = load("ikona.bmp");
    ref.icon = region(icon, 0, 0, al_get_bitmap_width(icon), al_get_bitmap_height(icon));
    al_destroy_bitmap(icon);
    ALLEGRO_BITMAP *cursor = load("kursor.png");
    ref.cursor = region(cursor, 0, 0, al_get_bitmap_width(cursor), al_get_bitmap_height(cursor));
    al_destroy_bitmap(cursor);

    std::string font_path = std::string(DROMELKA_SOURCE_DIR) + "/media/courier_16.png";
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_FONT *font = al_load_font(font_path.c_str(), 0, 0);
    if (!font)
        throw std::runtime_error("cannot load " + font_path);
    ref.font = font;
    ref.glyph_width = al_get_text_width(font, "0");
    ref.line_height = al_get_font_line_height(font);
    return ref;
}

const Reference &reference()
{
    // Initialised on the first call. If loading throws, the next call loads again.
    static const Reference ref = load_reference();
    return ref;
}

// Where the pixel (dx, dy) of a cell comes from in the unturned frame.
static void source_of(Facing facing, int dx, int dy, int *sx, int *sy)
{
    const int last = TILE_SIZE - 1;
    *sx = dx;
    *sy = dy;
    // Each case maps backwards, from the cell to the frame, so every cell pixel gets exactly one
    // source. Facing down, the cell's top right corner (last, 0) reads frame pixel (0, 0): the
    // frame's top edge ends up on the right and its right edge at the bottom. Facing up, the right
    // edge goes to the top while the top edge still lands on the right, which a plain turn would
    // not give.
    switch (facing) {
    case FACING_RIGHT: break;
    case FACING_LEFT: *sx = last - dx; *sy = dy; break;
    case FACING_DOWN: *sx = dy; *sy = last - dx; break;  // a quarter turn clockwise
    case FACING_UP: *sx = last - dy; *sy = last - dx; break;  // flipped, three quarters
    }
}

Picture Reference::player_cell(int tile, Tint tint, Facing facing, int frame) const
{
    // A copy, so the shared tile stays as loaded.
    Picture cell = tiles[tile];
    const Rgb colour = tint == TINT_YELLOW ? RIGHT_YELLOW : LEFT_BLUE;
    for (int dy = 0; dy < TILE_SIZE; dy++)
        for (int dx = 0; dx < TILE_SIZE; dx++) {
            int sx, sy;
            source_of(facing, dx, dy, &sx, &sy);
            Rgba s = frames[frame].at(sx, sy);
            Rgb &d = cell.at(dx, dy);
            // The tint multiplies the picture; the library's blender lays a
            // premultiplied source over what is there.
            d.r = (s.r * colour.r / 255) + d.r * (255 - s.a) / 255;
            // Both divisions drop their fractions separately. With s.g 100, colour.g 128, s.a 155
            // and 90 in the tile, this is 12800 / 255 = 50 plus 9000 / 255 = 35, so 85. Where s.a
            // and the colour are 0, the tile shows unchanged.
            d.g = (s.g * colour.g / 255) + d.g * (255 - s.a) / 255;
            d.b = (s.b * colour.b / 255) + d.b * (255 - s.a) / 255;
        }
    return cell;
}

TextMask Reference::text(const std::string &text) const
{
    // Masks are kept by their text alone, which is enough as long as all calls use the same font.
    static std::map<std::string, TextMask> drawn;
    auto known = drawn.find(text);
    if (known != drawn.end())
        return known->second;
    ALLEGRO_FONT *f = static_cast<ALLEGRO_FONT *>(font);
    TextMask mask;
    mask.width = al_get_text_width(f, text.c_str());
    mask.height = line_height;
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP *bitmap = al_create_bitmap(mask.width, mask.height);
    ALLEGRO_BITMAP *old_target = al_get_target_bitmap();
    al_set_target_bitmap(bitmap);
    // A new bitmap's contents are undefined. Cleared to transparent, it keeps alpha 0 wherever no
    // glyph is drawn, so the alpha read back below is the shape of the text.
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_draw_text(f, al_map_rgb(255, 255, 255), 0, 0, 0, text.c_str());
    for (int y = 0; y < mask.height; y++)
        for (int x = 0; x < mask.width; x++)
            mask.alpha.push_back(pixel(bitmap, x, y).a);
    // The caller's target is put back before the bitmap that replaced it is destroyed.
    al_set_target_bitmap(old_target);
    al_destroy_bitmap(bitmap);
    drawn[text] = mask;
    return mask;
}

// Allegro loads colours already multiplied by their alpha, so over black, which adds nothing, the
// colour stands as it is and alpha can simply be dropped.
Picture on_black(const RgbaPicture &picture)
{
    Picture flat = blank_picture(picture.width, picture.height);
    for (int i = 0; i < picture.width * picture.height; i++)
        flat.pixels[i] = Rgb{picture.pixels[i].r, picture.pixels[i].g, picture.pixels[i].b};
    return flat;
}

std::string difference(const RgbaPicture &seen, const RgbaPicture &expected)
{
    // Sizes are compared first, so that the loops below can use the same coordinates in both
    // pictures.
    if (seen.width != expected.width || seen.height != expected.height)
        return "a " + std::to_string(seen.width) + "x" + std::to_string(seen.height) +
               " picture where " + std::to_string(expected.width) + "x" +
               std::to_string(expected.height) + " was expected";
    for (int y = 0; y < seen.height; y++)
        for (int x = 0; x < seen.width; x++) {
            Rgba s = seen.at(x, y), e = expected.at(x, y);
            // Each channel may be off by one, as rounding can make it: 200 against 201 passes, 200
            // against 202 is reported. Only the first such pixel, row by row, is described; an
            // empty string means the pictures match.
            if (std::abs(s.r - e.r) > 1 || std::abs(s.g - e.g) > 1 || std::abs(s.b - e.b) > 1 ||
                std::abs(s.a - e.a) > 1) {
                std::ostringstream out;
                out << "pixel (" << x << ", " << y << ") is RGBA (" << s.r << ", " << s.g << ", "
                    << s.b << ", " << s.a << ") where the file has (" << e.r << ", " << e.g
                    << ", " << e.b << ", " << e.a << ")";
                return out.str();
            }
        }
    return "";
}
