#include "scene.h"

#include "render/render.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// Tiles come through the graphics driver unchanged; tinted sprites may be
// a step off where the driver rounds the blend differently.
constexpr int TILE_TOLERANCE = 2;
constexpr int SPRITE_TOLERANCE = 3;
constexpr int TEXT_TOLERANCE = 8;

struct Rect {
    int x, y, w, h;
    bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The boxes of the four texts; the cells under them are judged by the
// pixels around the boxes.
const std::vector<Rect> &text_boxes()
{
    static const std::vector<Rect> boxes = [] {
        const Reference &ref = reference();
        int h = ref.line_height;
        return std::vector<Rect>{
            {LEFT_SCORE_X, TEXT_Y, SCORE_DIGITS * ref.glyph_width, h},
            {RIGHT_SCORE_X, TEXT_Y, SCORE_DIGITS * ref.glyph_width, h},
            {END_TITLE_X, TEXT_Y, ref.text(END_TITLE).width, h},
            {END_HINT_X, TEXT_Y, ref.text(END_HINT).width, h},
        };
    }();
    return boxes;
}

bool under_text(int x, int y)
{
    if (y >= TILE_SIZE)
        return false;
    for (const Rect &box : text_boxes())
        if (box.holds(x, y))
            return true;
    return false;
}

bool cell_matches(const Picture &picture, int row, int column, const Picture &expected,
                  int tolerance)
{
    int x0 = column * TILE_SIZE, y0 = row * TILE_SIZE;
    for (int dy = 0; dy < TILE_SIZE; dy++)
        for (int dx = 0; dx < TILE_SIZE; dx++) {
            if (row == 0 && under_text(x0 + dx, y0 + dy))
                continue;
            if (!near(picture.at(x0 + dx, y0 + dy), expected.at(dx, dy), tolerance))
                return false;
        }
    return true;
}

struct PlayerCell {
    Picture cell;
    int tile;
    Tint tint;
    Facing facing;
    int frame;
};

// Every way a player can show in a cell: on the floor, or on a pickup in
// the picture of the pass that takes it.
const std::vector<PlayerCell> &player_cells()
{
    static const std::vector<PlayerCell> cells = [] {
        std::vector<PlayerCell> all;
        for (int tile = 0; tile < 2; tile++)
            for (Tint tint : {TINT_YELLOW, TINT_BLUE})
                for (Facing facing : {FACING_RIGHT, FACING_LEFT, FACING_DOWN, FACING_UP})
                    for (int frame = 0; frame < ANIMATION_FRAMES; frame++)
                        all.push_back({reference().player_cell(tile, tint, facing, frame), tile,
                                       tint, facing, frame});
        return all;
    }();
    return cells;
}

void read_cell(Scene &scene, int row, int column)
{
    const Reference &ref = reference();
    for (int tile = 0; tile < 3; tile++)
        if (cell_matches(scene.picture, row, column, ref.tiles[tile], TILE_TOLERANCE)) {
            scene.tiles[row][column] = tile;
            return;
        }
    for (const PlayerCell &candidate : player_cells())
        if (cell_matches(scene.picture, row, column, candidate.cell, SPRITE_TOLERANCE)) {
            scene.tiles[row][column] = candidate.tile;
            PlayerSeen &player = candidate.tint == TINT_YELLOW ? scene.right : scene.left;
            player = PlayerSeen{true, row, column, candidate.facing, candidate.frame};
            return;
        }
    scene.tiles[row][column] = -1;
}

// Pixels where a glyph is solid must have the text's colour, pixels that no
// glyph touches must not; returns how many break that.
int text_mismatches(const Picture &picture, int x0, const TextMask &mask, Rgb colour,
                    int tolerance, int *solid)
{
    int wrong = 0;
    *solid = 0;
    for (int y = 0; y < mask.height; y++)
        for (int x = 0; x < mask.width; x++) {
            bool coloured = near(picture.at(x0 + x, TEXT_Y + y), colour, tolerance);
            if (mask.at(x, y) == 255) {
                ++*solid;
                wrong += !coloured;
            } else if (mask.at(x, y) == 0) {
                wrong += coloured;
            }
        }
    return wrong;
}

std::string read_score(const Picture &picture, int x0, Rgb colour)
{
    static const std::string candidates = " 0123456789";
    const Reference &ref = reference();
    std::string text;
    for (int slot = 0; slot < SCORE_DIGITS; slot++) {
        char seen = '?';
        for (char c : candidates) {
            int solid;
            if (text_mismatches(picture, x0 + slot * ref.glyph_width, ref.text(std::string(1, c)),
                                colour, TEXT_TOLERANCE, &solid) == 0) {
                seen = c;
                break;
            }
        }
        text += seen;
    }
    return text;
}

// Only the solid pixels count here: the end texts lie over whatever the
// players and the top row show beneath them.
TextState read_end_text(const Picture &picture, int x0, const std::string &text)
{
    TextMask mask = reference().text(text);
    int solid = 0, coloured = 0;
    for (int y = 0; y < mask.height; y++)
        for (int x = 0; x < mask.width; x++)
            if (mask.at(x, y) == 255) {
                solid++;
                coloured += near(picture.at(x0 + x, TEXT_Y + y), END_WHITE, 1);
            }
    if (coloured == solid)
        return TEXT_SHOWN;
    if (coloured * 10 < solid)
        return TEXT_ABSENT;
    return TEXT_GARBLED;
}

const char *text_state_name(TextState state)
{
    static const char *names[] = {"absent", "shown", "garbled"};
    return names[state];
}

}  // namespace

