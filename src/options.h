// The game's command line.
#pragma once

#include "game/computer.h"
#include "game/game_state.h"

struct Options {
    bool paced;                   // one pass a screen refresh; --unpaced runs flat out
    bool computer_plays[SIDES];   // --computer left|right|both
    Level level;                  // --level easy|normal|hard; normal unless named
};

enum OptionsRead {
    OPTIONS_PLAY,   // play with these options
    OPTIONS_DONE,   // the help or the version was printed: exit 0
    OPTIONS_WRONG,  // a wrong option was named on stderr: exit 2
};

OptionsRead read_options(int argc, char **argv, Options *options);
