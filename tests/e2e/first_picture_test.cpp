// The picture a player sees before touching a key.

#include <set>

#include <gtest/gtest.h>

#include "session.h"

namespace {

TEST(FirstPicture, EveryCellShowsItsTileAndThePlayersStandOnTheirStartCells)
{
    GameSession game;
    Scene first = game.scene();
    std::string off = cell_off_the_starting_board(first);
    if (!off.empty())
        game.fail(first, "every cell to show its tile of media/kafelki.png; " + off + " does not");
    game.expect(first, first.pickups_shown() == FRESH_BOARD_PICKUPS,
                std::to_string(FRESH_BOARD_PICKUPS) + " pickups");
    // Yellow on the bottom-right cell, flipped to face left; blue on the
    // bottom-left cell, facing right as the strip is drawn.
    game.expect(first, stands_at(first.right, 14, 19) && first.right.facing == FACING_LEFT,
                "the right player on (14, 19), tinted yellow and facing left");
    game.expect(first, stands_at(first.left, 14, 0) && first.left.facing == FACING_RIGHT,
                "the left player on (14, 0), tinted blue and facing right");
    game.expect(first, first.left_score == "  0" && first.right_score == "  0",
                "both scores \"  0\"");
    game.expect(first, first.end_texts_absent(), "no end texts");
}

TEST(FirstPicture, BothPlayersCycleThroughTheSevenFramesInOrder)
{
    GameSession game;
    Scene scene = game.scene();
    std::set<int> seen{scene.right.frame};
    int last = scene.right.frame;
    // Two rounds of the strip show every frame on a quick machine; a busy
    // one reads fewer pictures and skips some, but not the same frame round
    // after round.
    int changes = 0;
    while (changes < 2 * ANIMATION_FRAMES ||
           (seen.size() < size_t(ANIMATION_FRAMES) && changes < 10 * ANIMATION_FRAMES)) {
        double last_taken = scene.taken;
        scene = game.wait_for(
            [last](const Scene &s) {
                return s.right.found && s.left.found &&
                       (s.right.frame != last || s.left.frame != last);
            },
            "the animation to move on from frame " + std::to_string(last));
        if (scene.left.frame != scene.right.frame)
            game.fail(scene, "both players to show the same frame");
        // Frames only go forward, one a 0.1 s step; pictures that the test
        // missed, a few on a busy machine, may skip some.
        int forward = (scene.right.frame - last + ANIMATION_FRAMES) % ANIMATION_FRAMES;
        if (forward > 3 + int((scene.taken - last_taken) / 0.1))
            game.fail(scene, "frame " + std::to_string((last + 1) % ANIMATION_FRAMES) +
                                 " after frame " + std::to_string(last));
        seen.insert(scene.right.frame);
        last = scene.right.frame;
        changes++;
    }
    game.expect(scene, seen.size() == size_t(ANIMATION_FRAMES),
                "all " + std::to_string(ANIMATION_FRAMES) + " frames shown; " +
                    std::to_string(seen.size()) + " were seen in " + std::to_string(changes) +
                    " changes of the picture");
    game.expect(scene, stands_at(scene.right, 14, 19) && stands_at(scene.left, 14, 0),
                "both players still on their start cells");
}

}  // namespace
