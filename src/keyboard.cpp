/*
 * Turns keyboard snapshots into commands for the rules and single presses for the frame loop. Move
 * keys and Space count in every snapshot while held; the loop keys count only on the change
 * between two snapshots.
 */
#include "keyboard.h"

struct MoveKeys {
    unsigned move;
    int keys[SIDES];  // by Side
};

static const MoveKeys MOVE_KEYS[] = {
    {MOVE_RIGHT, {ALLEGRO_KEY_RIGHT, ALLEGRO_KEY_D}},
    {MOVE_LEFT, {ALLEGRO_KEY_LEFT, ALLEGRO_KEY_A}},
    {MOVE_DOWN, {ALLEGRO_KEY_DOWN, ALLEGRO_KEY_S}},
    {MOVE_UP, {ALLEGRO_KEY_UP, ALLEGRO_KEY_W}},
};

Commands commands_from_keys(const ALLEGRO_KEYBOARD_STATE *keys)
{
    Commands commands = {};
    // Held keys add up: Right and Down together give MOVE_RIGHT | MOVE_DOWN, and the rules choose
    // between them.
    for (const MoveKeys &move : MOVE_KEYS)
        for (int side = 0; side < SIDES; side++)
            if (al_key_down(keys, move.keys[side]))
                commands.moves[side] |= move.move;
    commands.restart = al_key_down(keys, ALLEGRO_KEY_SPACE);
    return commands;
}

static bool loop_key_down(const ALLEGRO_KEYBOARD_STATE *keys, LoopKey key)
{
    switch (key) {
    case KEY_FULL_SCREEN: {
        bool alt = al_key_down(keys, ALLEGRO_KEY_ALT) || al_key_down(keys, ALLEGRO_KEY_ALTGR);
        bool enter =
            al_key_down(keys, ALLEGRO_KEY_ENTER) || al_key_down(keys, ALLEGRO_KEY_PAD_ENTER);
        return al_key_down(keys, ALLEGRO_KEY_F11) || (alt && enter);
    }
    case KEY_MUTE:
        return al_key_down(keys, ALLEGRO_KEY_M);
    case KEY_PAUSE:
        return al_key_down(keys, ALLEGRO_KEY_P);
    }
    return false;
}

bool loop_key_pressed(const ALLEGRO_KEYBOARD_STATE *before, const ALLEGRO_KEYBOARD_STATE *now,
                      LoopKey key)
{
    // Compares the whole combination, not single keys: with Alt already held, Enter completes the
    // press, and F11 added on top gives no second one.
    return loop_key_down(now, key) && !loop_key_down(before, key);
}
