// Whether the two machines of a game agree: every step that both played on
// the commands both sent (step_confirmed) must leave the same game on both.
// The state after each such step is taken from each match as soon as it is
// final there, and compared whole with the other's once that one has it.
#pragma once

#include <map>

#include "match/match.h"

struct Agreement {
    long checked[2];                       // by machine: steps taken through
    std::map<long, GameState> waiting[2];  // states the other has not confirmed yet
    long compared;                         // steps compared on both
    long first_difference;                 // -1 while all agreed
    long unkept;                           // confirmed steps no longer kept to read
};

void start_agreement(Agreement *agreement);

// After each pass of the machine (0 or 1): its steps confirmed since.
void check_agreement(Agreement *agreement, int machine, const Match *match);
