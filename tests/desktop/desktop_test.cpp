// The game on a desktop: under the openbox window manager, beside a window
// of the test's own, with the focus, the close, the minimise and the title
// bar as the window manager handles them.

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "session.h"
#include "window_manager.h"
#include "x_display.h"

namespace {

std::string window_text(WindowId window)
{
    std::ostringstream out;
    out << "0x" << std::hex << window;
    return out.str();
}

std::string area_text(const ScreenArea &area)
{
    return std::to_string(area.width) + "x" + std::to_string(area.height) + " at (" +
           std::to_string(area.x) + ", " + std::to_string(area.y) + ")";
}

GameStart on_the_desktop()
{
    GameStart start;
    start.focus = FOCUS_BY_WINDOW_MANAGER;
    return start;
}

GameStart against_the_computer()
{
    GameStart start = on_the_desktop();
    start.command = {DROMELKA_BINARY, "--computer", "right"};
    return start;
}

// openbox running before the game starts, our own window beside it, and
// the game, started so, as a player finds it on a desktop.
template <GameStart (*start)()>
class DesktopWith : public testing::Test {
protected:
    void SetUp() override
    {
        // The window manager gives a new window the focus; nothing else does
        // here, so this is the focus the game starts with.
        Waited focused = wait_until([&] { return focused_window() == game.window(); },
                                    "the game's window " + window_text(game.window()) +
                                        " to have the keyboard focus after it appeared",
                                    DESKTOP_SECONDS);
        ASSERT_TRUE(focused) << "expected " << focused.failure << "; it is on "
                             << window_text(focused_window());
        // The tests read the game's pixels from the screen, where our window
        // must not cover them.
        ScreenArea game_area = screen_area_of(top_level_of(game.window()));
        ScreenArea other_area = screen_area_of(top_level_of(other.window()));
        ASSERT_FALSE(game_area.overlaps(other_area))
            << "the game's frame, " << area_text(game_area) << ", clear of the other window's, "
            << area_text(other_area);
    }

    // As a taskbar or Alt+Tab does it: the window manager's
    // _NET_ACTIVE_WINDOW request, which openbox obeys, rather than
    // XSetInputFocus, which would go round the window manager.
    void give_focus_to(WindowId window, const std::string &name)
    {
        activate(window);
        Waited focused = wait_until([&] { return focused_window() == window; },
                                    "the keyboard focus on " + name + " (" +
                                        window_text(window) + ")",
                                    DESKTOP_SECONDS);
        if (!focused)
            throw NotShown("expected " + focused.failure + "; it is on " +
                           window_text(focused_window()));
    }

    // Waits a while of the clock on the wall, then reads the picture: what
    // a person coming back after a moment would see.
    Scene after_a_while(double seconds)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return game.scene();
    }

    // Members are made in this order: the window manager before any window.
    WindowManager manager;
    OtherWindow other;
    GameSession game{start()};
};

using Desktop = DesktopWith<on_the_desktop>;
using DesktopAgainstTheComputer = DesktopWith<against_the_computer>;

