// Icon: a coin on a floor slab.  Designed in 40 units, painted at any size:
// the window icon and the desktop icons.  OPAQUE fills the rounded-off
// corners, for formats without alpha (Allegro writes 24-bit BMP).

#include "make_media.h"

Canvas draw_icon(int size, bool opaque)
{
    Canvas c = make_canvas(size, size, size / 40.0f);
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
