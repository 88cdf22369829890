// Checks the media committed in media/: the game relies on their sizes and
// layouts, and they must be exactly what tools/make_media writes today.

#include <allegro5/allegro.h>
#include <allegro5/allegro_acodec.h>
#include <allegro5/allegro_audio.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "match/match.h"
#include "render/render.h"
#include "harness/game_facts.h"
#include "harness/listening.h"
#include "harness/private_sound.h"
#include "match/match.h"
#include "render/render.h"

static const std::string MEDIA_DIR = DROMELKA_SOURCE_DIR "/media";
static const char *GENERATED[] = {"kafelki.png",      "ono.png",         "courier_16.png",
                                  "kursor.png",       "ikona.bmp",       "moneta_prawy.wav",
                                  "moneta_lewy.wav",  "koniec.wav",      "nowa_gra.wav"};

class media_files : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Before al_init, which reads the configuration that keeps the
        // audio addon off the machine's sound server and card.
        use_no_sound_server();
    }

    void SetUp() override
    {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_image_addon());
        ASSERT_TRUE(al_init_font_addon());
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    }
};

static ALLEGRO_BITMAP *load(const char *name)
{
    return al_load_bitmap((MEDIA_DIR + "/" + name).c_str());
}

static bool same_colour(ALLEGRO_COLOR a, ALLEGRO_COLOR b)
{
    unsigned char p[4], q[4];
    al_unmap_rgba(a, &p[0], &p[1], &p[2], &p[3]);
    al_unmap_rgba(b, &q[0], &q[1], &q[2], &q[3]);
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2] && p[3] == q[3];
}

// Number of pixels that differ between two 40x40 cells of one strip.
static int cell_difference(ALLEGRO_BITMAP *bmp, int first, int second)
{
    int differing = 0;
    for (int y = 0; y < TILE_SIZE; y++) {
        for (int x = 0; x < TILE_SIZE; x++) {
            if (!same_colour(al_get_pixel(bmp, first * TILE_SIZE + x, y),
                             al_get_pixel(bmp, second * TILE_SIZE + x, y)))
                differing++;
        }
    }
    return differing;
}

static std::vector<char> read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder of the test's own under the temporary directory.
static std::filesystem::path make_temp_dir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dromelka_media_XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

TEST_F(media_files, tile_sheet_holds_three_distinct_tiles)
{
    ALLEGRO_BITMAP *tiles = load("kafelki.png");
    ASSERT_NE(tiles, nullptr);
    EXPECT_GE(al_get_bitmap_width(tiles), 3 * TILE_SIZE);
    EXPECT_GE(al_get_bitmap_height(tiles), TILE_SIZE);
    // A few identical pixels are fine (the pickup sits on the floor tile),
    // but each pair must differ clearly.
    EXPECT_GT(cell_difference(tiles, 0, 1), 100);
    EXPECT_GT(cell_difference(tiles, 0, 2), 100);
    EXPECT_GT(cell_difference(tiles, 1, 2), 100);
    al_destroy_bitmap(tiles);
}

TEST_F(media_files, sprite_strip_animates)
{
    ALLEGRO_BITMAP *strip = load("ono.png");
    ASSERT_NE(strip, nullptr);
    EXPECT_GE(al_get_bitmap_width(strip), ANIM_FRAMES * TILE_SIZE);
    EXPECT_GE(al_get_bitmap_height(strip), TILE_SIZE);
    for (int i = 0; i < ANIM_FRAMES; i++)
        EXPECT_GT(cell_difference(strip, i, (i + 1) % ANIM_FRAMES), 20) << "frame " << i;
    al_destroy_bitmap(strip);
}

TEST_F(media_files, font_covers_printable_ascii)
{
    ALLEGRO_FONT *font = al_load_font((MEDIA_DIR + "/courier_16.png").c_str(), 0, 0);
    ASSERT_NE(font, nullptr);
    int ranges[2 * 4] = {};
    int count = al_get_font_ranges(font, 4, ranges);
    ASSERT_GE(count, 1);
    EXPECT_LE(ranges[0], 32);
    EXPECT_GE(ranges[1], 122);
    EXPECT_GT(al_get_text_width(font, END_TITLE.c_str()), 0);
    EXPECT_GT(al_get_font_line_height(font), 8);
    al_destroy_font(font);
}

TEST_F(media_files, pointer_tip_is_at_the_origin)
{
    ALLEGRO_BITMAP *pointer = load("kursor.png");
    ASSERT_NE(pointer, nullptr);
    EXPECT_LE(al_get_bitmap_width(pointer), 32);
    EXPECT_LE(al_get_bitmap_height(pointer), 32);
    unsigned char r, g, b, a;
    al_unmap_rgba(al_get_pixel(pointer, 0, 0), &r, &g, &b, &a);
    EXPECT_EQ(a, 255);
    al_destroy_bitmap(pointer);
}

TEST_F(media_files, window_icon_is_40_pixels)
{
    ALLEGRO_BITMAP *icon = load("ikona.bmp");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(al_get_bitmap_width(icon), 40);
    EXPECT_EQ(al_get_bitmap_height(icon), 40);
    al_destroy_bitmap(icon);
}

static Samples sound_file(const char *name)
{
    return read_sound_file(MEDIA_DIR + "/" + name);
}

