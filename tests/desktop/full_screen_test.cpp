// Full screen on a desktop: under openbox, on a screen of the size that
// DROMELKA_TEST_SCREEN gives the private Xvfb, F11 and Alt+Enter switch the
// game's window to the whole screen and back while the game carries on.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "fitted_picture.h"
#include "game_facts.h"
#include "render/render.h"
#include "session.h"
#include "window_manager.h"
#include "wait.h"
#include "x_display.h"

// Names the tests' cases by their keys.
void PrintTo(const SwitchChord &chord, std::ostream *out)
{
    *out << chord.name;
}

namespace {

struct Size {
    int width, height;
};

std::string size_text(Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

Size size_of(WindowId window)
{
    Size size{};
    window_size(window, &size.width, &size.height);
    return size;
}

// The starting board, but for the cells a test emptied.
bool board_shows(const Scene &scene, std::initializer_list<std::pair<int, int>> emptied)
{
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLS; column++) {
            int expected = INITIAL_BOARD[row][column];
            for (auto [r, c] : emptied)
                if (r == row && c == column)
                    expected = TILE_EMPTY;
            if (scene.tiles[row][column] != expected)
                return false;
        }
    return true;
}

class FullScreen : public testing::Test {
protected:
    void SetUp() override
    {
        window_size(root_window(), &screen.width, &screen.height);
        Waited focused = wait_until([&] { return focused_window() == game.window(); },
                                    "the game's window to have the keyboard focus after it "
                                    "appeared",
                                    DESKTOP_SECONDS);
        ASSERT_TRUE(focused) << "expected " << focused.failure;
    }

    // Holds the keys until the window has the given size, a few frames more
    // to show that keys held do not switch again, and lets them go.
    void switch_with(const SwitchChord &chord, Size size)
    {
        for (Key key : chord.keysyms)
            game.hold(key);
        wait_for_size(size, chord.name);
        game.wait_frames(3);
        for (auto key = chord.keysyms.rbegin(); key != chord.keysyms.rend(); ++key)
            game.let_go(*key);
        Size now = size_of(game.window());
        ASSERT_TRUE(now.width == size.width && now.height == size.height)
            << "the window to stay " << size_text(size) << " while " << chord.name
            << " was held; it is " << size_text(now);
    }