// A key let go while another window has the focus counts as up in the game,
// also once the game has the focus again. Before, the game never heard of
// the let-go and the player walked on by itself for good. The focus gone
// pauses the game, and it stays paused with the focus back until P.
TEST_F(Desktop, KeyLetGoInAnotherWindowStopsThePlayer)
{
    // Up from its start (14, 0) the left player has one open cell, (13, 0),
    // under a wall; down from there, the start cell above the bottom edge.
    // Walls and the edge end every walk here, so no check depends on how
    // soon after a picture the test lets a key go.
    game.hold(XK_w);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 13, 0); },
                  "the left player to step up to (13, 0) with W held");
    // W is still down when the focus goes to the other window, and it comes
    // up while the other window has the focus.
    give_focus_to(other.window(), "the other window");
    game.let_go(XK_w);
    Scene scene = game.wait_for(pause_shown, "\"PAUZA\" once the game lost the focus");
    game.expect(scene, stands_at(scene.left, 13, 0),
                "the left player on (13, 0) after W was let go in the other window");

    give_focus_to(game.window(), "the game's window");
    scene = after_a_while(0.5);
    game.expect(scene, pause_shown(scene), "still paused with the focus back, until P");
    game.tap(XK_p);
    game.wait_for([](const Scene &s) { return !pause_shown(s); }, "the pause gone after P");
    scene = game.wait_frames(3);
    game.expect(scene, stands_at(scene.left, 13, 0),
                "the left player still on (13, 0) with the focus back in the game");

    // S moves it down, where W would take it up again if it still counted
    // as held (of two keys held, S is asked before W).
    game.hold(XK_s);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 14, 0); },
                  "the left player to step down to (14, 0) with S held");
    game.let_go(XK_s);
    scene = game.wait_frames(5);
    game.expect(scene, stands_at(scene.left, 14, 0),
                "the left player to stay on (14, 0) after S was let go: W, let go in the other "
                "window, must not walk it up again");
}

// The computer at the right side stops with the game when the focus goes,
// and stays stopped when it comes back, until P.
TEST_F(DesktopAgainstTheComputer, AFocusLostPausesTheComputersSideAndPPlaysOn)
{
    game.wait_for([](const Scene &s) { return score_read(s.right_score) >= 2; },
                  "the computer taking coins on the right");
    give_focus_to(other.window(), "the other window");
    Scene paused = game.wait_for(pause_shown, "\"PAUZA\" once the game lost the focus");
    Scene later = after_a_while(1.0);
    game.expect(later, pause_shown(later) && later.right_score == paused.right_score &&
                           stands_at(later.right, paused.right.row, paused.right.column),
                "the computer's player standing, its score as it was, a second on");

    give_focus_to(game.window(), "the game's window");
    later = after_a_while(0.5);
    game.expect(later, pause_shown(later) && later.right_score == paused.right_score,
                "still paused with the focus back, until P");
    game.tap(XK_p);
    int score = score_read(paused.right_score);
    game.wait_for([&](const Scene &s) { return score_read(s.right_score) > score; },
                  "the computer taking coins again after P");
}

// A taskbar's close, through the window manager, ends the game as its
// window's close button does.
TEST_F(Desktop, WindowManagersCloseEndsTheGameWithCodeZero)
{
    ask_window_manager_to_close(game.window());
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
    EXPECT_FALSE(window_exists(game.window()));
}

// Minimised and brought back, the game shows its picture again and goes on,
// its animation and its keys. Whether the focus went with the minimising is
// the window manager's choice (openbox here reports no loss); if it went,
// the game is paused, and P plays on.
TEST_F(Desktop, MinimisedAndRestoredTheGameGoesOn)
{
    iconify(game.window());
    Waited minimised = wait_until(
        [&] { return wm_state_of(game.window()) == 3 && !is_viewable(game.window()); },
        "the game's window minimised (WM_STATE iconic, not shown)", DESKTOP_SECONDS);
    ASSERT_TRUE(minimised) << "expected " << minimised.failure;
    Ending ending = game.wait_for_end(0);
    ASSERT_FALSE(ending.ended) << "the game to run on while minimised; it ended: " << ending;

    give_focus_to(game.window(), "the game's window brought back");
    EXPECT_EQ(wm_state_of(game.window()), 1) << "WM_STATE normal";
    game.wait_for(
        [](const Scene &s) {
            return stands_at(s.right, 14, 19) && stands_at(s.left, 14, 0) &&
                   cell_off_the_starting_board(s).empty();
        },
        "the game's picture again: the starting board, both players in their corners");
    if (pause_shown(game.scene())) {
        game.tap(XK_p);
        game.wait_for([](const Scene &s) { return !pause_shown(s); }, "the pause gone after P");
    }
    // Its animation goes on, and the keys count.
    game.wait_frames(2);
    game.hold(XK_w);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 13, 0); },
                  "the left player to step up to (13, 0) with W held");
    game.let_go(XK_w);
}

