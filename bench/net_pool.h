// Many games at once: each in a thread of its own (with its relay's
// thread beside it), a new one started as one ends, so that hundreds of
// games of twenty seconds take minutes.
#pragma once

#include <functional>
#include <vector>

#include "net_plan.h"
#include "net_tally.h"

enum GameKind { OVER_THE_NETWORK, ON_ONE_MACHINE };

// What becomes of each game as it ends (under the pool's lock): folded into
// the tallies it belongs to.
typedef std::function<void(GameRecord *record)> Fold;

// Plays every plan, at_once at a time, handing each game to the fold as it
// ends; says how far it got on stdout now and then, under the name, with
// the desyncs and unfinished games of the tally given.
void play_games(const std::vector<GamePlan> &plans, GameKind kind, int at_once, const Fold &fold,
                const Tally *overall, const char *name);

// The process's resident memory now, in MiB, from /proc/self/status.
double resident_mib();

// The bytes the allocator has handed out and not had back, in MiB: memory
// that grows from game to game shows here, where the resident figure also
// holds what the allocator keeps for later (an arena a thread, of threads
// long gone).
double heap_in_use_mib();