    // Presses the keys and lets them go, as a quick finger does, 10 ms down
    // and 10 ms up: a release and a press again in the same millisecond of
    // the X server's clock the library takes for the keyboard's repeat.
    void tap_chord(const SwitchChord &chord)
    {
        for (Key key : chord.keysyms)
            game.hold(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (auto key = chord.keysyms.rbegin(); key != chord.keysyms.rend(); ++key)
            game.let_go(*key);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Waits for the window to take the given size: also paused, where no
    // frame of the animation moves on to wait for.
    void wait_for_size(Size size, const std::string &what)
    {
        Waited sized = wait_until(
            [&] {
                Size now = size_of(game.window());
                return now.width == size.width && now.height == size.height;
            },
            what + " to make the game's window " + size_text(size), DESKTOP_SECONDS);
        if (!sized)
            throw NotShown("expected " + sized.failure + "; it is " +
                           size_text(size_of(game.window())));
    }

    void expect_covering_the_screen()
    {
        ScreenArea area = screen_area_of(top_level_of(game.window()));
        EXPECT_TRUE(area.x == 0 && area.y == 0 && area.width == screen.width &&
                    area.height == screen.height)
            << "the game's window, frame and all, over the whole screen; it is " << area.width
            << "x" << area.height << " at (" << area.x << ", " << area.y << ")";
    }

    void expect_black_bars()
    {
        Picture shown = capture(game.window());
        std::string off = bar_off_black(shown);
        EXPECT_EQ(off, "") << "the screen around the board black; the pixel at " << off
                           << " is not (picture: "
                           << keep_failure_picture(shown, current_test_name() + "-bars") << ")";
    }

    // The game's cursor over the full-screen window, where the window was
    // not before the switch.
    void expect_the_games_pointer()
    {
        move_pointer(game.window(), screen.width / 2, screen.height - 20);
        RgbaPicture pointer;
        int hot_x = -1, hot_y = -1;
        Waited shown = wait_until(
            [&] {
                pointer = pointer_picture(&hot_x, &hot_y);
                return difference(pointer, reference().cursor).empty();
            },
            "the game's pointer over the full-screen window", SHOW_SECONDS, 0.1);
        EXPECT_TRUE(shown) << "expected " << shown.failure << ": "
                           << difference(pointer, reference().cursor) << " (pointer saved as "
                           << keep_failure_picture(on_black(pointer), current_test_name() + "-pointer")
                           << ")";
    }

    Size screen{};
    WindowManager manager;
    GameSession game{DROMELKA_SOURCE_DIR, FOCUS_BY_WINDOW_MANAGER};
};

class FullScreenChord : public FullScreen, public testing::WithParamInterface<SwitchChord> {};

TEST_P(FullScreenChord, SwitchesToTheWholeScreenAndBackWhileTheGameGoesOn)
{
    const SwitchChord &chord = GetParam();
    switch_with(chord, screen);
    expect_covering_the_screen();
    game.wait_for(
        [](const Scene &s) {
            return board_shows(s, {}) && stands_at(s.right, 14, 19) && stands_at(s.left, 14, 0) &&
                   s.left_score == "  0" && s.right_score == "  0";
        },
        "the starting board, both players in their corners and both scores 0, fitted to the "
        "screen");
    expect_black_bars();
    expect_the_games_pointer();

    // The game plays on in full screen: up from its corner the left player
    // takes the pickup on (13, 0) and stops under a wall.
    game.hold(XK_w);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 13, 0) && s.left_score == "  1"; },
                  "the left player on (13, 0) with a point, W held in full screen");
    game.let_go(XK_w);

    switch_with(chord, {WINDOW_WIDTH, WINDOW_HEIGHT});
    game.wait_for(
        [](const Scene &s) {
            return board_shows(s, {{13, 0}}) && stands_at(s.right, 14, 19) &&
                   stands_at(s.left, 13, 0) && s.left_score == "  1" && s.right_score == "  0";
        },
        "the 800x600 window with the game as it stood in full screen: (13, 0) taken, the left "
        "player there with 1 point");
}

INSTANTIATE_TEST_SUITE_P(Keys, FullScreenChord, testing::Values(F11_CHORD, ALT_ENTER_CHORD),
                         [](const testing::TestParamInfo<SwitchChord> &info) {
                             return std::string(info.param.name);
                         });

// The game as it stood when P paused it, the pause written over the middle
// of the board.
bool paused_start(const Scene &s)
{
    return stands_at(s.right, 14, 19) && stands_at(s.left, 14, 0) && s.left_score == "  0" &&
           s.right_score == "  0" && pause_shown(s);
}

// Paused, the game draws only when its picture must change: every switch,
// either way, loses the picture, whatever order the window manager's news
// of it comes in, and the game draws it again at the window's new size.
TEST_P(FullScreenChord, PausedGameShowsItselfAfterEverySwitch)
{
    const SwitchChord &chord = GetParam();
    game.tap(XK_p);
    game.wait_for(paused_start, "\"PAUZA\" over the starting board after P");
    for (int round = 1; round <= 3; round++) {
        std::string when = " (round " + std::to_string(round) + ")";
        tap_chord(chord);
        wait_for_size(screen, chord.name + when);
        game.wait_for(paused_start, "the paused board fitted to the screen after " +
                                        std::string(chord.name) + when);
        expect_black_bars();
        tap_chord(chord);
        wait_for_size({WINDOW_WIDTH, WINDOW_HEIGHT}, chord.name + when);
        game.wait_for(paused_start, "the paused board in the 800x600 window after " +
                                        std::string(chord.name) + " again" + when);
    }
}

