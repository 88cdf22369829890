// A match: the game, the two seats that play it, the clocks that pace it
// and the pause. The frame loop hands it the keys of each pass and draws
// what it gives back; tests and the benchmark make as many as they like.
//
// With the other machine at a seat, the match plays on without waiting for
// its commands: it takes a step with the other side's last command again,
// and when the real one comes and differs, it goes back to that step and
// plays the steps since anew. Every step's commands and the state before
// it are kept for that, a few seconds' worth.
#pragma once

#include "match/clock.h"
#include "match/key_input.h"
#include "match/seat.h"
#include "rules/step.h"

// Frames of the players' walk, shown in turn, one a step's interval.
constexpr int ANIM_FRAMES = 7;

// Steps kept to go back to: more than the match ever plays ahead of the
// other machine, and more than a pause asked for there can take back.
constexpr int HISTORY_STEPS = 32;

// Steps played ahead of the other machine's commands before the match
// stands still and waits for them: half a second, longer than the way
// there and back on most networks.
constexpr int MAX_STEPS_AHEAD = 5;

// A step as it was played: the state before it and what each side asked.
struct StepTaken {
    GameState before;
    SeatCommand asked[SIDES];
};

// The pause as both machines agree on it: each change numbered, and taken
// at a step, so that both stand still on the same game.
struct PauseOrder {
    int number;      // of changes so far
    bool paused;
    long at_step;    // the game stands after this many steps
};

struct Match {
    GameState game;
    Seat seats[SIDES];  // by Side
    Clock step_clock;   // movement
    Clock anim_clock;   // animation
    int anim_frame;     // 0..6, shown by both players
    bool paused;        // nothing moves, the clocks stand
    double paused_at;   // when the pause began
    bool restart_asked; // Space since the last step
    long steps;         // played since the match began

    // For the other machine: the pause as last ordered, a pause it ordered
    // at a step still to come, and the steps played and kept.
    PauseOrder pause;
    long pause_due_at;             // -1 for none
    long decided;                  // steps whose own commands are fixed
    long guessed_from;             // the first step played on a guess of the other's command
    long corrections;              // steps played anew after a guess proved wrong
    bool held;                     // ahead of the other machine: the next step waits
    int pause_lead;                // steps a pause asked for here comes after the press
    StepTaken taken[HISTORY_STEPS];  // by step % HISTORY_STEPS
};

// The seats sit down at their sides, and a fresh game waits; the clocks are
// the caller's to start, as start-up reads them at a place of its own.
void start_match(Match *match, Seat right, Seat left);
void release_match(Match *match);

// What a pass of the match gives the picture and the sounds.
struct MatchPass {
    bool stepped;
    bool waiting;         // the other machine's commands are too far behind
    Happened happened;
    bool pause_changed;   // the pause began or ended
    // The picture keeps the order of a pass of old: the board as it stood
    // before the step, the players and scores where they stand after it.
    Board board_before;
    GameState shown;      // the players and scores the picture shows
};

// The pause, as P gives it: on and off, though never on over a finished
// game, which has nothing left to stop.
void press_pause(Match *match, double now);
// The pause, as the window's focus lost gives it: on, whatever the game.
void hold_match(Match *match, double now);
// The pause as the other machine ordered it.
void follow_pause(Match *match, PauseOrder order, double now);

// One pass at the time now with the keys of the pass: P, then the step
// when the movement clock is due, then the animation.
MatchPass run_match(Match *match, const KeyInput *keys, double now);

// The side the other machine plays, or SIDES in a match on one machine.
Side remote_side(const Match *match);

// A step as it was played, while it is kept.
const StepTaken *step_taken(const Match *match, long step);

// Whether a step was played on the commands both machines sent, so that
// it is final.
bool step_confirmed(const Match *match, long step);

// The state after a step that was played and is kept.
const GameState *state_after(const Match *match, long step);

// Whether a step, while it is kept, began a new game: it was played on a
// finished game, and a side asked for the restart.
bool began_a_game(const Match *match, long step);

// This machine's command for a step, once fixed: what the network sends.
bool own_command(const Match *match, long step, SeatCommand *command);
