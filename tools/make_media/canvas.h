// The painting surface every picture is drawn on: a float canvas in
// premultiplied alpha, and shapes as signed distance functions in "design
// units", so one design can be painted at any pixel size.  Header-only
// because the shapes are lambdas handed to templates.

#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

const int SAMPLES = 4;  // per axis; 16 samples give smooth edges

struct Rgba {
    float r, g, b, a;
};

struct Canvas {
    int w, h;
    float scale;  // pixels per design unit
    std::vector<Rgba> px;
};

struct Point {
    float x, y;
};

inline Canvas make_canvas(int w, int h, float scale)
{
    Canvas c;
    c.w = w;
    c.h = h;
    c.scale = scale;
    c.px.assign((size_t)w * h, Rgba{0, 0, 0, 0});
    return c;
}

constexpr Rgba colour(int r, int g, int b, float a = 1.0f)
{
    return Rgba{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

inline Rgba mix(Rgba p, Rgba q, float t)
{
    return Rgba{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t,
                p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

inline Rgba shade(Rgba p, float k)
{
    return Rgba{p.r * k, p.g * k, p.b * k, p.a};
}

inline float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Paints the part of the canvas inside SHAPE (distance < 0) with the
// straight-alpha colour SHADE(x, y), source-over, anti-aliased by
// supersampling.
template <class SHAPE, class SHADE>
void paint(Canvas &c, SHAPE shape, SHADE shade_at)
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
            Rgba s = shade_at((x + 0.5f) / c.scale, (y + 0.5f) / c.scale);
            float a = s.a * cover;
            Rgba &d = c.px[(size_t)y * c.w + x];
            d.r = s.r * a + d.r * (1 - a);
            d.g = s.g * a + d.g * (1 - a);
            d.b = s.b * a + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
    }
}

template <class SHAPE>
void fill(Canvas &c, SHAPE shape, Rgba col)
{
    paint(c, shape, [col](float, float) { return col; });
}

// Outlined part: the outline is the same shape grown by WIDTH, drawn first,
// so parts painted later get a dark rim against parts painted earlier.
template <class SHAPE>
void fill_outlined(Canvas &c, SHAPE shape, Rgba col, Rgba line, float width)
{
    fill(c, [shape, width](float x, float y) { return shape(x, y) - width; }, line);
    fill(c, shape, col);
}

// --- signed distance functions ---------------------------------------------

inline float len(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

inline auto circle(float cx, float cy, float r)
{
    return [=](float x, float y) { return len(x - cx, y - cy) - r; };
}

// Not an exact distance, but close enough for shapes this small.
inline auto ellipse(float cx, float cy, float rx, float ry)
{
    return [=](float x, float y) {
        float k = len((x - cx) / rx, (y - cy) / ry);
        return (k - 1) * std::fmin(rx, ry);
    };
}

inline auto capsule(float ax, float ay, float bx, float by, float r)
{
    return [=](float x, float y) {
        float dx = bx - ax, dy = by - ay;
        float t = clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
        return len(x - ax - dx * t, y - ay - dy * t) - r;
    };
}

inline auto round_box(float x0, float y0, float x1, float y1, float r)
{
    return [=](float x, float y) {
        float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
        float qx = std::fabs(x - (x0 + x1) / 2) - hx;
        float qy = std::fabs(y - (y0 + y1) / 2) - hy;
        return len(std::fmax(qx, 0), std::fmax(qy, 0)) + std::fmin(std::fmax(qx, qy), 0.0f) - r;
    };
}

inline auto box(float x0, float y0, float x1, float y1)
{
    return round_box(x0, y0, x1, y1, 0);
}

template <class A, class B>
auto cut(A a, B b)
{
    return [=](float x, float y) { return std::fmax(a(x, y), -b(x, y)); };
}

// Exact distance to a closed polygon, negative inside (even-odd rule).
inline float polygon_distance(const std::vector<Point> &p, float x, float y)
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
inline float noise(int x, int y, int seed)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffff) / 65535.0f;
}
