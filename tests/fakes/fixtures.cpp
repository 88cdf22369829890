/*
 * Draws test pictures whose pixels encode what they are, and reads such pixels back from what the
 * game drew. The picture makers share begin_picture and end_picture, which turn drawing to a new
 * locked bitmap and then restore the old target; the fills between them land on that bitmap.
 * make_code_font and read_text are a pair: one writes a character's code as a column of dots, the
 * other turns the dots back into the code. The state makers start from a reset game and keep its
 * scores in step with its board.
 */
#include "fakes/fixtures.h"

#include <cstdlib>

#include "rules/game_state.h"
#include "harness/game_facts.h"
#include "match/match.h"
#include "render/render.h"

Rgb pixel_at(ALLEGRO_BITMAP *bitmap, int x, int y)
{
    unsigned char r, g, b;
    al_unmap_rgb(al_get_pixel(bitmap, x, y), &r, &g, &b);
    return Rgb{r, g, b};
}

bool close_to(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

const Rgb TILE_COLORS[3] = {{20, 140, 60}, {220, 40, 160}, {90, 60, 30}};
const Rgb OUTSIDE_COLOR = {255, 120, 0};

// al_put_pixel does not blend, so filling with a transparent colour cuts a hole instead of leaving
// the old pixels.
static void fill(int x, int y, int w, int h, ALLEGRO_COLOR colour)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            al_put_pixel(i, j, colour);
}

static ALLEGRO_COLOR rgb(Rgb c)
{
    return al_map_rgb(c.r, c.g, c.b);
}

static ALLEGRO_BITMAP *begin_picture(int w, int h, ALLEGRO_BITMAP **old_target)
{
    ALLEGRO_BITMAP *bitmap = al_create_bitmap(w, h);
    *old_target = al_get_target_bitmap();
    al_set_target_bitmap(bitmap);
    // Without the lock, setting pixels one by one on a video bitmap would be slow.
    al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ANY, ALLEGRO_LOCK_READWRITE);
    return bitmap;
}

static void end_picture(ALLEGRO_BITMAP *bitmap, ALLEGRO_BITMAP *old_target)
{
    al_unlock_bitmap(bitmap);
    if (old_target)
        al_set_target_bitmap(old_target);
}

ALLEGRO_BITMAP *make_tile_sheet()
{
    ALLEGRO_BITMAP *old_target;
    ALLEGRO_BITMAP *sheet = begin_picture(160, 80, &old_target);
    fill(0, 0, 160, 80, rgb(OUTSIDE_COLOR));
    for (int code = 0; code < 3; code++)
        fill(TILE_SIZE * code, 0, TILE_SIZE, TILE_SIZE, rgb(TILE_COLORS[code]));
    fill(19, 19, 2, 2, al_map_rgba(0, 0, 0, 0));
    end_picture(sheet, old_target);
    return sheet;
}

int sprite_level(int frame)
{
    // Frames 0 to 6 get 60, 85 and so on up to 210, so frames can be told apart and none reaches
    // the marker's 255.
    return 60 + 25 * frame;
}

ALLEGRO_BITMAP *make_sprite_strip()
{
    ALLEGRO_BITMAP *old_target;
    ALLEGRO_BITMAP *strip = begin_picture(320, 48, &old_target);
    fill(0, 0, 320, 48, rgb(OUTSIDE_COLOR));
    for (int frame = 0; frame < ANIM_FRAMES; frame++) {
        int x = TILE_SIZE * frame;
        int level = sprite_level(frame);
        fill(x, 0, TILE_SIZE, TILE_SIZE, al_map_rgba(0, 0, 0, 0));
        fill(x + 4, 4, 32, 32, al_map_rgb(level, level, level));
        fill(x + 4, 4, 8, 8, al_map_rgb(255, 255, 255));
    }
    end_picture(strip, old_target);
    return strip;
}

// Enough bits for the last code of Latin Extended-A.
constexpr int CODE_BITS = 9;

