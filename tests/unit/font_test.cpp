// The game's bitmap font (media/courier_16.png) from the space through
// Latin Extended-A: the Polish letters of the texts drawn as their own
// letters, each mark where it belongs, and the rest of the range drawn.

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A glyph drawn alone in white on transparent: the coverage of each pixel.
struct Ink {
    int width = 0, height = 0;
    std::vector<int> alpha;
    int at(int x, int y) const { return alpha[y * width + x]; }
    // The first and last rows with solid ink; -1 for a glyph with none.
    int top() const
    {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (at(x, y) >= 128)
                    return y;
        return -1;
    }
    int bottom() const
    {
        for (int y = height - 1; y >= 0; y--)
            for (int x = 0; x < width; x++)
                if (at(x, y) >= 128)
                    return y;
        return -1;
    }
};

// One code point as UTF-8, for al_draw_text.
std::string utf8(int code)
{
    ALLEGRO_USTR *text = al_ustr_new("");
    al_ustr_append_chr(text, code);
    std::string bytes = al_cstr(text);
    al_ustr_free(text);
    return bytes;
}

class GameFont : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_image_addon());
        ASSERT_TRUE(al_init_font_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        font = al_load_font(DROMELKA_SOURCE_DIR "/media/courier_16.png", 0, 0);
        ASSERT_NE(font, nullptr);
    }

    void TearDown() override
    {
        if (font)
            al_destroy_font(font);
    }

    Ink ink_of(int code)
    {
        Ink ink;
        ink.width = al_get_text_width(font, "0");
        ink.height = al_get_font_line_height(font);
        ALLEGRO_BITMAP *cell = al_create_bitmap(ink.width, ink.height);
        ALLEGRO_BITMAP *old = al_get_target_bitmap();
        al_set_target_bitmap(cell);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        al_draw_text(font, al_map_rgb(255, 255, 255), 0, 0, 0, utf8(code).c_str());
        al_set_target_bitmap(old);
        for (int y = 0; y < ink.height; y++)
            for (int x = 0; x < ink.width; x++) {
                unsigned char r, g, b, a;
                al_unmap_rgba(al_get_pixel(cell, x, y), &r, &g, &b, &a);
                ink.alpha.push_back(a);
            }
        al_destroy_bitmap(cell);
        return ink;
    }

    ALLEGRO_FONT *font = nullptr;
};

// Where a letter's mark stands against the letter it is made from.
enum Mark {
    ABOVE,   // the acute of ć, the dot of ż: over the letter's top
    BELOW,   // the ogonek of ą: under the line the letter stands on
    ACROSS,  // the stroke of ł: within the letter's height, beside its stem
};

struct Letter {
    int code;
    char base;
    Mark mark;
};

const Letter POLISH[] = {
    {0x105, 'a', BELOW},  {0x107, 'c', ABOVE}, {0x119, 'e', BELOW}, {0x142, 'l', ACROSS},
    {0x144, 'n', ABOVE},  {0x0F3, 'o', ABOVE}, {0x15B, 's', ABOVE}, {0x17A, 'z', ABOVE},
    {0x17C, 'z', ABOVE},  {0x104, 'A', BELOW}, {0x106, 'C', ABOVE}, {0x118, 'E', BELOW},
    {0x141, 'L', ACROSS}, {0x143, 'N', ABOVE}, {0x0D3, 'O', ABOVE}, {0x15A, 'S', ABOVE},
    {0x179, 'Z', ABOVE},  {0x17B, 'Z', ABOVE},
};

TEST_F(GameFont, HoldsOneRangeFromTheSpaceToTheEndOfLatinExtendedA)
{
    int ranges[2 * 4] = {};
    ASSERT_EQ(al_get_font_ranges(font, 4, ranges), 1);
    EXPECT_EQ(ranges[0], 32);
    EXPECT_EQ(ranges[1], 0x17F);
}

// Solid ink the Polish letter has where its plain letter has none, all of
// it where the mark belongs: the letter is its own, not the plain one nor
// an empty cell.
TEST_F(GameFont, DrawsEachPolishLetterWithItsMarkWhereItBelongs)
{
    for (const Letter &letter : POLISH) {
        std::string name = utf8(letter.code) + " (U+" + std::to_string(letter.code) + ")";
        Ink plain = ink_of(letter.base);
        Ink marked = ink_of(letter.code);
        int top = plain.top(), bottom = plain.bottom();
        int above = 0, below = 0, within = 0;
        for (int y = 0; y < marked.height; y++)
            for (int x = 0; x < marked.width; x++) {
                if (marked.at(x, y) < 128 || plain.at(x, y) > 0)
                    continue;
                (y < top ? above : y > bottom ? below : within)++;
            }
        int extra = above + below + within;
        // The capitals' acute, squeezed over the letter at 16 px, is two
        // solid pixels.
        EXPECT_GE(extra, 2) << name << ": hardly any ink beside its plain letter's";
        switch (letter.mark) {
        case ABOVE:
            EXPECT_GE(above, extra * 3 / 4) << name << ": its mark not over the letter";
            EXPECT_EQ(below, 0) << name;
            break;
        case BELOW:
            EXPECT_GE(below, 1) << name << ": no ogonek under the line";
            EXPECT_EQ(above, 0) << name;
            break;
        case ACROSS:
            EXPECT_EQ(above + below, 0) << name << ": its stroke beyond the letter's height";
            break;
        }
    }
}

// The rest of the range is drawn too: every code from the inverted
// exclamation mark on has ink, and the controls before it none.
TEST_F(GameFont, DrawsTheRestOfTheRangeAndLeavesTheControlsEmpty)
{
    for (int code = 127; code <= 159; code++)
        EXPECT_EQ(ink_of(code).top(), -1) << "control " << code;
    for (int code = 161; code <= 0x17F; code++) {
        if (code == 0xAD)  // the soft hyphen, which shows only at a line's end
            continue;
        EXPECT_NE(ink_of(code).top(), -1) << utf8(code) << " (" << code << ") has no ink";
    }
}

}  // namespace