// A run of presses quicker than the window manager switches: those that come
// during a switch are acted on together after it, an even number of them
// cancelling out, so the screen ends where the presses asked without
// switching once a press for seconds after the last.
TEST_P(FullScreenChord, ARunOfPressesEndsWhereItAskedWithoutSwitchingForEach)
{
    const SwitchChord &chord = GetParam();
    const int presses = 21;
    SizeChanges changes(game.window());
    for (int press = 0; press < presses; press++)
        tap_chord(chord);
    // P after the last: its pass comes after every switch the presses make.
    game.tap(XK_p);
    game.wait_for(pause_shown, "\"PAUZA\" after " + std::to_string(presses) + " presses of " +
                                   chord.name + " and P");
    EXPECT_EQ(size_text(size_of(game.window())), size_text(screen))
        << "an odd number of presses ends in full screen";
    EXPECT_LE(changes.count(), presses / 2)
        << "the window switched for nearly every one of " << presses << " quick presses";
}

// Held, the full-screen keys switch once: another key pressed meanwhile, and
// the keyboard's repeats of a key held past its delay, switch nothing more.
TEST_P(FullScreenChord, HeldTheKeysSwitchOnceWhateverElseIsPressed)
{
    const SwitchChord &chord = GetParam();
    for (Key key : chord.keysyms)
        game.hold(key);
    wait_for_size(screen, chord.name);
    SizeChanges changes(game.window());
    game.hold(XK_w);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 13, 0); },
                  "the left player on (13, 0), W pressed with " + std::string(chord.name) +
                      " held");
    game.let_go(XK_w);
    game.hold(XK_s);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 14, 0); },
                  "the left player back on (14, 0), S pressed with " + std::string(chord.name) +
                      " held");
    game.let_go(XK_s);
    game.wait_frames(10);  // a second of the game's clock, the keys still held
    EXPECT_EQ(changes.count(), 0) << "the window switched again while " << chord.name
                                  << " was held";
    EXPECT_EQ(size_text(size_of(game.window())), size_text(screen));
}

// As in the window: a key let go while another window has the focus counts
// as up, also once the full-screen game has the focus again; the focus gone
// pauses the game until P.
TEST_F(FullScreen, KeyLetGoInAnotherWindowStopsThePlayer)
{
    switch_with(F11_CHORD, screen);
    OtherWindow other;
    auto focus_on = [](WindowId window, const std::string &name) {
        Waited focused = wait_until(
            [&] {
                activate(window);
                return focused_window() == window;
            },
            "the keyboard focus on " + name, DESKTOP_SECONDS, 0.1);
        if (!focused)
            throw NotShown("expected " + focused.failure);
    };

    // The window manager gave the new window the focus.
    focus_on(game.window(), "the full-screen game");
    game.hold(XK_w);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 13, 0); },
                  "the left player to step up to (13, 0) with W held");
    focus_on(other.window(), "the other window");
    game.let_go(XK_w);
    game.wait_for(pause_shown, "\"PAUZA\" once the game lost the focus");
    focus_on(game.window(), "the full-screen game again");
    game.tap(XK_p);
    game.wait_for([](const Scene &s) { return !pause_shown(s); }, "the pause gone after P");
    // S takes it down, where W would take it up again if it still counted
    // as held (of two keys held, S is asked before W).
    game.hold(XK_s);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 14, 0); },
                  "the left player to step down to (14, 0) with S held");
    game.let_go(XK_s);
    Scene scene = game.wait_frames(5);
    game.expect(scene, stands_at(scene.left, 14, 0),
                "the left player to stay on (14, 0): W, let go in the other window, must not "
                "walk it up again");
    EXPECT_EQ(size_text(size_of(game.window())), size_text(screen)) << "still in full screen";
}

TEST_F(FullScreen, EscapeEndsTheGameWithCodeZero)
{
    switch_with(F11_CHORD, screen);
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

TEST_F(FullScreen, WindowManagersCloseEndsTheGameWithCodeZero)
{
    switch_with(ALT_ENTER_CHORD, screen);
    ask_window_manager_to_close(game.window());
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

}  // namespace
