// Which commands a keyboard snapshot gives: each player's keys move that
// player's side only, Space asks for a new game, and no other key does
// anything.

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

}  // namespace
