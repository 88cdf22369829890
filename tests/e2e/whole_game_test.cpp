// A whole game: both players take all 190 pickups, each in its half of the
// board, along ways found on the board as the picture shows it; the last
// coin is heard with the end sound, and Space with the new game's.

#include <gtest/gtest.h>

#include "play.h"
#include "recording.h"
#include "session.h"

namespace {

// Pickups a picture still shows, leaving out one that a player stands on:
// it is taken in the pass that shows it.
int pickups_left(const Scene &scene)
{
    int count = 0;
    for (int row = 0; row < BOARD_ROWS; row++)
        for (int column = 0; column < BOARD_COLS; column++)
            if (scene.tiles[row][column] == 1 && !stands_at(scene.right, row, column) &&
                !stands_at(scene.left, row, column))
                count++;
    return count;
}

int score_of(const std::string &text)
{
    return text.find('?') == std::string::npos ? std::stoi(text) : -1;
}

// What every picture of a game must show: readable scores that never go
// down and together count what is gone from the board, and the end texts
// exactly once nothing is left.
struct Counts {
    int left = 0, right = 0;

    void check(GameSession &game, const Scene &scene)
    {
        int left_now = score_of(scene.left_score), right_now = score_of(scene.right_score);
        int left_on_board = pickups_left(scene);
        int gone = FRESH_BOARD_PICKUPS - left_on_board;
        if (left_now < left || right_now < right || left_now + right_now != gone)
            game.fail(scene, "two scores that add up to the " + std::to_string(gone) +
                                 " pickups gone, neither lower than before (left " +
                                 std::to_string(left) + ", right " + std::to_string(right) + ")");
        left = left_now;
        right = right_now;
        if (left_on_board == 0 && !scene.end_texts_shown())
            game.fail(scene, "the end texts \"" + END_TITLE + "\" and \"" + END_HINT +
                                 "\" once the last pickup is taken");
        if (left_on_board > 0 && !scene.end_texts_absent())
            game.fail(scene, "no end texts while pickups are left");
    }
};

// Each player takes the pickups of its half of the board, nearest first.
Scene play_all_pickups(GameSession &game)
{
    Counts counts;
    Scene scene = walk(game, take_all_pickups(RIGHT_PLAYER), take_all_pickups(LEFT_PLAYER),
                       [&](const Scene &s) { counts.check(game, s); });
    if (pickups_left(scene) != 0 || !scene.end_texts_shown() || counts.left < 1 ||
        counts.right < 1)
        game.fail(scene, "an empty board, the end texts, and both players with pickups taken");
    return scene;
}

bool shows_fresh_game(const Scene &scene)
{
    return cell_off_the_starting_board(scene).empty() && stands_at(scene.right, 14, 19) && stands_at(scene.left, 14, 0) &&
           scene.left_score == "  0" && scene.right_score == "  0" && scene.end_texts_absent();
}

// The strongest pitch of one of the game's sound files, or of its last
// seconds.
double pitch_of_file(const std::string &name, double last_seconds = 0)
{
    Samples sound = read_sound_file(std::string(DROMELKA_SOURCE_DIR) + "/media/" + name);
    size_t from = last_seconds > 0 ? sound.size() - (size_t)(last_seconds * RECORDING_RATE) : 0;
    return pitch(sound, Burst{from, sound.size() - 1});
}

TEST(WholeGame, AllPickupsTakenShowTheEndTextsAndSpaceStartsAFreshGame)
{
    GameSession game;
    Recording recording;
    size_t start = recording.mark();
    // The players still walk, under the texts too: the left player goes to
    // (0, 3), below "KONIEC", and the texts stay over it.
    Scene end = play_all_pickups(game);
    // The last sound of the game ends with the end sound's held chord, long
    // after the last coin's ding has died away. A sound server starved of
    // the processor may let a sound break off for a moment: gaps of such a
    // moment do not end it.
    Samples heard = recording.after(start, 0);
    Samples finish = recording.after(start, double(heard.size()) / RECORDING_RATE + 1.5);
    std::vector<Burst> sounds = bursts(finish, 300, 0.3);
    ASSERT_FALSE(sounds.empty()) << "no sound at all in the whole game";
    Burst last = sounds.back();
    ASSERT_GT(last.seconds(), 0.8) << "the end sound, over a second long";
    Burst chord{last.end - RECORDING_RATE / 2, last.end};
    EXPECT_NEAR(pitch(finish, chord), pitch_of_file("koniec.wav", 0.5), 20);

    Scene scene = walk(game, stay(), go_to({0, 3}), [&](const Scene &s) {
        if (!s.end_texts_shown() || s.left_score != end.left_score ||
            s.right_score != end.right_score)
            game.fail(s, "the end texts and the final scores while the players walk on");
    });
    game.expect(scene, stands_at(scene.left, 0, 3), "the left player on (0, 3), under the texts");

    size_t before_space = recording.mark();
    game.hold(XK_space);
    game.wait_for(shows_fresh_game, "a fresh board, both players on their start cells, both "
                                    "scores \"  0\" and no end texts after Space");
    game.let_go(XK_space);
    Samples new_game = recording.after(before_space, 0.8);
    std::vector<Burst> new_game_sounds = bursts(new_game);
    ASSERT_EQ(new_game_sounds.size(), 1u) << "the new game's sound, once";
    EXPECT_NEAR(pitch(new_game, new_game_sounds[0]), pitch_of_file("nowa_gra.wav"), 20);

    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

TEST(WholeGame, EscapeWhileTheEndTextsShowEndsTheGame)
{
    GameSession game;
    play_all_pickups(game);
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

}  // namespace
