// The computer at the real game: with --computer right the keys still walk
// the left player while coins vanish on the right by themselves; with
// --computer both the game plays itself to the end and starts the next.

#include <gtest/gtest.h>

#include "session.h"

namespace {

GameStart with_computer(const char *side)
{
    GameStart start;
    start.command = {DROMELKA_BINARY, "--computer", side};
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

TEST(Computer, PlayingBothSidesItPlaysAWholeGameAndStartsTheNext)
{
    GameSession game(with_computer("both"));
    // About ten seconds of play: a hundred steps each for 190 coins.
    Scene end = game.wait_for([](const Scene &s) { return s.end_texts_shown(); },
                              "the end texts after the computer took every coin", 120);
    game.expect(end, score(end.left_score) + score(end.right_score) == FRESH_BOARD_PICKUPS,
                "both scores adding up to every coin");
    game.wait_for(
        [](const Scene &s) {
            return s.end_texts_absent() && s.left_score == score_text(0) &&
                   s.right_score == score_text(0) && s.pickups_shown() >= FRESH_BOARD_PICKUPS - 2;
        },
        "a new game by itself a few seconds after the end", 60);
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

}  // namespace
