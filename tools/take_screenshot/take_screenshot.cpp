// Plays a few moves with both players in a private Xvfb and saves the
// window, for the README: take_screenshot PATH.

#include <cstdio>
#include <exception>

#include "play.h"
#include "session.h"
#include "x_display.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s PATH.png\n", argv[0]);
        return 2;
    }
    try {
        GameSession game;
        walk(game, go_to({10, 15}), go_to({11, 3}),
             [](const Scene &) {});
        // A picture in which both scores show what the walks took.
        Scene scene = game.wait_for(
            [](const Scene &s) {
                return s.left_score != "  0" && s.right_score != "  0" &&
                       s.tiles[14][0] == 0 && s.tiles[14][19] == 0;
            },
            "both scores above 0");
        if (!save_png(scene.picture, argv[1])) {
            fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
        game.hold(XK_Escape);
        game.wait_for_end();
    } catch (const std::exception &problem) {
        fprintf(stderr, "%s\n", problem.what());
        return 1;
    }
    return 0;
}
