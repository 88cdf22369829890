// The built game started from a folder whose media are missing, broken or
// do not fit, and without any X display: one line on stderr that says what
// is wrong and where the game looked, exit code 1, and no crash. A missing
// cursor or icon only gives a warning, and the game plays on.

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include "session.h"
#include "x_display.h"

namespace fs = std::filesystem;

namespace {

const char *const MEDIA_FILES[] = {"courier_16.png",    "kursor.png",       "ikona.bmp",
                                   "kafelki.png",       "ono.png",          "moneta_prawy.wav",
                                   "moneta_lewy.wav",   "koniec.wav",       "nowa_gra.wav"};

// A folder of its own under /tmp with a copy of the game's media, to break.
class StartFolder {
public:
    StartFolder()
    {
        char name[] = "/tmp/dromelka-start-XXXXXX";
        path_ = fs::canonical(mkdtemp(name));
        fs::create_directory(path_ / "media");
        for (const char *file : MEDIA_FILES)
            fs::copy_file(fs::path(DROMELKA_SOURCE_DIR) / "media" / file, path_ / "media" / file);
    }
    ~StartFolder() { fs::remove_all(path_); }

    std::string path() const { return path_.string(); }
    fs::path media(const std::string &file) const { return path_ / "media" / file; }
    void remove_media() { fs::remove_all(path_ / "media"); }

private:
    fs::path path_;
};

ALLEGRO_BITMAP *new_picture(int width, int height, ALLEGRO_COLOR colour)
{
    start_allegro();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP *picture = al_create_bitmap(width, height);
    al_set_target_bitmap(picture);
    al_clear_to_color(colour);
    return picture;
}

void save(ALLEGRO_BITMAP *picture, const fs::path &path)
{
    ASSERT_TRUE(al_save_bitmap(path.c_str(), picture)) << path;
    al_destroy_bitmap(picture);
}

// The committed picture cut to width x height, or set on a larger canvas
// of orange that the game must never show.
void resize_media(const StartFolder &folder, const std::string &file, int width, int height)
{
    start_allegro();
    // Kept as the file has it, so that saving writes the same pixels back.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_BITMAP *original =
        al_load_bitmap_flags(folder.media(file).c_str(), ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    ASSERT_NE(original, nullptr);
    ALLEGRO_BITMAP *picture = new_picture(width, height, al_map_rgb(255, 120, 0));
    // Copied as it is, transparent pixels too.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_draw_bitmap(original, 0, 0, 0);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA);
    al_destroy_bitmap(original);
    save(picture, folder.media(file));
}

// A font image with glyphs for the codes 32 to 32 + count - 1: white boxes
// in rows of 16, apart by the magenta of the top-left pixel.
void write_font(const StartFolder &folder, int count)
{
    const int w = 8, h = 12, rows = (count + 15) / 16;
    ALLEGRO_BITMAP *picture = new_picture(1 + 16 * (w + 1), 1 + rows * (h + 1),
                                          al_map_rgb(255, 0, 255));
    for (int i = 0; i < count; i++)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                al_put_pixel(1 + (i % 16) * (w + 1) + x, 1 + (i / 16) * (h + 1) + y,
                             al_map_rgb(255, 255, 255));
    save(picture, folder.media("courier_16.png"));
}

struct Outcome {
    Ending ending;
    std::string stderr_text;
};

Outcome run_game(const std::string &folder, const std::string &display)
{
    GameProcess game = start_game(folder, display);
    Outcome outcome{wait_for_end(game, WINDOW_SECONDS), stderr_of(game)};
    discard_game(game);
    return outcome;
}

// The game gives up: exit code 1 and exactly one line that holds every
// piece.
void expect_refusal(const Outcome &outcome, std::initializer_list<std::string> pieces)
{
    EXPECT_TRUE(outcome.ending.exited && outcome.ending.code == 1) << outcome.ending;
    const std::string &text = outcome.stderr_text;
    EXPECT_TRUE(!text.empty() && text.find('\n') == text.size() - 1)
        << "one line on stderr; got:\n" << text;
    for (const std::string &piece : pieces)
        EXPECT_NE(text.find(piece), std::string::npos)
            << "stderr should mention " << piece << "; got:\n" << text;
}

void expect_refusal_in(const StartFolder &folder, std::initializer_list<std::string> pieces)
{
    expect_refusal(run_game(folder.path(), private_display_name()), pieces);
}

// Escape ends the game that a test started with code 0.
void expect_escape_ends(GameSession &game)
{
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

const std::string START_HINT = "start the game from the folder that holds \"media\"";

TEST(Startup, WithoutAMediaFolder)
{
    StartFolder folder;
    folder.remove_media();
    // The font is the first file the game loads.
    expect_refusal_in(folder, {"media/courier_16.png", folder.path(), "not found", START_HINT});
}

// Each file the game cannot do without, missing alone.
class StartupWithout : public testing::TestWithParam<const char *> {};

TEST_P(StartupWithout, ARequiredFile)
{
    StartFolder folder;
    fs::remove(folder.media(GetParam()));
    expect_refusal_in(folder, {std::string("media/") + GetParam(), folder.path(), "not found",
                               START_HINT});
}

INSTANTIATE_TEST_SUITE_P(Files, StartupWithout,
                         testing::Values("courier_16.png", "kafelki.png", "ono.png",
                                         "moneta_prawy.wav", "moneta_lewy.wav", "koniec.wav",
                                         "nowa_gra.wav"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(Startup, WithATileSheetThatIsNoPicture)
{
    StartFolder folder;
    std::ofstream(folder.media("kafelki.png")) << "not a picture\n";
    expect_refusal_in(folder, {"media/kafelki.png", folder.path(), "not a readable image"});
}

// A sound file cut off inside its header, as a broken download leaves it.
TEST(Startup, WithACoinSoundThatIsNoSound)
{
    StartFolder folder;
    fs::resize_file(folder.media("moneta_lewy.wav"), 20);
    expect_refusal_in(folder, {"media/moneta_lewy.wav", folder.path(), "not a readable sound"});
}

// A picture that decodes but is smaller than the game reads from it.
struct TooSmall {
    const char *name;
    const char *file;
    int width, height;
    const char *needed;
};

class StartupWithTooSmall : public testing::TestWithParam<TooSmall> {};

TEST_P(StartupWithTooSmall, Picture)
{
    const TooSmall &picture = GetParam();
    StartFolder folder;
    resize_media(folder, picture.file, picture.width, picture.height);
    std::string found = std::to_string(picture.width) + "x" + std::to_string(picture.height);
    expect_refusal_in(folder, {std::string("media/") + picture.file, folder.path(), found,
                               picture.needed});
}

INSTANTIATE_TEST_SUITE_P(Media, StartupWithTooSmall,
                         testing::Values(TooSmall{"TileSheet119x40", "kafelki.png", 119, 40, "120x40"},
                                         TooSmall{"TileSheet120x39", "kafelki.png", 120, 39, "120x40"},
                                         TooSmall{"Strip279x40", "ono.png", 279, 40, "280x40"},
                                         TooSmall{"Strip280x39", "ono.png", 280, 39, "280x40"}),
                         [](const testing::TestParamInfo<TooSmall> &info) {
                             return std::string(info.param.name);
                         });

// The texts use the codes 32 to 380 (the Polish ż of "rozeszły" in a game
// over the network): a font that stops one short of that, as one of ASCII
// alone does, is refused, one that stops there is played with.
TEST(Startup, WithAFontThatStopsShortOfTheTexts)
{
    for (int last : {379, 126}) {
        SCOPED_TRACE("a font of the codes 32 to " + std::to_string(last));
        StartFolder folder;
        write_font(folder, last - 32 + 1);
        expect_refusal_in(folder, {"media/courier_16.png", folder.path(),
                                   "32 to " + std::to_string(last), "32 to 380"});
    }
}

TEST(Startup, WithAFontThatStopsAtTheLastCodeOfTheTextsPlays)
{
    StartFolder folder;
    write_font(folder, 380 - 32 + 1);
    GameSession game(folder.path());
    EXPECT_EQ(stderr_of(game.process()), "");
    expect_escape_ends(game);
}

TEST(Startup, WithoutAnXDisplay)
{
    StartFolder folder;
    expect_refusal(run_game(folder.path(), ""),
                   {"cannot open the 800x600 window", "DISPLAY is not set"});
}

TEST(Startup, WithAnXDisplayThatIsNotThere)
{
    StartFolder folder;
    int number = 4000 + getpid() % 1000;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        number++;
    std::string name = ":" + std::to_string(number);
    expect_refusal(run_game(folder.path(), name),
                   {"cannot open the 800x600 window", "DISPLAY is \"" + name + "\""});
}

// The game warns about the missing file and plays on: the window comes
// with both players, and Escape ends the game with code 0.
void expect_warning_and_play(const std::string &file, const std::string &warning)
{
    StartFolder folder;
    fs::remove(folder.media(file));
    GameSession game(folder.path());
    std::string text = stderr_of(game.process());
    EXPECT_NE(text.find(warning), std::string::npos) << text;
    expect_escape_ends(game);
}

TEST(Startup, WithoutTheCursorWarnsAndPlays)
{
    expect_warning_and_play("kursor.png",
                            "warning: the cursor picture \"media/kursor.png\" was not found");
}

TEST(Startup, WithoutTheIconWarnsAndPlays)
{
    expect_warning_and_play("ikona.bmp",
                            "warning: the icon picture \"media/ikona.bmp\" was not found");
}

TEST(Startup, LargerTileSheetAndStripPlayWithTheirTopLeftParts)
{
    StartFolder folder;
    resize_media(folder, "kafelki.png", 200, 80);
    resize_media(folder, "ono.png", 360, 48);
    GameSession game(folder.path());
    Scene first = game.scene();
    std::string off = cell_off_the_starting_board(first);
    if (!off.empty())
        game.fail(first, "the board drawn from the top-left 120x40 of the tile sheet; " + off +
                             " is not");
    EXPECT_EQ(stderr_of(game.process()), "");
    expect_escape_ends(game);
}

}  // namespace
