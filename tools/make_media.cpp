// Generates Dromelka's media (tile sheet, player sprite strip, bitmap font,
// mouse pointer, window icon) so that every picture in media/ can be rebuilt
// from this file alone.  Output must be byte-identical from run to run: no
// clocks, and the only "randomness" is a fixed integer hash.
//
// Usage: make_media [OUT_DIR] [--icons DIR]
//   OUT_DIR defaults to "media".  --icons also writes the desktop icon at
//   several sizes plus a one-image .ico for packaging.

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

static const int TILE = 40;
static const int TILE_COUNT = 3;
static const int FRAME_COUNT = 7;
static const int ICON_SIZE = 40;
static const int POINTER_SIZE = 24;
static const int SAMPLES = 4;  // per axis; 16 samples give smooth edges
static const float PI = 3.14159265f;

static const char *FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
static const int FONT_PIXELS = 16;
static const int FIRST_GLYPH = 32;
static const int LAST_GLYPH = 126;
static const int GLYPHS_PER_ROW = 16;

// ---------------------------------------------------------------------------
// A float canvas in premultiplied alpha; shapes are signed distance functions
// in "design units", so one design can be painted at any pixel size.

struct rgba {
    float r, g, b, a;
};

struct canvas {
    int w, h;
    float scale;  // pixels per design unit
    std::vector<rgba> px;
};

static canvas make_canvas(int w, int h, float scale)
{
    canvas c;
    c.w = w;
    c.h = h;
    c.scale = scale;
    c.px.assign((size_t)w * h, rgba{0, 0, 0, 0});
    return c;
}

