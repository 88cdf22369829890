// The game's command line.
#pragma once

#include <string>

#include "computer/level.h"
#include "match/seat.h"
#include "rules/game_state.h"

// Where the other player sits.
enum Role {
    PLAY_HERE,  // at this keyboard, or the computer
    HOST,       // --host: at another machine, which joins this one
    JOIN,       // --join: at another machine, which this one joins
};

struct Options {
    bool paced;                   // one pass a screen refresh; --unpaced runs flat out
    bool computer_plays[SIDES];   // --computer left|right|both
    Level level;                  // --level easy|normal|hard|auto; normal unless named
    Role role;
    std::string join_host;        // --join HOST[:PORT]: a name or a.b.c.d; empty to look
    int port;                     // --port N or --join's PORT; the game's own unless named
    bool ask_router;              // the host asks the router to forward its port;
                                  // --no-port-mapping does not
};

enum OptionsRead {
    OPTIONS_PLAY,   // play with these options
    OPTIONS_DONE,   // the help or the version was printed: exit 0
    OPTIONS_WRONG,  // a wrong option was named on stderr: exit 2
};

OptionsRead read_options(int argc, char **argv, Options *options);

// The side this machine plays in a game over the network: the host the
// right, the machine that joins the left.
Side own_side(const Options *options);

// The seat the options put at a side: the computer at its level, its
// chances drawn from the seed, or else the side's keys, the arrows for the
// right player and W A S D for the left; over the network, either set for
// this machine's side, and the other machine at the other side.
Seat seat_for(const Options *options, Side side, unsigned seed);
