// A seat plays one side of the match: it gives that side's moves for each
// step. Three kinds sit at a side: a person at a set of keys, the computer,
// and the other machine of a game over the network, whose commands come in
// its inbox.
#pragma once

#include "computer/computer.h"
#include "match/key_input.h"
#include "rules/step.h"

enum SeatKind { SEAT_KEYS, SEAT_COMPUTER, SEAT_REMOTE };

// When the computer plays both sides the match is a demo: it starts the
// next game by itself this many steps, four seconds, after the end, as if
// Space were pressed.
constexpr int DEMO_RESTART_STEPS = 40;

// What a seat asks for a step.
struct SeatCommand {
    unsigned moves;
    bool restart;
};

inline bool same_command(SeatCommand a, SeatCommand b)
{
    return a.moves == b.moves && a.restart == b.restart;
}

// The other machine's commands as they came, step by step without a gap;
// the network fills it, the match reads it. Room for more steps than the
// match ever plays ahead of them.
constexpr int INBOX_STEPS = 64;
struct Inbox {
    bool joined;                         // the other machine is there
    long through;                        // the last step whose command came; -1 before any
    SeatCommand commands[INBOX_STEPS];   // by step % INBOX_STEPS
};

struct Seat {
    SeatKind kind;

    // The keys: the sets that steer the side (bits of 1 << KeySet), and the
    // moves pressed since the last step, so that a tap between two steps
    // counts for the next.
    unsigned key_sets;
    unsigned tapped;

    // The computer: its level and its state, about 360 KB, owned here.
    Computer *computer;
    bool plays_itself;     // the other side is the computer's too: a demo
    int steps_since_end;   // of the game over, for the demo's restart

    // The other machine.
    Inbox inbox;
};

Seat keys_seat(unsigned key_sets);
// Its chances drawn from the seed: the same seed, the same play.
Seat computer_seat(Level level, unsigned seed);
Seat remote_seat();

// The command the other machine sent for a step, once it came.
bool inbox_holds(const Inbox *inbox, long step);
SeatCommand inbox_command(const Inbox *inbox, long step);
// Takes the command for the next step of the inbox.
void inbox_add(Inbox *inbox, SeatCommand command);
void release_seat(Seat *seat);

// Every pass the match is not paused: the keys' presses wait for the step.
void watch_keys(Seat *seat, const KeyInput *keys);

// At a step, on the game as it stands before it; a seat at this machine
// only (the keys or the computer).
SeatCommand seat_command(Seat *seat, const GameState *game, Side side, const KeyInput *keys);