static rgba colour(int r, int g, int b, float a = 1.0f)
{
    return rgba{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

static rgba mix(rgba p, rgba q, float t)
{
    return rgba{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t,
                p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

static rgba shade(rgba p, float k)
{
    return rgba{p.r * k, p.g * k, p.b * k, p.a};
}

static float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Paints the part of the canvas inside SHAPE (distance < 0) with the
// straight-alpha colour SHADE(x, y), source-over, anti-aliased by
// supersampling.
template <class SHAPE, class SHADE>
static void paint(canvas &c, SHAPE shape, SHADE shade_at)
{
    for (int y = 0; y < c.h; y++) {
        for (int x = 0; x < c.w; x++) {
            int inside = 0;
            for (int sy = 0; sy < SAMPLES; sy++) {
                for (int sx = 0; sx < SAMPLES; sx++) {
                    float ux = (x + (sx + 0.5f) / SAMPLES) / c.scale;
                    float uy = (y + (sy + 0.5f) / SAMPLES) / c.scale;
                    if (shape(ux, uy) < 0)
                        inside++;
                }
            }
            if (inside == 0)
                continue;
            float cover = (float)inside / (SAMPLES * SAMPLES);
            rgba s = shade_at((x + 0.5f) / c.scale, (y + 0.5f) / c.scale);
            float a = s.a * cover;
            rgba &d = c.px[(size_t)y * c.w + x];
            d.r = s.r * a + d.r * (1 - a);
            d.g = s.g * a + d.g * (1 - a);
            d.b = s.b * a + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
    }
}

template <class SHAPE>
static void fill(canvas &c, SHAPE shape, rgba col)
{
    paint(c, shape, [col](float, float) { return col; });
}

// Outlined part: the outline is the same shape grown by WIDTH, drawn first,
// so parts painted later get a dark rim against parts painted earlier.
template <class SHAPE>
static void fill_outlined(canvas &c, SHAPE shape, rgba col, rgba line, float width)
{
    fill(c, [shape, width](float x, float y) { return shape(x, y) - width; }, line);
    fill(c, shape, col);
}

// --- signed distance functions ---------------------------------------------

static float len(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

static auto circle(float cx, float cy, float r)
{
    return [=](float x, float y) { return len(x - cx, y - cy) - r; };
}

// Not an exact distance, but close enough for shapes this small.
static auto ellipse(float cx, float cy, float rx, float ry)
{
    return [=](float x, float y) {
        float k = len((x - cx) / rx, (y - cy) / ry);
        return (k - 1) * std::fmin(rx, ry);
    };
}

static auto capsule(float ax, float ay, float bx, float by, float r)
{
    return [=](float x, float y) {
        float dx = bx - ax, dy = by - ay;
        float t = clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
        return len(x - ax - dx * t, y - ay - dy * t) - r;
    };
}

static auto round_box(float x0, float y0, float x1, float y1, float r)
{
    return [=](float x, float y) {
        float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
        float qx = std::fabs(x - (x0 + x1) / 2) - hx;
        float qy = std::fabs(y - (y0 + y1) / 2) - hy;
        return len(std::fmax(qx, 0), std::fmax(qy, 0)) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
    };
}

static auto box(float x0, float y0, float x1, float y1)
{
    return round_box(x0, y0, x1, y1, 0);
}

template <class A, class B>
static auto cut(A a, B b)
{
    return [=](float x, float y) { return std::fmax(a(x, y), -b(x, y)); };
}

template <class A, class B>
static auto both(A a, B b)
{
    return [=](float x, float y) { return std::fmax(a(x, y), b(x, y)); };
}

struct point {
    float x, y;
};

// Exact distance to a closed polygon, negative inside (even-odd rule).
static float polygon_distance(const std::vector<point> &p, float x, float y)
{
    float best = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        float ex = p[i].x - p[j].x, ey = p[i].y - p[j].y;
        float t = clamp01(((x - p[j].x) * ex + (y - p[j].y) * ey) / (ex * ex + ey * ey));
        best = std::fmin(best, len(x - p[j].x - ex * t, y - p[j].y - ey * t));
        if ((p[i].y > y) != (p[j].y > y) &&
            x < p[j].x + (y - p[j].y) * ex / ey)
            inside = !inside;
    }
    return inside ? -best : best;
}

// Integer hash instead of a random generator: same texture on every run
// and every platform.
static float noise(int x, int y, int seed)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffff) / 65535.0f;
}

// Four-pointed sparkle, used on the coin and the icon.
static auto sparkle(float cx, float cy, float r)
{
    return [=](float x, float y) {
        float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
        // Concave star: |dx|^0.5 + |dy|^0.5 < r^0.5.
        return std::sqrt(dx) + std::sqrt(dy) - std::sqrt(r);
    };
}

// ---------------------------------------------------------------------------
// Tiles.  Each painter draws one 40x40 tile with its top-left at (ox, oy).

static const rgba FLOOR = colour(122, 142, 104);
static const rgba OUTLINE = colour(28, 26, 36);

static void paint_floor(canvas &c, float ox, float oy)
{
    // Soft mottling; the bevel makes the board read as a grid of slabs.
    paint(c, box(ox, oy, ox + TILE, oy + TILE), [=](float x, float y) {
        int ix = (int)(x - ox), iy = (int)(y - oy);
        float n = 0.94f + 0.06f * noise(ix / 2, iy / 2, 1) + 0.04f * noise(ix, iy, 2);
        return shade(FLOOR, n);
    });
    fill(c, box(ox, oy, ox + TILE, oy + 1), shade(FLOOR, 1.12f));
    fill(c, box(ox, oy, ox + 1, oy + TILE), shade(FLOOR, 1.08f));
    fill(c, box(ox, oy + TILE - 1, ox + TILE, oy + TILE), shade(FLOOR, 0.78f));
    fill(c, box(ox + TILE - 1, oy, ox + TILE, oy + TILE), shade(FLOOR, 0.82f));
    // A few pebbles so the floor does not look like a flat fill.
    const float pebbles[][3] = {{9, 30, 1.4f}, {31, 9, 1.1f}, {27, 33, 0.9f}, {6, 8, 0.8f}};
    for (auto &p : pebbles) {
        fill(c, circle(ox + p[0] + 0.4f, oy + p[1] + 0.4f, p[2]), shade(FLOOR, 0.8f));
        fill(c, circle(ox + p[0], oy + p[1], p[2]), shade(FLOOR, 1.12f));
    }
}

static const rgba GOLD_LIGHT = colour(255, 236, 120);
static const rgba GOLD = colour(246, 190, 40);
static const rgba GOLD_DARK = colour(178, 112, 16);
static const rgba GOLD_RIM = colour(104, 62, 8);

// A gold coin of radius R centred at (cx, cy), lit from the top-left.
static void paint_coin(canvas &c, float cx, float cy, float r)
{
    fill(c, ellipse(cx + r * 0.18f, cy + r * 0.3f, r * 1.02f, r * 0.92f), colour(0, 0, 0, 0.35f));
    fill(c, circle(cx, cy, r), GOLD_RIM);
    paint(c, circle(cx, cy, r * 0.9f), [=](float x, float y) {
        float t = clamp01(((x - cx) + (y - cy)) / (3.2f * r) + 0.5f);
        return t < 0.5f ? mix(GOLD_LIGHT, GOLD, t * 2) : mix(GOLD, GOLD_DARK, t * 2 - 1);
    });
    // Raised inner rim: dark groove, then a face shaded the other way round.
    fill(c, circle(cx, cy, r * 0.7f), GOLD_DARK);
    paint(c, circle(cx, cy, r * 0.62f), [=](float x, float y) {
        float t = clamp01(((x - cx) + (y - cy)) / (2.4f * r) + 0.5f);
        return mix(GOLD, GOLD_LIGHT, t * 0.8f);
    });
    // Embossed diamond, the game's mark.
    auto gem = [=](float x, float y) {
        return (std::fabs(x - cx) * 1.3f + std::fabs(y - cy)) - r * 0.42f;
    };
    fill(c, [=](float x, float y) { return gem(x - r * 0.06f, y - r * 0.06f); }, GOLD_DARK);
    fill(c, gem, GOLD_LIGHT);
    fill(c, ellipse(cx - r * 0.42f, cy - r * 0.5f, r * 0.26f, r * 0.14f), colour(255, 255, 240, 0.85f));
    fill(c, sparkle(cx + r * 0.62f, cy - r * 0.66f, r * 0.5f), colour(255, 255, 255, 0.95f));
}

static const rgba MORTAR = colour(58, 50, 50);
static const rgba BRICK = colour(196, 122, 92);

static void paint_wall(canvas &c, float ox, float oy)
{
    fill(c, box(ox, oy, ox + TILE, oy + TILE), MORTAR);
    const int ROWS = 4;
    const float BH = (float)TILE / ROWS;
    for (int row = 0; row < ROWS; row++) {
        float shift = (row % 2) ? -10 : 0;
        for (int col = 0; col < 3; col++) {
            float x0 = ox + shift + col * 20 + 1, x1 = x0 + 18;
            float y0 = oy + row * BH + 1, y1 = y0 + BH - 2;
            x0 = std::fmax(x0, ox + 1);
            x1 = std::fmin(x1, ox + TILE - 1);
            if (x1 <= x0)
                continue;
            rgba base = shade(BRICK, 0.85f + 0.3f * noise(row, col, 7));
            paint(c, box(x0, y0, x1, y1), [=](float x, float y) {
                float n = 0.92f + 0.12f * noise((int)x, (int)y, 8);
                return shade(base, n);
            });
            fill(c, box(x0, y0, x1, y0 + 1), shade(base, 1.3f));
            fill(c, box(x0, y1 - 1, x1, y1), shade(base, 0.7f));
        }
    }
    // Block bevel so a wall reads as a raised block next to the floor.
    fill(c, box(ox, oy, ox + TILE, oy + 1), colour(236, 200, 170, 0.55f));
    fill(c, box(ox, oy, ox + 1, oy + TILE), colour(236, 200, 170, 0.45f));
    fill(c, box(ox, oy + TILE - 1, ox + TILE, oy + TILE), colour(0, 0, 0, 0.55f));
    fill(c, box(ox + TILE - 1, oy, ox + TILE, oy + TILE), colour(0, 0, 0, 0.5f));
}

static canvas draw_tiles()
{
    canvas c = make_canvas(TILE * TILE_COUNT, TILE, 1);
    paint_floor(c, 0, 0);
    paint_floor(c, TILE, 0);
    paint_coin(c, TILE + 19.5f, 19, 11);
    paint_wall(c, 2 * TILE, 0);
    return c;
}

// ---------------------------------------------------------------------------
// The player, seen from above and walking towards +x.  Light greys only: the
// game multiplies it by each player's colour.

static const rgba BODY_WHITE = colour(250, 250, 250);
static const rgba BODY_LIGHT = colour(222, 222, 226);
static const rgba BODY_GREY = colour(186, 186, 194);
static const float LINE = 1.1f;

static void paint_walker(canvas &c, float ox, float phase)
{
    float step = std::sin(phase);
    float bob = 0.6f * std::fabs(std::cos(phase));

    fill(c, ellipse(ox + 21, 21.5f, 11, 13.5f), colour(0, 0, 0, 0.25f));

    // Feet stick out ahead of and behind the body; the upper one (y < 20)
    // is forward while the lower one is back, and the hands do the opposite.
    fill_outlined(c, ellipse(ox + 19 + 9 * step, 14.5f, 5, 3.3f), BODY_GREY, OUTLINE, LINE);
    fill_outlined(c, ellipse(ox + 19 - 9 * step, 25.5f, 5, 3.3f), BODY_GREY, OUTLINE, LINE);
    for (float side : {-1.0f, 1.0f}) {
        float hand_x = ox + 18 + 6.5f * step * side, hand_y = 20 + side * 12.6f;
        fill_outlined(c, capsule(ox + 18, 20 + side * 8, hand_x, hand_y, 2.4f), BODY_LIGHT, OUTLINE, LINE);
        fill_outlined(c, circle(hand_x, hand_y, 3.1f), BODY_WHITE, OUTLINE, LINE);
    }

    // Shoulders across the walking direction, darker at the back.
    auto torso = ellipse(ox + 17.5f, 20, 6.2f, 11.5f);
    fill(c, [=](float x, float y) { return torso(x, y) - LINE; }, OUTLINE);
    paint(c, torso, [=](float x, float) { return mix(BODY_GREY, BODY_LIGHT, clamp01((x - ox - 11) / 12)); });

    // Head: hair on the back half and big eyes at the front, so even tinted
    // one flat colour the players can tell where their character looks.
    float hx = ox + 19.5f + bob, hy = 20;
    auto head = circle(hx, hy, 7.8f);
    fill_outlined(c, head, BODY_WHITE, OUTLINE, LINE);
    auto hair = cut(head, circle(hx + 6.5f, hy, 8.6f));
    fill(c, [=](float x, float y) { return hair(x + 0.5f, y) - 0.2f; }, OUTLINE);
    paint(c, hair, [=](float, float y) { return mix(BODY_LIGHT, BODY_GREY, clamp01((y - hy + 8) / 16)); });
    fill(c, ellipse(hx - 3.4f, hy - 3.6f, 1.6f, 1.1f), colour(255, 255, 255, 0.9f));
    fill_outlined(c, circle(hx + 8.2f, hy, 1.8f), BODY_LIGHT, OUTLINE, LINE);
    for (float side : {-1.0f, 1.0f}) {
        fill(c, ellipse(hx + 4.4f, hy + side * 3.3f, 2.1f, 2.3f), OUTLINE);
        fill(c, circle(hx + 5.0f, hy + side * 3.3f - 0.8f, 0.8f), BODY_WHITE);
    }
}

static canvas draw_walker_strip()
{
    canvas c = make_canvas(TILE * FRAME_COUNT, TILE, 1);
    for (int i = 0; i < FRAME_COUNT; i++)
        paint_walker(c, (float)(TILE * i), 2 * PI * i / FRAME_COUNT);
    return c;
}

// ---------------------------------------------------------------------------
// Mouse pointer: a classic arrow whose tip is the hot spot at (0, 0).

static canvas draw_pointer()
{
    canvas c = make_canvas(POINTER_SIZE, POINTER_SIZE, 1);
    const std::vector<point> arrow = {
        {1.1f, 1.1f}, {1.1f, 17.5f}, {5.1f, 13.8f}, {8.3f, 20.8f},
        {11.1f, 19.6f}, {8.0f, 12.7f}, {13.3f, 12.7f}};
    auto shape = [&](float x, float y) { return polygon_distance(arrow, x, y); };
    fill(c, [&](float x, float y) { return polygon_distance(arrow, x - 1.2f, y - 1.6f) - 0.6f; },
         colour(0, 0, 0, 0.3f));
    fill(c, [&](float x, float y) { return shape(x, y) - 1.2f; }, OUTLINE);
    // Anti-aliasing would leave the hot-spot pixel half transparent.
    fill(c, box(0, 0, 1, 1), OUTLINE);
    paint(c, shape, [](float, float y) { return mix(colour(255, 255, 255), colour(214, 220, 232), y / 20); });
    return c;
}

// ---------------------------------------------------------------------------
// Icon: a coin on a floor slab.  Designed in 40 units, painted at any size.
// OPAQUE fills the rounded-off corners, for formats without alpha (Allegro
// writes 24-bit BMP).

static canvas draw_icon(int size, bool opaque)
{
    canvas c = make_canvas(size, size, size / 40.0f);
    if (opaque)
        fill(c, box(0, 0, 40, 40), OUTLINE);
    auto slab = round_box(1, 1, 39, 39, 7);
    fill(c, round_box(0, 0, 40, 40, 8), OUTLINE);
    paint(c, slab, [](float x, float y) {
        return shade(FLOOR, 1.15f - 0.35f * clamp01((x + y) / 80));
    });
    fill(c, cut(slab, round_box(2.5f, 2.5f, 40, 40, 6)), colour(255, 255, 255, 0.25f));
    paint_coin(c, 19.5f, 19, 14);
    return c;
}

// ---------------------------------------------------------------------------
// Output.

static unsigned char to_byte(float v)
{
    return (unsigned char)std::lround(clamp01(v) * 255);
}

// Straight-alpha RGBA bytes for a pixel; fully transparent pixels are zeroed
// so that invisible colour never changes the files.
static void pixel_bytes(const canvas &c, int x, int y, unsigned char out[4])
{
    rgba p = c.px[(size_t)y * c.w + x];
    out[3] = to_byte(p.a);
    if (out[3] == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    out[0] = to_byte(p.r / p.a);
    out[1] = to_byte(p.g / p.a);
    out[2] = to_byte(p.b / p.a);
}

static ALLEGRO_BITMAP *to_bitmap(const canvas &c)
{
    ALLEGRO_BITMAP *bmp = al_create_bitmap(c.w, c.h);
    if (!bmp)
        return nullptr;
    al_lock_bitmap(bmp, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_WRITEONLY);
    ALLEGRO_BITMAP *old = al_get_target_bitmap();
    al_set_target_bitmap(bmp);
    for (int y = 0; y < c.h; y++) {
        for (int x = 0; x < c.w; x++) {
            unsigned char b[4];
            pixel_bytes(c, x, y, b);
            al_put_pixel(x, y, al_map_rgba(b[0], b[1], b[2], b[3]));
        }
    }
    al_set_target_bitmap(old);
    al_unlock_bitmap(bmp);
    return bmp;
}

static bool save(ALLEGRO_BITMAP *bmp, const std::string &path)
{
    bool ok = bmp && al_save_bitmap(path.c_str(), bmp);
    if (!ok)
        std::fprintf(stderr, "make_media: cannot write %s\n", path.c_str());
    al_destroy_bitmap(bmp);
    return ok;
}

static bool save_canvas(const canvas &c, const std::string &path)
{
    return save(to_bitmap(c), path);
}

// Bitmap font in the layout al_grab_font_from_bitmap reads: the colour at
// (0, 0) separates glyph cells, cells are scanned row by row from code 32.
static ALLEGRO_BITMAP *draw_font_sheet()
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

// The .ico carries one 40x40 32-bit DIB: BGRA rows bottom-up, then the 1-bit
// AND mask (set where transparent) with rows padded to 32 bits.
static bool save_ico(const canvas &c, const std::string &path)
{
    std::vector<unsigned char> out;
    auto u16 = [&](unsigned v) { out.push_back(v & 0xff); out.push_back((v >> 8) & 0xff); };
    auto u32 = [&](unsigned v) { u16(v & 0xffff); u16(v >> 16); };
    unsigned mask_row = ((c.w + 31) / 32) * 4;
    unsigned image_bytes = 40 + c.w * c.h * 4 + mask_row * c.h;

    u16(0), u16(1), u16(1);                   // ICONDIR: reserved, icon, one image
    out.push_back((unsigned char)c.w);        // ICONDIRENTRY
    out.push_back((unsigned char)c.h);
    out.push_back(0), out.push_back(0);       // no palette, reserved
    u16(1), u16(32), u32(image_bytes), u32(6 + 16);
    u32(40), u32(c.w), u32(c.h * 2);          // BITMAPINFOHEADER, height covers the mask
    u16(1), u16(32), u32(0), u32(c.w * c.h * 4 + mask_row * c.h);
    u32(0), u32(0), u32(0), u32(0);
    for (int y = c.h - 1; y >= 0; y--) {
        for (int x = 0; x < c.w; x++) {
            unsigned char b[4];
            pixel_bytes(c, x, y, b);
            out.push_back(b[2]), out.push_back(b[1]), out.push_back(b[0]), out.push_back(b[3]);
        }
    }
    for (int y = c.h - 1; y >= 0; y--) {
        std::vector<unsigned char> row(mask_row, 0);
        for (int x = 0; x < c.w; x++) {
            unsigned char b[4];
            pixel_bytes(c, x, y, b);
            if (b[3] < 128)
                row[x / 8] |= (unsigned char)(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "make_media: cannot write %s\n", path.c_str());
    return ok;
}

static bool write_icons(const std::string &dir)
{
    std::error_code err;
    std::filesystem::create_directories(dir, err);
    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 256})
        ok = save_canvas(draw_icon(size, false), dir + "/" + std::to_string(size) + ".png") && ok;
    return save_ico(draw_icon(ICON_SIZE, false), dir + "/ikona.ico") && ok;
}

static bool write_media(const std::string &dir)
{
    std::error_code err;
    std::filesystem::create_directories(dir, err);
    bool ok = save_canvas(draw_tiles(), dir + "/kafelki.png");
    ok = save_canvas(draw_walker_strip(), dir + "/ono.png") && ok;
    ok = save(draw_font_sheet(), dir + "/courier_16.png") && ok;
    ok = save_canvas(draw_pointer(), dir + "/kursor.png") && ok;
    return save_canvas(draw_icon(ICON_SIZE, true), dir + "/ikona.bmp") && ok;
}

int main(int argc, char **argv)
{
    std::string out_dir = "media", icon_dir;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--icons" && i + 1 < argc) {
            icon_dir = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            out_dir = arg;
        } else {
            std::fprintf(stderr, "usage: make_media [OUT_DIR] [--icons DIR]\n");
            return 2;
        }
    }
    if (!al_init() || !al_init_image_addon() || !al_init_font_addon() || !al_init_ttf_addon()) {
        std::fprintf(stderr, "make_media: cannot start Allegro\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    bool ok = write_media(out_dir);
    if (!icon_dir.empty())
        ok = write_icons(icon_dir) && ok;
    return ok ? 0 : 1;
}
