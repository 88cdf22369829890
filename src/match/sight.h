// What the picture shows of a match and what is heard of it: the one place
// that decides.
//
// On one machine that is the game as it stands. Over the network the match
// plays ahead on guesses of the other machine's commands and takes them
// back when the real ones differ; the picture takes nothing back:
// - this machine's player as played: its moves depend on the walls alone,
//   which no guess changes, so it is as quick to the keys as on one machine;
// - the other player as of the last step played on both machines' real
//   commands, so it may be a little late but never jumps back; it comes
//   level a step at a time, never two cells from one picture to the next;
// - a coin goes, and a score goes up, only once that cannot be taken back:
//   the other player's when it reaches them on screen, this machine's at
//   once where the other player cannot have come first, else once the
//   other machine's commands say so;
// - the end texts only once the last coin is sure, and a new game once its
//   restart is.
// What the picture shows is also what is heard, at the moment it shows.
#pragma once

#include "match/match.h"

// What was shown, so that nothing shown goes back.
struct Sight {
    bool started;
    long game_first;          // the step the game shown began at
    long remote_at;           // the other player shown as after this many steps
    double remote_moved_at;   // when it last came a step nearer
    long own_at;              // this machine's player shown as after this many steps
    Player players[SIDES];    // as last shown
    int32_t scores[SIDES];
    bool gone[BOARD_ROWS][BOARD_COLS];  // the coins shown taken in this game
    bool ended;               // the end shown
};

// A picture and its sounds.
struct View {
    Board board;
    GameState shown;   // the players and scores, and the board as above
    bool game_over;    // the end texts stand
    Happened heard;    // the sounds of what came into sight in this pass
};

// The other player comes level with the steps confirmed no quicker than a
// step in this many seconds, so that a burst of commands after a loss reads
// as a quick walk, not a leap.
constexpr double CATCH_UP_STEP_SECONDS = 0.05;

// The picture of a pass of the match, after it ran, at the time now.
View look(Sight *sight, const Match *match, const MatchPass *pass, double now);
