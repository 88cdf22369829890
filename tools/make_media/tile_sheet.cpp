// The tile sheet: three 40x40 tiles side by side, tile code c at x = 40c
// (0 floor, 1 pickup, 2 wall).

#include "make_media.h"

const int TILE_COUNT = 3;

// Each painter draws one 40x40 tile with its top-left at (ox, oy).
static void paint_floor(Canvas &c, float ox, float oy)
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

const Rgba MORTAR = colour(58, 50, 50);
const Rgba BRICK = colour(196, 122, 92);

static void paint_wall(Canvas &c, float ox, float oy)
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
            Rgba base = shade(BRICK, 0.85f + 0.3f * noise(row, col, 7));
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

Canvas draw_tile_sheet()
{
    Canvas c = make_canvas(TILE * TILE_COUNT, TILE, 1);
    paint_floor(c, 0, 0);
    paint_floor(c, TILE, 0);
    paint_coin(c, TILE + 19.5f, 19, 11);
    paint_wall(c, 2 * TILE, 0);
    return c;
}
