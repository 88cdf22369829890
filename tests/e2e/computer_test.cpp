// The computer at the real game: with --computer right the keys still walk
// the left player while coins vanish on the right by themselves; with
// --computer both the game plays itself to the end and starts the next.

#include <gtest/gtest.h>

#include "session.h"

namespace {

GameStart with_computer(const char *side, const char *level = nullptr)
{
    GameStart start;
    start.command = {DROMELKA_BINARY, "--computer", side};
    if (level)
        start.command.insert(start.command.end(), {"--level", level});
    return start;
}

int score(const std::string &text)
{
    return text.find('?') == std::string::npos ? std::stoi(text) : -1;
}

TEST(Computer, PlaysTheRightSideWhileWWalksTheLeftPlayer)
{
    GameSession game(with_computer("right"));
    game.hold(XK_w);
    Scene scene = game.wait_for(
        [](const Scene &s) { return stands_at(s.left, 13, 0) && score(s.right_score) >= 3; },
        "the left player walked up by W while the right player takes coins by itself");
    game.let_go(XK_w);
    game.expect(scene, score(scene.left_score) == 1, "the left player's one coin");
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

// Waits for the end texts as long as the computer keeps taking coins: on a
// busy machine a game may take minutes, but it never stands still for long.
Scene wait_for_the_end(GameSession &game)
{
    int taken = -1;
    for (;;) {
        Scene scene = game.wait_for(
            [&](const Scene &s) {
                return s.end_texts_shown() || score(s.left_score) + score(s.right_score) > taken;
            },
            "the computer taking another coin, after " + std::to_string(taken), 60);
        if (scene.end_texts_shown())
            return scene;
        taken = score(scene.left_score) + score(scene.right_score);
    }
}

TEST(Computer, PlayingBothSidesItPlaysAWholeGameAndStartsTheNext)
{
    // At the hard level, which stands and hesitates least, so that the
    // game takes least time: about ten seconds of play, a hundred steps
    // each for 190 coins.
    GameSession game(with_computer("both", "hard"));
    Scene end = wait_for_the_end(game);
    game.expect(end, score(end.left_score) + score(end.right_score) == FRESH_BOARD_PICKUPS,
                "both scores adding up to every coin");
    // The next game, seen at any moment of its first half: however late
    // the picture is read, it cannot have passed by. (A coin taken in the
    // step a picture shows still lies under its player there.)
    game.wait_for(
        [](const Scene &s) {
            int taken = score(s.left_score) + score(s.right_score);
            int shown = s.pickups_shown();
            return s.end_texts_absent() && taken >= 0 && taken < FRESH_BOARD_PICKUPS / 2 &&
                   shown >= FRESH_BOARD_PICKUPS - taken && shown <= FRESH_BOARD_PICKUPS - taken + 2;
        },
        "a new game by itself a few seconds after the end", 60);
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

}  // namespace
