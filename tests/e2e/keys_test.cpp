// Real key presses: the arrow keys walk the right player and W A S D the
// left one, a cell per step while held; walls and edges stop them; the
// pickups they step on vanish and count in their scores.

#include <gtest/gtest.h>

#include "play.h"
#include "session.h"

namespace {

Cell where(const Scene &scene, const Controls &player)
{
    const PlayerSeen &seen = scene.*(player.seen);
    return Cell{seen.row, seen.column};
}

// Holds the player's key for the direction and watches it walk cell by
// cell to stop, and stay there while the key is still held: the next cell
// is a wall or off the board. Returns the picture after the key is let go.
Scene walk_until_stopped(GameSession &game, const Controls &player, Direction direction,
                         Cell stop)
{
    Scene scene = game.scene();
    const Cell start = where(scene, player);
    const std::string name = player.name;
    int frames = 0, cells = 0, last_frame = (scene.*player.seen).frame;
    int paced_from = 0;  // the cells walked when the pace count began
    game.hold(player.keys[direction].keysym);
    while (!(where(scene, player) == stop)) {
        double last_taken = scene.taken;
        scene = game.wait_for(
            [&](const Scene &s) {
                const PlayerSeen &p = s.*(player.seen);
                return p.found && (p.frame != last_frame || !(where(s, player) == where(scene, player)));
            },
            "the " + name + " to walk " + facing_name(facing_of(direction)) + " from " +
                cell_text(start) + " to " + cell_text(stop));
        const PlayerSeen &p = scene.*(player.seen);
        frames += (p.frame - last_frame + ANIMATION_FRAMES) % ANIMATION_FRAMES;
        last_frame = p.frame;
        bool counted = scene.taken - last_taken <= FRAME_COUNT_GAP_SECONDS;
        // Where along the way it is now; a cell off the way, or past the
        // stop, fails.
        Cell c = start;
        int along = 0;
        while (!(c == where(scene, player)) && !(c == stop)) {
            c = step(c, direction);
            along++;
        }
        if (!(c == where(scene, player)))
            game.fail(scene, "the " + name + " on the cells from " + cell_text(start) + " to " +
                                 cell_text(stop));
        cells = along;
        // The steps keep the animation's pace: 0.1 s each on both clocks.
        // After a gap in the pictures the count starts again.
        if (!counted) {
            paced_from = cells;
            frames = 0;
        }
        if (cells - paced_from > frames + 2)
            game.fail(scene, "the " + name + " to walk one cell a step: it went " +
                                 std::to_string(cells - paced_from) +
                                 " cells while the animation went " + std::to_string(frames) +
                                 " frames");
    }
    // Still held: the wall or the edge keeps it there.
    scene = game.wait_frames(3);
    if (!(where(scene, player) == stop))
        game.fail(scene, "the " + name + " to stay on " + cell_text(stop) + " with the key held");
    game.let_go(player.keys[direction].keysym);
    if (!(start == stop) && (scene.*player.seen).facing != facing_of(direction))
        game.fail(scene, "the " + name + " to face " + facing_name(facing_of(direction)));
    // Every cell it walked over is floor now.
    for (Cell c = start; !(c == stop);) {
        c = step(c, direction);
        if (scene.tiles[c.row][c.column] != 0)
            game.fail(scene, "the floor on " + cell_text(c) + " after the " + name +
                                 " walked over it");
    }
    return scene;
}

void expect_scores(GameSession &game, const Scene &scene, int left, int right)
{
    if (scene.left_score != score_text(left) || scene.right_score != score_text(right))
        game.fail(scene, "the scores \"" + score_text(left) + "\" in blue and \"" +
                             score_text(right) + "\" in yellow");
    int on_board = FRESH_BOARD_PICKUPS - left - right;
    if (scene.pickups_shown() != on_board)
        game.fail(scene, std::to_string(on_board) + " pickups left on the board");
}

TEST(Keys, ArrowKeysWalkTheRightPlayer)
{
    GameSession game;
    // Right: the edge of the board; the facing stays as it was.
    Scene scene = walk_until_stopped(game, RIGHT_PLAYER, RIGHT, {14, 19});
    game.expect(scene, scene.right.facing == FACING_LEFT, "the right player still facing left");
    expect_scores(game, scene, 0, 0);

    scene = walk_until_stopped(game, RIGHT_PLAYER, UP, {13, 19});    // wall at (12, 19)
    expect_scores(game, scene, 0, 1);
    scene = walk_until_stopped(game, RIGHT_PLAYER, LEFT, {13, 17});  // wall at (13, 16)
    expect_scores(game, scene, 0, 3);
    scene = walk_until_stopped(game, RIGHT_PLAYER, DOWN, {14, 17});  // bottom edge
    expect_scores(game, scene, 0, 4);
    scene = walk_until_stopped(game, RIGHT_PLAYER, LEFT, {14, 15});  // wall at (14, 14)
    expect_scores(game, scene, 0, 6);
    // Back over cells already emptied: nothing more to count.
    scene = walk_until_stopped(game, RIGHT_PLAYER, RIGHT, {14, 17});  // wall at (14, 18)
    expect_scores(game, scene, 0, 6);
    game.expect(scene, stands_at(scene.left, 14, 0), "the left player still on (14, 0)");
}

TEST(Keys, WasdWalksTheLeftPlayer)
{
    GameSession game;
    Scene scene = walk_until_stopped(game, LEFT_PLAYER, UP, {13, 0});     // wall at (12, 0)
    expect_scores(game, scene, 1, 0);
    scene = walk_until_stopped(game, LEFT_PLAYER, RIGHT, {13, 2});  // wall at (13, 3)
    expect_scores(game, scene, 3, 0);
    scene = walk_until_stopped(game, LEFT_PLAYER, DOWN, {14, 2});   // bottom edge
    expect_scores(game, scene, 4, 0);
    // Left: a wall at (14, 1); the player keeps facing down.
    scene = walk_until_stopped(game, LEFT_PLAYER, LEFT, {14, 2});
    game.expect(scene, scene.left.facing == FACING_DOWN, "the left player still facing down");
    scene = walk_until_stopped(game, LEFT_PLAYER, RIGHT, {14, 4});  // wall at (14, 5)
    expect_scores(game, scene, 6, 0);
    scene = walk_until_stopped(game, LEFT_PLAYER, UP, {12, 4});     // wall at (11, 4)
    scene = walk_until_stopped(game, LEFT_PLAYER, RIGHT, {12, 6});  // wall at (12, 7)
    scene = walk_until_stopped(game, LEFT_PLAYER, DOWN, {14, 6});   // bottom edge
    expect_scores(game, scene, 12, 0);
    // The longest way along the bottom row, where a pace faster than a cell
    // a step would show.
    scene = walk_until_stopped(game, LEFT_PLAYER, RIGHT, {14, 13});  // wall at (14, 14)
    expect_scores(game, scene, 19, 0);
    game.expect(scene, stands_at(scene.right, 14, 19), "the right player still on (14, 19)");
}

}  // namespace

// A tap far shorter than a step, 20 ms down, moves the player one cell at
// the next step, every time: W up from the start cell under a wall, S back
// down to the bottom edge, so that each tap can move the player one cell
// and no more.
TEST(Keys, ATwentyMillisecondTapMovesThePlayerOneCellEveryTime)
{
    GameSession game;
    for (int round = 1; round <= 6; round++) {
        game.tap(XK_w, 0.02);
        game.wait_for([](const Scene &s) { return stands_at(s.left, 13, 0); },
                      "the left player up on (13, 0) after tap " + std::to_string(2 * round - 1) +
                          " of W");
        game.tap(XK_s, 0.02);
        game.wait_for([](const Scene &s) { return stands_at(s.left, 14, 0); },
                      "the left player back on (14, 0) after tap " + std::to_string(2 * round) +
                          " of S");
    }
}