// Paused, the game draws only when its picture must change; minimised and
// brought back, its window lost the picture, and the game draws it again.
TEST_F(Desktop, PausedMinimisedAndRestoredShowsThePausedGame)
{
    game.tap(XK_p);
    game.wait_for(pause_shown, "\"PAUZA\" after P");
    iconify(game.window());
    Waited minimised = wait_until(
        [&] { return wm_state_of(game.window()) == 3 && !is_viewable(game.window()); },
        "the game's window minimised (WM_STATE iconic, not shown)", DESKTOP_SECONDS);
    ASSERT_TRUE(minimised) << "expected " << minimised.failure;
    give_focus_to(game.window(), "the game's window brought back");
    game.wait_for(
        [](const Scene &s) {
            return stands_at(s.right, 14, 19) && stands_at(s.left, 14, 0) &&
                   s.left_score == "  0" && s.right_score == "  0" && pause_shown(s);
        },
        "the paused game's picture again: both players in their corners, \"PAUZA\" over "
        "the board");
}

// The title bar the window manager drew over a window, and how many of its
// pixels have the gold of the icon's coin and the green of its slab.
struct TitleBar {
    Picture picture;
    int gold = 0;
    int green = 0;
};

TitleBar title_bar_of(WindowId client)
{
    Picture frame = capture(top_level_of(client));
    TitleBar bar;
    bar.picture = blank_picture(frame.width, std::min(frame_top_of(client), frame.height));
    for (int y = 0; y < bar.picture.height; y++)
        for (int x = 0; x < bar.picture.width; x++) {
            Rgb c = bar.picture.at(x, y) = frame.at(x, y);
            bar.gold += c.r >= 200 && c.g >= 140 && c.b <= 130 && c.r - c.b >= 100;
            bar.green += c.g >= c.r + 10 && c.g >= c.b + 20 && c.g <= 170;
        }
    return bar;
}

// What the window manager shows of the game: the window in a frame, the
// title, and the icon in the title bar.
TEST_F(Desktop, WindowManagerShowsTheTitleAndTheIcon)
{
    EXPECT_NE(parent_of(game.window()), root_window()) << "the game's window in a frame";

    // openbox writes the title it shows to _NET_WM_VISIBLE_NAME each time it
    // reads the window's title.
    Waited titled = wait_until([&] { return visible_name(game.window()) == "Dromelka-2013"; },
                               "_NET_WM_VISIBLE_NAME \"Dromelka-2013\"", DESKTOP_SECONDS);
    EXPECT_TRUE(titled) << "expected " << titled.failure << "; it is \""
                        << visible_name(game.window()) << "\"";

    // The icon at the left of the title bar is the picture of
    // media/ikona.bmp made small: the gold of its coin and the green of its
    // slab, colours that no part of the theme has. Our own window has no
    // icon, so openbox draws its own there; that title bar has neither
    // colour, so they come from the game's icon.
    TitleBar bar;
    Waited coloured = wait_until(
        [&] {
            bar = title_bar_of(game.window());
            return bar.gold >= 10 && bar.green >= 10;
        },
        "the coin's gold and the slab's green in the game's title bar", DESKTOP_SECONDS);
    EXPECT_TRUE(coloured) << "expected " << coloured.failure << "; it has " << bar.gold
                          << " gold and " << bar.green << " green pixels (saved as "
                          << keep_failure_picture(bar.picture,
                                                  current_test_name() + "-title-bar")
                          << ")";
    bar = title_bar_of(other.window());
    EXPECT_TRUE(bar.picture.height > 0 && bar.gold == 0 && bar.green == 0)
        << "a title bar without the icon's colours over the other window; it has "
        << bar.gold << " gold and " << bar.green << " green pixels in " << bar.picture.height
        << " rows (saved as " << keep_failure_picture(bar.picture, current_test_name() + "-other-title-bar")
        << ")";
}

}  // namespace
