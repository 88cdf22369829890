// The gold coin, on the pickup tile and on the icon.

#include "make_media.h"

const Rgba GOLD_LIGHT = colour(255, 236, 120);
const Rgba GOLD = colour(246, 190, 40);
const Rgba GOLD_DARK = colour(178, 112, 16);
const Rgba GOLD_RIM = colour(104, 62, 8);

// Four-pointed sparkle.
static auto sparkle(float cx, float cy, float r)
{
    return [=](float x, float y) {
        float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
        // Concave star: |dx|^0.5 + |dy|^0.5 < r^0.5.
        return std::sqrt(dx) + std::sqrt(dy) - std::sqrt(r);
    };
}

void paint_coin(Canvas &c, float cx, float cy, float r)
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
