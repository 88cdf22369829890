/*
 * Key events and a keyboard snapshot become move bits, Space, and the frame loop's counters. An
 * event first updates the KeysDown table, and only a key going down passes on to read_press; the
 * snapshot sets the held bits through the same MOVE_KEYS table. Nothing here clears the move bits
 * or the counters, so whatever they hold on entry stays and is added to.
 */
#include "program/keyboard.h"

#include "rules/commands.h"

struct MoveKeys {
    unsigned move;
    int keys[KEY_SETS];  // by KeySet
};

// Each row lists its keys in the order of KeySet, since the column number is used as the index
// into pressed and held.
static const MoveKeys MOVE_KEYS[] = {
    {MOVE_RIGHT, {ALLEGRO_KEY_RIGHT, ALLEGRO_KEY_D}},
    {MOVE_LEFT, {ALLEGRO_KEY_LEFT, ALLEGRO_KEY_A}},
    {MOVE_DOWN, {ALLEGRO_KEY_DOWN, ALLEGRO_KEY_S}},
    {MOVE_UP, {ALLEGRO_KEY_UP, ALLEGRO_KEY_W}},
};

static bool full_screen_down(const KeysDown *keys)
{
    const bool *down = keys->down;
    bool alt = down[ALLEGRO_KEY_ALT] || down[ALLEGRO_KEY_ALTGR];
    bool enter = down[ALLEGRO_KEY_ENTER] || down[ALLEGRO_KEY_PAD_ENTER];
    return down[ALLEGRO_KEY_F11] || (alt && enter);
}

static void read_press(int keycode, KeyInput *keys, LoopKeys *loop_keys)
{
    for (const MoveKeys &move : MOVE_KEYS)
        for (int set = 0; set < KEY_SETS; set++)
            if (keycode == move.keys[set])
                keys->pressed[set] |= move.move;
    switch (keycode) {
    case ALLEGRO_KEY_SPACE: keys->space_pressed = true; break;
    case ALLEGRO_KEY_P: keys->pause_presses++; break;
    case ALLEGRO_KEY_M: loop_keys->mute++; break;
    case ALLEGRO_KEY_ESCAPE: loop_keys->escape = true; break;
    }
}

void read_key_event(const ALLEGRO_EVENT *event, KeysDown *down, KeyInput *keys,
                    LoopKeys *loop_keys)
{
    bool pressed = event->type == ALLEGRO_EVENT_KEY_DOWN;
    if (!pressed && event->type != ALLEGRO_EVENT_KEY_UP)
        return;
    int keycode = event->keyboard.keycode;
    if (keycode <= 0 || keycode >= ALLEGRO_KEY_MAX)
        return;
    // Taken before the table changes, so that only the key completing the combination counts: with
    // Alt down, Enter turns false into true and adds one, while F11 pressed on top of them adds
    // none.
    bool full_screen_before = full_screen_down(down);
    down->down[keycode] = pressed;
    if (!pressed)
        return;
    read_press(keycode, keys, loop_keys);
    if (full_screen_down(down) && !full_screen_before)
        loop_keys->full_screen++;
}

void read_held_keys(const ALLEGRO_KEYBOARD_STATE *snapshot, KeyInput *keys, LoopKeys *loop_keys)
{
    for (const MoveKeys &move : MOVE_KEYS)
        for (int set = 0; set < KEY_SETS; set++)
            if (al_key_down(snapshot, move.keys[set]))
                keys->held[set] |= move.move;
    keys->space_held = al_key_down(snapshot, ALLEGRO_KEY_SPACE);
    loop_keys->escape |= al_key_down(snapshot, ALLEGRO_KEY_ESCAPE);
}
