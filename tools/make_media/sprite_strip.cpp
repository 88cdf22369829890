// The player, seen from above and walking towards +x, as a strip of frames.
// Light greys only: the game multiplies it by each player's colour.

#include "make_media.h"

const int FRAME_COUNT = 7;
const float PI = 3.14159265f;

const Rgba BODY_WHITE = colour(250, 250, 250);
const Rgba BODY_LIGHT = colour(222, 222, 226);
const Rgba BODY_GREY = colour(186, 186, 194);
const float LINE = 1.1f;

static void paint_walker(Canvas &c, float ox, float phase)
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

Canvas draw_sprite_strip()
{
    Canvas c = make_canvas(TILE * FRAME_COUNT, TILE, 1);
    for (int i = 0; i < FRAME_COUNT; i++)
        paint_walker(c, (float)(TILE * i), 2 * PI * i / FRAME_COUNT);
    return c;
}
