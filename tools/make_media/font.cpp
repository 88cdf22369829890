// The bitmap font: DejaVu Sans Mono at 16 px, drawn glyph by glyph into the
// layout al_grab_font_from_bitmap reads.

#include "make_media.h"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>

const char *FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const int FONT_PIXELS = 16;
const int FIRST_GLYPH = 32;
const int LAST_GLYPH = 126;
const int GLYPHS_PER_ROW = 16;

// The colour at (0, 0) separates glyph cells, cells are scanned row by row
// from code 32.
ALLEGRO_BITMAP *draw_font_sheet()
{
    ALLEGRO_FONT *ttf = al_load_ttf_font(FONT_PATH, FONT_PIXELS, 0);
    if (!ttf) {
        std::fprintf(stderr, "make_media: cannot load %s\n", FONT_PATH);
        return nullptr;
    }
    int cell_w = al_get_glyph_advance(ttf, 'M', ALLEGRO_NO_KERNING);
    int cell_h = al_get_font_line_height(ttf);
    int count = LAST_GLYPH - FIRST_GLYPH + 1;
    int rows = (count + GLYPHS_PER_ROW - 1) / GLYPHS_PER_ROW;
    int sheet_w = 1 + GLYPHS_PER_ROW * (cell_w + 1);
    int sheet_h = 1 + rows * (cell_h + 1);

    ALLEGRO_BITMAP *cell = al_create_bitmap(cell_w, cell_h);
    ALLEGRO_BITMAP *sheet = al_create_bitmap(sheet_w, sheet_h);
    ALLEGRO_BITMAP *old = al_get_target_bitmap();
    al_set_target_bitmap(sheet);
    al_clear_to_color(al_map_rgb(255, 0, 255));
    for (int i = 0; i < count; i++) {
        al_set_target_bitmap(cell);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        al_draw_glyph(ttf, al_map_rgb(255, 255, 255), 0, 0, FIRST_GLYPH + i);
        int x0 = 1 + (i % GLYPHS_PER_ROW) * (cell_w + 1);
        int y0 = 1 + (i / GLYPHS_PER_ROW) * (cell_h + 1);
        // Coverage becomes the alpha of pure white: the drawn cell holds
        // premultiplied grey, and the loader premultiplies again.
        al_set_target_bitmap(sheet);
        for (int y = 0; y < cell_h; y++) {
            for (int x = 0; x < cell_w; x++) {
                unsigned char r, g, b, a;
                al_unmap_rgba(al_get_pixel(cell, x, y), &r, &g, &b, &a);
                al_put_pixel(x0 + x, y0 + y, a ? al_map_rgba(255, 255, 255, a) : al_map_rgba(0, 0, 0, 0));
            }
        }
    }
    al_set_target_bitmap(old);
    al_destroy_bitmap(cell);
    al_destroy_font(ttf);
    return sheet;
}
