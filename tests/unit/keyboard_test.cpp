// What the keys give: each player's keys move that player's set only, held
// as the snapshot says and pressed as the events say, however short the
// press; Space asks for a new game and P for the pause; and which presses
// the frame loop answers itself: full screen, the sound and Escape, once a
// press.

#include <gtest/gtest.h>

#include "program/keyboard.h"
#include "rules/commands.h"
#include "fakes/fake_keyboard.h"
#include "harness/game_facts.h"

namespace {

// The game's move for each Direction of the tests' facts.
const unsigned MOVE_OF[] = {MOVE_RIGHT, MOVE_LEFT, MOVE_DOWN, MOVE_UP};

// The rest of the event stays zero: only the type and the keycode are filled in, so tests can rely
// on nothing else in it.
ALLEGRO_EVENT key_event(ALLEGRO_EVENT_TYPE type, int keycode)
{
    ALLEGRO_EVENT event{};
    event.type = type;
    event.keyboard.keycode = keycode;
    return event;
}

// The events of a key going down and, unless held, up again.
struct Pressed {
    KeyInput keys = {};
    LoopKeys loop_keys = {};
};

// Sends all the keys down in the order given, then all of them up, through one KeysDown, so the
// keys overlap as in a chord: {Alt, Enter} gives Alt down, Enter down, Alt up, Enter up. The
// record of keys down starts empty at each call, so nothing carries over from an earlier press.
Pressed press(std::initializer_list<int> keycodes, bool let_go = true)
{
    Pressed pressed;
    KeysDown down = {};
    for (int keycode : keycodes) {
        ALLEGRO_EVENT event = key_event(ALLEGRO_EVENT_KEY_DOWN, keycode);
        read_key_event(&event, &down, &pressed.keys, &pressed.loop_keys);
    }
    if (let_go)
        for (int keycode : keycodes) {
            ALLEGRO_EVENT event = key_event(ALLEGRO_EVENT_KEY_UP, keycode);
            read_key_event(&event, &down, &pressed.keys, &pressed.loop_keys);
        }
    return pressed;
}

TEST(Keyboard, EachPlayersKeysMoveTheirSetOnlyHeldOrTapped)
{
    for (Direction d : {RIGHT, LEFT, DOWN, UP}) {
        // The right player's keys go through the snapshot and the left player's through events, so
        // each way of reading is checked once per direction, along with the other set staying
        // empty.
        ALLEGRO_KEYBOARD_STATE right = keys_down({RIGHT_PLAYER_KEYS[d].allegro});
        KeyInput held = {};
        LoopKeys loop_keys = {};
        read_held_keys(&right, &held, &loop_keys);
        EXPECT_EQ(held.held[ARROW_KEYS], MOVE_OF[d]) << "direction " << d;
        EXPECT_EQ(held.held[LETTER_KEYS], 0u) << "direction " << d;
        EXPECT_FALSE(held.space_held);

        Pressed tapped = press({LEFT_PLAYER_KEYS[d].allegro});
        EXPECT_EQ(tapped.keys.pressed[LETTER_KEYS], MOVE_OF[d]) << "direction " << d;
        EXPECT_EQ(tapped.keys.pressed[ARROW_KEYS], 0u) << "direction " << d;
        // Only the snapshot fills held; events fill pressed, which outlasts the key's release.
        EXPECT_EQ(tapped.keys.held[LETTER_KEYS], 0u) << "a tap is no hold";
    }
}

TEST(Keyboard, KeysHeldTogetherAskForAllTheirMoves)
{
    ALLEGRO_KEYBOARD_STATE snapshot =
        keys_down({ALLEGRO_KEY_UP, ALLEGRO_KEY_LEFT, ALLEGRO_KEY_S, ALLEGRO_KEY_D,
                   ALLEGRO_KEY_W, ALLEGRO_KEY_SPACE});
    KeyInput keys = {};
    LoopKeys loop_keys = {};
    read_held_keys(&snapshot, &keys, &loop_keys);
    EXPECT_EQ(keys.held[ARROW_KEYS], MOVE_UP | MOVE_LEFT);
    // Moves are bits joined together, and opposite ones do not cancel here: S and W held at once
    // give both down and up.
    EXPECT_EQ(keys.held[LETTER_KEYS], MOVE_DOWN | MOVE_RIGHT | MOVE_UP);
    EXPECT_TRUE(keys.space_held);
    EXPECT_FALSE(loop_keys.escape);
}

TEST(Keyboard, OtherKeysAskForNothing)
{
    for (int key : {ALLEGRO_KEY_ENTER, ALLEGRO_KEY_Q, ALLEGRO_KEY_PAD_8, ALLEGRO_KEY_LSHIFT,
                    ALLEGRO_KEY_E}) {
        Pressed pressed = press({key});
        // Joining the two sets with | gives zero only if both are zero.
        EXPECT_EQ(pressed.keys.pressed[ARROW_KEYS] | pressed.keys.pressed[LETTER_KEYS], 0u)
            << "key " << key;
        EXPECT_FALSE(pressed.keys.space_pressed) << "key " << key;
        EXPECT_EQ(pressed.keys.pause_presses, 0) << "key " << key;
        EXPECT_EQ(pressed.loop_keys.full_screen + pressed.loop_keys.mute, 0) << "key " << key;
        EXPECT_FALSE(pressed.loop_keys.escape) << "key " << key;
    }
}

TEST(Keyboard, EscapeCountsPressedOrHeld)
{
    // The key is already up again when press() returns, so escape must stay set after the release.
    EXPECT_TRUE(press({ALLEGRO_KEY_ESCAPE}).loop_keys.escape);
    ALLEGRO_KEYBOARD_STATE snapshot = keys_down({ALLEGRO_KEY_ESCAPE});
    KeyInput keys = {};
    LoopKeys loop_keys = {};
    read_held_keys(&snapshot, &keys, &loop_keys);
    EXPECT_TRUE(loop_keys.escape);
}

// One row of the table below: the keys already down, the keys that then go down, and the counts
// expected from the second group alone. The lists do not own their keys, which live as long as the
// table, so use the rows in place rather than keep copies.
struct PressCase {
    const char *what;
    std::initializer_list<int> down_before;  // held from an earlier pass
    std::initializer_list<int> pressed;      // then these go down, in order
    int full_screen, mute, pause;
    bool space;
};

TEST(Keyboard, EachPressCountsOnceHoweverShort)
{
    // Full screen counts when the second key of Alt and Enter goes down, whichever comes first,
    // and once for the pair. A key held from before gives nothing, as no new press arrives.
    const PressCase cases[] = {
        {"F11", {}, {ALLEGRO_KEY_F11}, 1, 0, 0, false},
        {"F11 held from before", {ALLEGRO_KEY_F11}, {}, 0, 0, 0, false},
        {"Enter with Alt held", {ALLEGRO_KEY_ALT}, {ALLEGRO_KEY_ENTER}, 1, 0, 0, false},
        {"Alt with Enter held", {ALLEGRO_KEY_ENTER}, {ALLEGRO_KEY_ALT}, 1, 0, 0, false},
        {"Alt and Enter", {}, {ALLEGRO_KEY_ALT, ALLEGRO_KEY_ENTER}, 1, 0, 0, false},
        {"the right Alt", {}, {ALLEGRO_KEY_ALTGR, ALLEGRO_KEY_ENTER}, 1, 0, 0, false},
        {"the keypad's Enter", {}, {ALLEGRO_KEY_ALT, ALLEGRO_KEY_PAD_ENTER}, 1, 0, 0, false},
        {"Alt+Enter held from before", {ALLEGRO_KEY_ALT, ALLEGRO_KEY_ENTER}, {}, 0, 0, 0, false},
        {"Enter alone", {}, {ALLEGRO_KEY_ENTER}, 0, 0, 0, false},
        {"Alt alone", {}, {ALLEGRO_KEY_ALT}, 0, 0, 0, false},
        {"Ctrl with Enter", {}, {ALLEGRO_KEY_LCTRL, ALLEGRO_KEY_ENTER}, 0, 0, 0, false},
        {"M", {}, {ALLEGRO_KEY_M}, 0, 1, 0, false},
        {"P", {}, {ALLEGRO_KEY_P}, 0, 0, 1, false},
        {"P held from before", {ALLEGRO_KEY_P}, {}, 0, 0, 0, false},
        {"Space", {}, {ALLEGRO_KEY_SPACE}, 0, 0, 0, true},
        {"the players' keys", {}, {ALLEGRO_KEY_W, ALLEGRO_KEY_UP}, 0, 0, 0, false},
    };
    for (const PressCase &c : cases) {
        KeysDown down = {};
        KeyInput keys = {};
        LoopKeys loop_keys = {};
        for (int keycode : c.down_before) {
            ALLEGRO_EVENT event = key_event(ALLEGRO_EVENT_KEY_DOWN, keycode);
            read_key_event(&event, &down, &keys, &loop_keys);
        }
        // Forgets what the earlier presses gave but keeps down, as between two passes of a loop.
        // With Alt held from before, down still knows it when Enter arrives, so full_screen
        // becomes 1; for F11 held from before, the count of its first press is wiped and stays 0.
        keys = {};
        loop_keys = {};
        for (int keycode : c.pressed) {
            ALLEGRO_EVENT event = key_event(ALLEGRO_EVENT_KEY_DOWN, keycode);
            read_key_event(&event, &down, &keys, &loop_keys);
        }
        EXPECT_EQ(loop_keys.full_screen, c.full_screen) << c.what;
        EXPECT_EQ(loop_keys.mute, c.mute) << c.what;
        EXPECT_EQ(keys.pause_presses, c.pause) << c.what;
        EXPECT_EQ(keys.space_pressed, c.space) << c.what;
    }
}

TEST(Keyboard, TwoTapsBetweenTwoPassesAreTwoPresses)
{
    Pressed twice;
    KeysDown down = {};
    // Each key goes down, up, down, up, with no clearing between. The release makes the second
    // down a new press.
    for (int keycode : {ALLEGRO_KEY_P, ALLEGRO_KEY_M})
        for (int round = 0; round < 2; round++)
            for (ALLEGRO_EVENT_TYPE type : {ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_EVENT_KEY_UP}) {
                ALLEGRO_EVENT event = key_event(type, keycode);
                read_key_event(&event, &down, &twice.keys, &twice.loop_keys);
            }
    // The number matters, not just that P was pressed: two presses pause and play on, which leaves
    // a match as it was.
    EXPECT_EQ(twice.keys.pause_presses, 2);
    EXPECT_EQ(twice.loop_keys.mute, 2);
}

}  // namespace
