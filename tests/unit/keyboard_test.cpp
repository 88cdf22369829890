// Which commands a keyboard snapshot gives: each player's keys move that
// player's side only, Space asks for a new game, and no other key does
// anything. And which presses the frame loop answers itself: full screen,
// the sound, the pause, once a press.

#include <gtest/gtest.h>

#include "keyboard.h"
#include "fakes/fake_keyboard.h"
#include "harness/game_facts.h"

namespace {

// The game's move for each Direction of the tests' facts.
const unsigned MOVE_OF[] = {MOVE_RIGHT, MOVE_LEFT, MOVE_DOWN, MOVE_UP};

TEST(Keyboard, EachPlayersKeysAskForTheirMoveOnTheirSideOnly)
{
    for (Direction d : {RIGHT, LEFT, DOWN, UP}) {
        ALLEGRO_KEYBOARD_STATE right = keys_down({RIGHT_PLAYER_KEYS[d].allegro});
        Commands commands = commands_from_keys(&right);
        EXPECT_EQ(commands.moves[RIGHT_SIDE], MOVE_OF[d]) << "direction " << d;
        EXPECT_EQ(commands.moves[LEFT_SIDE], 0u) << "direction " << d;
        EXPECT_FALSE(commands.restart);

        ALLEGRO_KEYBOARD_STATE left = keys_down({LEFT_PLAYER_KEYS[d].allegro});
        commands = commands_from_keys(&left);
        EXPECT_EQ(commands.moves[LEFT_SIDE], MOVE_OF[d]) << "direction " << d;
        EXPECT_EQ(commands.moves[RIGHT_SIDE], 0u) << "direction " << d;
    }
}

TEST(Keyboard, KeysHeldTogetherAskForAllTheirMoves)
{
    ALLEGRO_KEYBOARD_STATE keys =
        keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_LEFT, ALLEGRO_KEY_S, ALLEGRO_KEY_D,
                   ALLEGRO_KEY_W, ALLEGRO_KEY_SPACE});
    Commands commands = commands_from_keys(&keys);
    EXPECT_EQ(commands.moves[RIGHT_SIDE], MOVE_UP | MOVE_LEFT);
    EXPECT_EQ(commands.moves[LEFT_SIDE], MOVE_DOWN | MOVE_RIGHT | MOVE_UP);
    EXPECT_TRUE(commands.restart);
}

TEST(Keyboard, OtherKeysAskForNothing)
{
    for (int key : {ALLEGRO_KEY_ESCAPE, ALLEGRO_KEY_ENTER, ALLEGRO_KEY_F11, ALLEGRO_KEY_Q,
                    ALLEGRO_KEY_PAD_8, ALLEGRO_KEY_LSHIFT, ALLEGRO_KEY_E}) {
        ALLEGRO_KEYBOARD_STATE keys = keys_down({key});
        Commands commands = commands_from_keys(&keys);
        EXPECT_EQ(commands.moves[RIGHT_SIDE], 0u) << "key " << key;
        EXPECT_EQ(commands.moves[LEFT_SIDE], 0u) << "key " << key;
        EXPECT_FALSE(commands.restart) << "key " << key;
    }
    ALLEGRO_KEYBOARD_STATE none{};
    Commands commands = commands_from_keys(&none);
    EXPECT_EQ(commands.moves[RIGHT_SIDE] | commands.moves[LEFT_SIDE], 0u);
}

struct PressCase {
    const char *what;
    LoopKey key;
    std::initializer_list<int> before, now;
    bool pressed;
};

TEST(Keyboard, TheLoopsKeysAnswerOnceAPress)
{
    const PressCase cases[] = {
        {"F11 goes down", KEY_FULL_SCREEN, {}, {ALLEGRO_KEY_F11}, true},
        {"F11 held", KEY_FULL_SCREEN, {ALLEGRO_KEY_F11}, {ALLEGRO_KEY_F11}, false},
        {"F11 let go", KEY_FULL_SCREEN, {ALLEGRO_KEY_F11}, {}, false},
        {"Enter with Alt held", KEY_FULL_SCREEN, {ALLEGRO_KEY_ALT},
         {ALLEGRO_KEY_ALT, ALLEGRO_KEY_ENTER}, true},
        {"Alt with Enter held", KEY_FULL_SCREEN, {ALLEGRO_KEY_ENTER},
         {ALLEGRO_KEY_ALT, ALLEGRO_KEY_ENTER}, true},
        {"Alt and Enter at once", KEY_FULL_SCREEN, {}, {ALLEGRO_KEY_ALT, ALLEGRO_KEY_ENTER}, true},
        {"the right Alt", KEY_FULL_SCREEN, {}, {ALLEGRO_KEY_ALTGR, ALLEGRO_KEY_ENTER}, true},
        {"the keypad's Enter", KEY_FULL_SCREEN, {}, {ALLEGRO_KEY_ALT, ALLEGRO_KEY_PAD_ENTER}, true},
        {"Alt+Enter held", KEY_FULL_SCREEN, {ALLEGRO_KEY_ALT, ALLEGRO_KEY_ENTER},
         {ALLEGRO_KEY_ALT, ALLEGRO_KEY_ENTER}, false},
        {"Enter alone", KEY_FULL_SCREEN, {}, {ALLEGRO_KEY_ENTER}, false},
        {"Alt alone", KEY_FULL_SCREEN, {}, {ALLEGRO_KEY_ALT}, false},
        {"Ctrl with Enter", KEY_FULL_SCREEN, {}, {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_ENTER}, false},
        {"M goes down", KEY_MUTE, {}, {ALLEGRO_KEY_M}, true},
        {"M held", KEY_MUTE, {ALLEGRO_KEY_M}, {ALLEGRO_KEY_M}, false},
        {"P goes down", KEY_PAUSE, {}, {ALLEGRO_KEY_P}, true},
        {"P held", KEY_PAUSE, {ALLEGRO_KEY_P}, {ALLEGRO_KEY_P}, false},
        {"P let go", KEY_PAUSE, {ALLEGRO_KEY_P}, {}, false},
        {"P is not M", KEY_MUTE, {}, {ALLEGRO_KEY_P}, false},
        {"M is not P", KEY_PAUSE, {}, {ALLEGRO_KEY_M}, false},
        {"F11 is neither", KEY_PAUSE, {}, {ALLEGRO_KEY_F11}, false},
    };
    for (LoopKey key : {KEY_FULL_SCREEN, KEY_MUTE, KEY_PAUSE}) {
        ALLEGRO_KEYBOARD_STATE none{};
        ALLEGRO_KEYBOARD_STATE players =
            keys_down({ALLEGRO_KEY_W, ALLEGRO_KEY_UP, ALLEGRO_KEY_SPACE, ALLEGRO_KEY_ESCAPE});
        EXPECT_FALSE(loop_key_pressed(&none, &players, key)) << "the players' keys, key " << key;
    }
    for (const PressCase &c : cases) {
        ALLEGRO_KEYBOARD_STATE before = keys_down(c.before), now = keys_down(c.now);
        EXPECT_EQ(loop_key_pressed(&before, &now, c.key), c.pressed) << c.what;
    }
}

}  // namespace
