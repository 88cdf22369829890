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
    EXPECT_EQ(first.pickups_shown(), 190);

    // Yellow on the bottom-right cell, flipped to face left; blue on the
    // bottom-left cell, facing right as the strip is drawn.
    EXPECT_TRUE(stands_at(first.right, 14, 19)) << describe(first.right);
    EXPECT_EQ(first.right.facing, FACING_LEFT) << describe(first.right);
    EXPECT_TRUE(stands_at(first.left, 14, 0)) << describe(first.left);
    EXPECT_EQ(first.left.facing, FACING_RIGHT) << describe(first.left);

    EXPECT_EQ(first.left_score, "  0");
    EXPECT_EQ(first.right_score, "  0");
    EXPECT_TRUE(first.end_texts_absent()) << describe(first);
    std::cout << describe(first) << "\n";
}

TEST(FirstPicture, BothPlayersCycleThroughTheSevenFramesInOrder)
{
    GameSession game;
    Scene scene = game.scene();
    std::set<int> seen{scene.right.frame};
    int last = scene.right.frame;
    int changes = 0;
    while (changes < 2 * FRAMES) {
        scene = game.wait_for(
            [last](const Scene &s) {
                return s.right.found && s.left.found &&
                       (s.right.frame != last || s.left.frame != last);
            },
            "the animation to move on from frame " + std::to_string(last));
        if (scene.left.frame != scene.right.frame)
            game.fail(scene, "both players to show the same frame");
        // Frames only go forward; a picture missed by the test may skip one.
        int forward = (scene.right.frame - last + FRAMES) % FRAMES;
        if (forward > 3)
            game.fail(scene, "frame " + std::to_string((last + 1) % FRAMES) + " after frame " +
                                 std::to_string(last));
        seen.insert(scene.right.frame);
        last = scene.right.frame;
        changes++;
    }
    EXPECT_EQ(seen.size(), 7u) << "frames seen: " << seen.size();
    EXPECT_TRUE(stands_at(scene.right, 14, 19)) << describe(scene.right);
    EXPECT_TRUE(stands_at(scene.left, 14, 0)) << describe(scene.left);
}

}  // namespace
