// What the game plays, heard through the monitor of the test's own sound
// server: nothing while nothing happens, a coin of each player at a pitch
// of its own, both coins of one step, nothing after M and again after M;
// and without any sound server the game plays on in silence.

#include <gtest/gtest.h>

#include "recording.h"
#include "session.h"

namespace {

// The strongest pitch of one of the game's sound files, or of its last
// seconds: the tones the recording should hold.
double pitch_of_file(const std::string &name, double last_seconds = 0)
{
    Samples sound = read_sound_file(std::string(DROMELKA_SOURCE_DIR) + "/media/" + name);
    size_t from = last_seconds > 0 ? sound.size() - (size_t)(last_seconds * RECORDING_RATE) : 0;
    return pitch(sound, Burst{from, sound.size() - 1});
}

// Long enough for a coin's sound to be heard out after the picture that
// shows the coin taken.
constexpr double HEARD_OUT_SECONDS = 0.6;

// The score of a player as the picture shows it, at least the value: a key
// still held may walk on to the next coin before a picture is read.
std::function<bool(const Scene &)> score_reached(std::string Scene::*score, int value)
{
    return [=](const Scene &s) { return score_read(s.*score) >= value; };
}

std::string heard(const Samples &samples)
{
    std::vector<Burst> found = bursts(samples);
    std::string text = std::to_string(found.size()) + " sounds, the loudest sample " +
                       std::to_string(loudest(samples));
    for (const Burst &burst : found)
        text += "; " + std::to_string(burst.seconds()) + " s at " +
                std::to_string(pitch(samples, burst)) + " Hz";
    return text;
}

TEST(Sound, SilenceWhileNothingHappens)
{
    GameSession game;
    Recording recording;
    Samples quiet = recording.after(recording.mark(), 1.5);
    EXPECT_EQ(loudest(quiet), 0) << heard(quiet);
}

// Up from the start cell takes the coin above each player; the wall above
// that stops it there.
TEST(Sound, EachPlayersCoinSoundsOnceAtAPitchOfItsOwn)
{
    GameSession game;
    Recording recording;
    size_t mark = recording.mark();
    game.hold(XK_Up);
    game.wait_for(score_reached(&Scene::right_score, 1), "the right player's first coin");
    game.let_go(XK_Up);
    Samples right = recording.after(mark, HEARD_OUT_SECONDS);

    mark = recording.mark();
    game.hold(XK_w);
    game.wait_for(score_reached(&Scene::left_score, 1), "the left player's first coin");
    game.let_go(XK_w);
    Samples left = recording.after(mark, HEARD_OUT_SECONDS);

    std::vector<Burst> right_sounds = bursts(right), left_sounds = bursts(left);
    ASSERT_EQ(right_sounds.size(), 1u) << heard(right);
    ASSERT_EQ(left_sounds.size(), 1u) << heard(left);
    double right_pitch = pitch(right, right_sounds[0]), left_pitch = pitch(left, left_sounds[0]);
    EXPECT_NEAR(right_pitch, pitch_of_file("moneta_prawy.wav"), 0.02 * right_pitch);
    EXPECT_NEAR(left_pitch, pitch_of_file("moneta_lewy.wav"), 0.02 * left_pitch);
    // More than three semitones apart: two different notes to any ear.
    EXPECT_GT(std::max(right_pitch, left_pitch) / std::min(right_pitch, left_pitch), 1.19)
        << right_pitch << " Hz and " << left_pitch << " Hz";
    EXPECT_LT(right_sounds[0].seconds(), 0.3);
}

TEST(Sound, TwoCoinsInOneStepBothSound)
{
    GameSession game;
    Recording recording;
    size_t mark = recording.mark();
    game.hold(XK_Up);
    game.hold(XK_w);
    game.wait_for(
        [](const Scene &s) {
            return score_read(s.right_score) >= 1 && score_read(s.left_score) >= 1;
        },
        "both players' first coins");
    game.let_go_all();
    Samples both = recording.after(mark, HEARD_OUT_SECONDS);
    std::vector<Burst> sounds = bursts(both);
    ASSERT_FALSE(sounds.empty()) << heard(both);
    Burst all{sounds.front().start, sounds.back().end};
    // Each alone is nearly all its own tone; together each is a good share.
    EXPECT_GT(tone_share(both, all, pitch_of_file("moneta_prawy.wav")), 0.3) << heard(both);
    EXPECT_GT(tone_share(both, all, pitch_of_file("moneta_lewy.wav")), 0.3) << heard(both);
}

// M is pressed before the key that walks onto a coin and held until the
// coin shows taken: the game reads keys in the order they came, so the
// snapshot that walks the player has M down, and the sound is already
// muted, or on again, when the coin is taken.
TEST(Sound, MSilencesTheCoinsAndMAgainBringsThemBack)
{
    GameSession game;
    Recording recording;
    size_t mark = recording.mark();
    game.hold(XK_m);
    game.hold(XK_Up);
    game.wait_for(score_reached(&Scene::right_score, 1), "the right player's first coin");
    game.let_go_all();
    Samples muted = recording.after(mark, HEARD_OUT_SECONDS);
    EXPECT_EQ(loudest(muted), 0) << heard(muted);

    // Back down to the start cell: the move shows that the game has read
    // the keys let go before it, M among them.
    game.hold(XK_Down);
    game.wait_for([](const Scene &s) { return stands_at(s.right, 14, 19); },
                  "the right player back on its start cell");
    game.let_go(XK_Down);

    game.hold(XK_m);
    game.hold(XK_Up);
    game.wait_for([](const Scene &s) { return stands_at(s.right, 13, 19); },
                  "the right player on the emptied cell above its start");
    game.let_go(XK_Up);
    mark = recording.mark();
    // Left from (13, 19): the coin at (13, 18).
    game.hold(XK_Left);
    game.wait_for(score_reached(&Scene::right_score, 2), "the right player's second coin");
    game.let_go_all();
    Samples again = recording.after(mark, HEARD_OUT_SECONDS);
    std::vector<Burst> sounds = bursts(again);
    ASSERT_FALSE(sounds.empty()) << heard(again);
    EXPECT_NEAR(pitch(again, sounds.front()), pitch_of_file("moneta_prawy.wav"), 30)
        << heard(again);
}

// M works while the game stands paused: muted there, the coin after the
// pause is silent; M in a second pause brings the sound back.
TEST(Sound, MMutesAndUnmutesWhilePaused)
{
    GameSession game;
    Recording recording;
    auto pause_then = [&](unsigned long key) {
        game.tap(XK_p);
        game.wait_for(pause_shown, "\"PAUZA\" over the board after P");
        game.tap(key);
        game.tap(XK_p);
        game.wait_for([](const Scene &s) { return !pause_shown(s); },
                      "the pause gone after P again");
    };
    pause_then(XK_m);
    size_t mark = recording.mark();
    game.hold(XK_Up);
    game.wait_for(score_reached(&Scene::right_score, 1), "the right player's first coin");
    game.let_go(XK_Up);
    Samples muted = recording.after(mark, HEARD_OUT_SECONDS);
    EXPECT_EQ(loudest(muted), 0) << heard(muted);

    pause_then(XK_m);
    mark = recording.mark();
    game.hold(XK_w);
    game.wait_for(score_reached(&Scene::left_score, 1), "the left player's first coin");
    game.let_go(XK_w);
    Samples again = recording.after(mark, HEARD_OUT_SECONDS);
    std::vector<Burst> sounds = bursts(again);
    ASSERT_EQ(sounds.size(), 1u) << heard(again);
    EXPECT_NEAR(pitch(again, sounds.front()), pitch_of_file("moneta_lewy.wav"), 30)
        << heard(again);
}

TEST(Sound, WithoutASoundServerTheGameSaysSoAndPlaysInSilence)
{
    GameStart start;
    start.sound = SOUND_NONE;
    GameSession game(start);
    std::string said = stderr_of(game.process());
    EXPECT_NE(said.find("no sound device"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    game.hold(XK_Up);
    game.wait_for(score_reached(&Scene::right_score, 1), "the right player's first coin");
    game.let_go(XK_Up);
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end();
    EXPECT_TRUE(ending.exited && ending.code == 0) << ending;
}

}  // namespace
