#include "notice.h"

namespace {

// Where the lines may stand: anywhere down the board, for the band goes
// where it hides no player (below the middle, above it or at the foot),
// wherever the number of lines puts the first; and, centred by the library
// on half a pixel or a whole one, a pixel or two either way of the middle.
constexpr int TOP_FROM = 0;
constexpr int TOP_TO = WINDOW_HEIGHT - 1;
constexpr int CENTRE_SLACK = 2;
constexpr int TEXT_TOLERANCE = 8;

// Solid glyph pixels in the off-white, pixels no glyph touches black.
bool line_at(const Picture &picture, const TextMask &mask, int x0, int y0)
{
    if (x0 < 0 || y0 < 0 || x0 + mask.width > picture.width || y0 + mask.height > picture.height)
        return false;
    for (int y = 0; y < mask.height; y++)
        for (int x = 0; x < mask.width; x++) {
            int alpha = mask.at(x, y);
            Rgb seen = picture.at(x0 + x, y0 + y);
            if ((alpha == 255 && !near(seen, END_WHITE, TEXT_TOLERANCE)) ||
                (alpha == 0 && !near(seen, Rgb{0, 0, 0}, TEXT_TOLERANCE)))
                return false;
        }
    return true;
}

// The top of the line when it stands at or below `from`; -1 when it does not.
int find_line(const Picture &picture, const std::string &line, int from)
{
    const TextMask mask = reference().text(line);
    const int centred = (picture.width - mask.width) / 2;
    for (int y = from; y <= TOP_TO; y++)
        for (int x = centred - CENTRE_SLACK; x <= centred + CENTRE_SLACK; x++)
            if (line_at(picture, mask, x, y))
                return y;
    return -1;
}

}  // namespace

bool notice_shown(const Scene &scene, const std::vector<std::string> &lines)
{
    if (scene.picture.width != WINDOW_WIDTH || scene.picture.height != WINDOW_HEIGHT)
        return false;
    int from = TOP_FROM;
    for (const std::string &line : lines) {
        int top = find_line(scene.picture, line, from);
        if (top < 0)
            return false;
        from = top + reference().line_height;
    }
    return true;
}

bool any_notice_shown(const Scene &scene)
{
    if (scene.picture.width != WINDOW_WIDTH || scene.picture.height != WINDOW_HEIGHT)
        return false;
    // The band's margin over its first line: a row black from edge to edge,
    // which neither the tiles nor the players ever draw.
    for (int y = TOP_FROM; y <= TOP_TO; y++) {
        int x = 0;
        while (x < WINDOW_WIDTH && near(scene.picture.at(x, y), Rgb{0, 0, 0}, TEXT_TOLERANCE))
            x++;
        if (x == WINDOW_WIDTH)
            return true;
    }
    return false;
}
