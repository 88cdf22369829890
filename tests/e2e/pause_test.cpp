// P stops the game and P again plays on: while paused a held key moves
// nobody and the picture stays the same, "PAUZA" over the board; after it
// the held key walks.

#include <gtest/gtest.h>

#include "session.h"

namespace {

bool paused(const Scene &scene)
{
    return pause_shown(scene);
}

TEST(Pause, PStopsTheGameAndPAgainPlaysOn)
{
    GameSession game;
    game.expect(game.scene(), !pause_shown(game.scene()), "no pause written on the board");
    game.hold(XK_p);
    Scene still = game.wait_for(paused, "\"PAUZA\" over the board after P");
    game.let_go(XK_p);

    // A second with Up held: nobody moves, nothing is taken, and every
    // picture is the first.
    game.hold(XK_Up);
    double until = still.taken + 1.0;
    for (Scene now = game.scene(); now.taken < until; now = game.scene()) {
        if (!(now.picture == still.picture))
            game.fail(now, "the same picture while the game is paused");
    }

    game.hold(XK_p);
    Scene playing = game.wait_for([](const Scene &s) { return !paused(s); },
                                  "the pause gone after P again");
    game.let_go(XK_p);
    game.expect(playing, stands_at(playing.right, 14, 19) || stands_at(playing.right, 13, 19),
                "the right player where it stood");
    game.wait_for([](const Scene &s) { return score_read(s.right_score) >= 1; },
                  "the held Up to walk the right player onto the coin above it");
    game.let_go_all();
}

TEST(Pause, EscapeEndsAPausedGame)
{
    GameSession game;
    game.hold(XK_p);
    game.wait_for(paused, "\"PAUZA\" over the board after P");
    game.let_go(XK_p);
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

}  // namespace