static double seconds_of(const Samples &sound)
{
    return double(sound.size()) / RECORDING_RATE;
}

static double pitch_of(const Samples &sound)
{
    return pitch(sound, Burst{0, sound.size() - 1});
}

// What the game expects of its sounds: Allegro reads them, a coin's is
// short and each player's at its own pitch, the end's is the long one.
TEST_F(media_files, sounds_load_and_tell_the_coins_apart)
{
    // Samples are made with or without a device; no server is asked.
    al_install_audio();
    ASSERT_TRUE(al_init_acodec_addon());
    for (const char *name : {"moneta_prawy.wav", "moneta_lewy.wav", "koniec.wav", "nowa_gra.wav"}) {
        ALLEGRO_SAMPLE *sample = al_load_sample((MEDIA_DIR + "/" + name).c_str());
        ASSERT_NE(sample, nullptr) << name;
        EXPECT_EQ(al_get_sample_frequency(sample), (unsigned)RECORDING_RATE) << name;
        EXPECT_EQ(al_get_sample_length(sample), sound_file(name).size()) << name;
        al_destroy_sample(sample);
    }
    Samples right = sound_file("moneta_prawy.wav"), left = sound_file("moneta_lewy.wav");
    Samples end = sound_file("koniec.wav"), new_game = sound_file("nowa_gra.wav");
    EXPECT_LT(seconds_of(right), 0.3);
    EXPECT_LT(seconds_of(left), 0.3);
    EXPECT_GT(seconds_of(end), 1.0);
    EXPECT_LT(seconds_of(new_game), seconds_of(end));
    double high = std::max(pitch_of(right), pitch_of(left));
    double low = std::min(pitch_of(right), pitch_of(left));
    EXPECT_GT(high / low, 1.19) << "the coins at " << high << " and " << low << " Hz";
    // Room to mix two coins and the end sound without clipping.
    for (const Samples *sound : {&right, &left, &end, &new_game})
        EXPECT_LT(loudest(*sound), 32767 / 2);
}

// Two fresh runs of the generator must agree with each other and with what
// is committed, so media/ never drifts from its source.
TEST_F(media_files, generator_reproduces_committed_media)
{
    std::filesystem::path base = make_temp_dir();
    ASSERT_FALSE(base.empty());
    std::filesystem::path runs[2] = {base / "first", base / "second"};
    for (auto &dir : runs) {
        std::filesystem::create_directories(dir);
        std::string command = std::string("\"") + MAKE_MEDIA_PATH + "\" \"" + dir.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    for (const char *name : GENERATED) {
        std::vector<char> first = read_file((runs[0] / name).string());
        std::vector<char> second = read_file((runs[1] / name).string());
        std::vector<char> committed = read_file(MEDIA_DIR + "/" + name);
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == second) << name << " differs between two runs";
        EXPECT_TRUE(first == committed) << name << " differs from media/; run scripts/make-media";
    }
    std::filesystem::remove_all(base);
}

// The font is looked up through fontconfig, which always answers with some
// font; a stand-in family must stop the generator rather than quietly give
// the game other glyphs.  Each case runs it with a PATH of the test's own.
struct FontLookupCase {
    const char *what;
    const char *fc_match;  // script put first on PATH as fc-match; nullptr: no fc-match at all
};

static const FontLookupCase FONT_LOOKUP_CASES[] = {
    // The real fc-match, asked for a family nobody has: it offers its nearest.
    {"fontconfig offers another family",
     "#!/bin/bash\nPATH=${PATH#*:}\nexec fc-match \"${@:1:$#-1}\" 'Dromelka No Such Family'\n"},
    {"fontconfig is not installed", nullptr},
};

TEST_F(media_files, generator_refuses_a_font_that_is_not_dejavu_sans_mono)
{
    for (const FontLookupCase &lookup : FONT_LOOKUP_CASES) {
        SCOPED_TRACE(lookup.what);
        std::filesystem::path base = make_temp_dir();
        ASSERT_FALSE(base.empty());
        std::filesystem::path bin = base / "bin", out = base / "out", err = base / "stderr";
        std::filesystem::create_directories(bin);
        std::string path = bin.string();
        if (lookup.fc_match) {
            std::ofstream(bin / "fc-match") << lookup.fc_match;
            std::filesystem::permissions(bin / "fc-match", std::filesystem::perms::owner_all);
            const char *inherited = std::getenv("PATH");
            ASSERT_NE(inherited, nullptr);
            path += std::string(":") + inherited;
        }
        std::string command = "PATH='" + path + "' \"" + MAKE_MEDIA_PATH + "\" \"" + out.string() +
                              "\" 2>\"" + err.string() + "\"";
        EXPECT_NE(std::system(command.c_str()), 0) << command;
        EXPECT_FALSE(std::filesystem::exists(out / "courier_16.png"));
        // The pictures that need no font are still written.
        EXPECT_TRUE(std::filesystem::exists(out / "kafelki.png"));
        std::vector<char> said = read_file(err.string());
        EXPECT_NE(std::string(said.begin(), said.end()).find("\"DejaVu Sans Mono\""), std::string::npos)
            << std::string(said.begin(), said.end());
        std::filesystem::remove_all(base);
    }
}
