/*
 * Keeps sets of keys in a table and gives the game records that name a place in it. Scripted
 * records go first, then fake_keys repeats.
 */
#include "fakes/fake_keyboard.h"

#include <cstdint>
#include <set>
#include <vector>

#include "fakes/fake_clock.h"

ALLEGRO_KEYBOARD_STATE fake_keys;
std::deque<ALLEGRO_KEYBOARD_STATE> key_script;
double time_per_snapshot = 0.0;

// Place 0 is the empty snapshot, which a zeroed record names.
static std::vector<std::set<int>> snapshots = {{}};

ALLEGRO_KEYBOARD_STATE keys_down(std::initializer_list<int> keycodes)
{
    ALLEGRO_KEYBOARD_STATE keys{};
    // The size before the push is the new set's place: 1 for the first call.
    keys.display = (ALLEGRO_DISPLAY *)(uintptr_t)snapshots.size();
    snapshots.push_back(std::set<int>(keycodes));
    return keys;
}

extern "C" {
void __wrap_al_get_keyboard_state(ALLEGRO_KEYBOARD_STATE *keys)
{
    fake_time += time_per_snapshot;
    if (key_script.empty()) {
        *keys = fake_keys;
        return;
    }
    *keys = key_script.front();
    key_script.pop_front();
}

bool __wrap_al_key_down(const ALLEGRO_KEYBOARD_STATE *keys, int keycode)
{
    return snapshots.at((uintptr_t)keys->display).count(keycode) > 0;
}
}

void reset_fake_keyboard()
{
    fake_keys = ALLEGRO_KEYBOARD_STATE{};
    key_script.clear();
    time_per_snapshot = 0.0;
    // Records made earlier now name places that are gone or will be reused, so fake_keys and
    // key_script are emptied too.
    snapshots.resize(1);
}
