// Mouse pointer: a classic arrow whose tip is the hot spot at (0, 0).

#include "make_media.h"

const int POINTER_SIZE = 24;

Canvas draw_pointer()
{
    Canvas c = make_canvas(POINTER_SIZE, POINTER_SIZE, 1);
    const std::vector<Point> arrow = {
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
