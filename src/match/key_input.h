// The keys of one pass as the match takes them, read by the program from
// the keyboard: each set of move keys, Space and P, both as held at the
// pass and as pressed since the pass before. A press counts however short:
// a key that went down and up between two passes is pressed, not held.
#pragma once

// The two sets of move keys; which side each steers is its seat's choice.
enum KeySet { ARROW_KEYS, LETTER_KEYS, KEY_SETS };

struct KeyInput {
    unsigned held[KEY_SETS];     // by KeySet: MOVE_ bits whose keys are down
    unsigned pressed[KEY_SETS];  // by KeySet: MOVE_ bits whose keys went down
    bool space_held;
    bool space_pressed;
    int pause_presses;           // P
};
