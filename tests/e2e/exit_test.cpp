// The two ways out: Escape, and the window's close button (the window
// manager's WM_DELETE_WINDOW request). Both end the program with code 0.

#include <gtest/gtest.h>

#include "session.h"
#include "x_display.h"

namespace {

TEST(Exit, EscapeEndsTheGameWithCodeZero)
{
    GameSession game;
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
    EXPECT_FALSE(window_exists(game.window()));
}

TEST(Exit, ClosingTheWindowEndsTheGameWithCodeZero)
{
    GameSession game;
    ask_to_close(game.window());
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
    EXPECT_FALSE(window_exists(game.window()));
}

}  // namespace