ALLEGRO_FONT *make_code_font(int first, int last)
{
    const int count = last - first + 1;
    const int height = 11;
    ALLEGRO_BITMAP *old_target;
    // One separator pixel precedes each glyph and one follows the last: the 352 default codes make
    // a sheet 1 + 352 * 7 = 2465 wide and 13 high.
    ALLEGRO_BITMAP *sheet = begin_picture(1 + count * (CODE_FONT_WIDTH + 1), height + 2,
                                          &old_target);
    // The colour at (0, 0) is the one that separates the glyphs.
    fill(0, 0, al_get_bitmap_width(sheet), height + 2, al_map_rgb(255, 0, 255));
    for (int i = 0; i < count; i++) {
        int x = 1 + i * (CODE_FONT_WIDTH + 1);
        int code = first + i;
        fill(x, 1, CODE_FONT_WIDTH, height, al_map_rgba(0, 0, 0, 0));
        // Code 65 is binary 1000001, so bits 0 and 6 light rows 1 and 7 of its glyph.
        for (int bit = 0; bit < CODE_BITS; bit++)
            if (code & (1 << bit))
                al_put_pixel(x + 2, 1 + 1 + bit, al_map_rgb(255, 255, 255));
    }
    end_picture(sheet, old_target);
    int ranges[] = {first, last};
    ALLEGRO_FONT *font = al_grab_font_from_bitmap(sheet, 1, ranges);
    al_destroy_bitmap(sheet);
    return font;
}

std::string read_text(ALLEGRO_BITMAP *picture, int x, int y, int count, Rgb colour)
{
    ALLEGRO_USTR *text = al_ustr_new("");
    for (int i = 0; i < count; i++) {
        int code = 0;
        for (int bit = 0; bit < CODE_BITS; bit++)
            if (close_to(pixel_at(picture, x + i * CODE_FONT_WIDTH + 2, y + 1 + bit), colour))
                code |= 1 << bit;
        // A drawn space reads as 32 through its one lit dot, while a place with no text reads as 0
        // and becomes '?', so a score's padding differs from nothing drawn.
        al_ustr_append_chr(text, code >= 32 ? code : '?');
    }
    std::string read = al_cstr(text);
    al_ustr_free(text);
    return read;
}

std::string read_left_score(ALLEGRO_BITMAP *picture)
{
    return read_text(picture, LEFT_SCORE_X, TEXT_Y, SCORE_DIGITS, LEFT_BLUE);
}

std::string read_right_score(ALLEGRO_BITMAP *picture)
{
    return read_text(picture, RIGHT_SCORE_X, TEXT_Y, SCORE_DIGITS, RIGHT_YELLOW);
}

std::string read_end_title(ALLEGRO_BITMAP *picture)
{
    return read_text(picture, END_TITLE_X, TEXT_Y, int(END_TITLE.size()), END_WHITE);
}

std::string read_end_hint(ALLEGRO_BITMAP *picture)
{
    return read_text(picture, END_HINT_X, TEXT_Y, int(END_HINT.size()), END_WHITE);
}

void take_all_but_one(GameState *game)
{
    reset_game(game);
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            if (game->board[r][c] == TILE_PICKUP && !(r == 13 && c == 19))
                game->board[r][c] = TILE_EMPTY;
    // 100 + 89 makes the 189 pickups taken; the one left completes the board's 190.
    game->players[RIGHT_SIDE].score = 100;
    game->players[LEFT_SIDE].score = 89;
}

void take_all(GameState *game)
{
    take_all_but_one(game);
    game->board[13][19] = TILE_EMPTY;
    game->players[RIGHT_SIDE].score = 101;
}

Media make_fixture_media()
{
    Media media{};
    media.pictures.font = make_code_font();
    media.pictures.tile_sheet = make_tile_sheet();
    // Two strips, because the teardown destroys each side's sprite on its own.
    media.pictures.right_sprite = make_sprite_strip();
    media.pictures.left_sprite = make_sprite_strip();
    return media;
}