int Scene::pickups_shown() const
{
    int count = 0;
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLS; column++)
            count += tiles[row][column] == 1;
    return count;
}

Scene read_scene(Picture taken)
{
    Scene scene;
    scene.picture = std::move(taken);
    const Picture &picture = scene.picture;
    // The board fills the window: a board or tile size of the game that does
    // not fit its window shows here.
    if (picture.width != BOARD_COLS * TILE_SIZE || picture.height != BOARD_ROWS * TILE_SIZE) {
        for (auto &row : scene.tiles)
            for (int &tile : row)
                tile = -1;
        return scene;
    }
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLS; column++)
            read_cell(scene, row, column);
    scene.left_score = read_score(picture, LEFT_SCORE_X, LEFT_BLUE);
    scene.right_score = read_score(picture, RIGHT_SCORE_X, RIGHT_YELLOW);
    scene.end_title = read_end_text(picture, END_TITLE_X, END_TITLE);
    scene.end_hint = read_end_text(picture, END_HINT_X, END_HINT);
    return scene;
}

std::string describe(const PlayerSeen &player)
{
    if (!player.found)
        return "not found";
    std::ostringstream out;
    out << "at (" << player.row << ", " << player.column << ") facing "
        << facing_name(player.facing) << ", frame " << player.frame;
    return out.str();
}

std::string describe(const Scene &scene)
{
    std::ostringstream out;
    out << "right player " << describe(scene.right) << "; left player " << describe(scene.left)
        << "; scores \"" << scene.left_score << "\" (left) and \"" << scene.right_score
        << "\" (right); " << scene.pickups_shown() << " pickups shown; end texts "
        << text_state_name(scene.end_title) << "/" << text_state_name(scene.end_hint);
    int unknown = 0;
    std::ostringstream cells;
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLS; column++)
            if (scene.tiles[row][column] < 0 && ++unknown <= 5)
                cells << " (" << row << ", " << column << ")";
    if (unknown)
        out << "; " << unknown << " cells match nothing the game draws, e.g." << cells.str();
    return out.str();
}

std::string cell_off_the_starting_board(const Scene &scene)
{
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLS; column++)
            if (scene.tiles[row][column] != INITIAL_BOARD[row][column])
                return "(" + std::to_string(row) + ", " + std::to_string(column) + ")";
    return "";
}

std::string score_text(int score)
{
    char text[16];
    snprintf(text, sizeof text, "%3d", score);
    return text;
}

// Pixels of the end texts' off-white in the middle of the board, where the
// pause is written large; the board itself has none of that colour.
static int pause_pixels(const Scene &scene)
{
    int count = 0;
    for (int y = 200; y < 360; y++)
        for (int x = 280; x < 520; x++)
            count += scene.picture.at(x, y) == END_WHITE;
    return count;
}

bool pause_shown(const Scene &scene)
{
    // No picture when the window went away, or changed its size, between
    // the two looks of a capture.
    if (scene.picture.width != BOARD_COLS * TILE_SIZE ||
        scene.picture.height != BOARD_ROWS * TILE_SIZE)
        return false;
    return pause_pixels(scene) > 300;
}

int score_read(const std::string &text)
{
    int score = -1, used = 0;
    if (sscanf(text.c_str(), "%d%n", &score, &used) != 1 || used != (int)text.size())
        return -1;
    return score;
}
