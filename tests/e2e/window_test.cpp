// The window as the desktop sees it: its title, size, icon and pointer.

#include <functional>

#include <gtest/gtest.h>

#include "session.h"
#include "wait.h"
#include "x_display.h"

namespace {

TEST(Window, IsTitledDromelka2013And800By600)
{
    GameSession game;
    EXPECT_EQ(window_title(game.window()), "Dromelka-2013");
    int width, height;
    window_size(game.window(), &width, &height);
    EXPECT_EQ(width, WINDOW_WIDTH);
    EXPECT_EQ(height, WINDOW_HEIGHT);
}

// Reads a picture until it equals the expected one; returns the last
// difference (empty when they agree). The game's requests reach the X
// server in their own time: the icon may come a few passes after the
// first picture, the cursor is set in every pass.
std::string wait_for_match(const std::function<RgbaPicture()> &read, const RgbaPicture &expected,
                           RgbaPicture *seen)
{
    std::string problem;
    // A step of the game's clock between two readings.
    wait_until(
        [&] {
            *seen = read();
            problem = difference(*seen, expected);
            return problem.empty();
        },
        "the picture to match", SHOW_SECONDS, 0.1);
    return problem;
}

TEST(Window, IconIsThePictureOfIkonaBmp)
{
    GameSession game;
    RgbaPicture icon;
    std::string problem =
        wait_for_match([&] { return window_icon(game.window()); }, reference().icon, &icon);
    EXPECT_EQ(problem, "") << "_NET_WM_ICON against media/ikona.bmp; icon saved as "
                           << keep_failure_picture(on_black(icon), "window-icon");
}

TEST(Window, PointerOverTheWindowIsKursorPngWithItsTipAsHotSpot)
{
    GameSession game;
    point_into(game.window(), 123, 234);
    RgbaPicture pointer;
    int hot_x = -1, hot_y = -1;
    std::string problem = wait_for_match([&] { return pointer_picture(&hot_x, &hot_y); },
                                         reference().cursor, &pointer);
    EXPECT_EQ(problem, "") << "the pointer against media/kursor.png; pointer saved as "
                           << keep_failure_picture(on_black(pointer), "pointer");
    EXPECT_EQ(hot_x, 0);
    EXPECT_EQ(hot_y, 0);
}

}  // namespace

// On a bare X server no window manager acts on the request for full screen:
// the window stays as it is (or, on another server, covers the screen), and
// either way the picture stays whole and the game plays on.
TEST(Window, F11WithoutAWindowManagerLeavesTheGamePlaying)
{
    GameSession game;
    game.hold(XK_F11);
    game.wait_frames(3);
    game.let_go(XK_F11);
    // The library waits up to a second for a window manager to answer.
    game.wait_frames(15);
    int width, height, screen_width, screen_height;
    window_size(game.window(), &width, &height);
    window_size(root_window(), &screen_width, &screen_height);
    EXPECT_TRUE((width == WINDOW_WIDTH && height == WINDOW_HEIGHT) ||
                (width == screen_width && height == screen_height))
        << "the window 800x600 or over the whole screen; it is " << width << "x" << height;

    Scene scene = game.scene();
    game.expect(scene,
                cell_off_the_starting_board(scene).empty() && stands_at(scene.right, 14, 19) &&
                    stands_at(scene.left, 14, 0),
                "the starting board with both players in their corners after F11");
    game.hold(XK_w);
    game.wait_for([](const Scene &s) { return stands_at(s.left, 13, 0); },
                  "the left player to step up to (13, 0) with W held after F11");
    game.let_go(XK_w);
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}
