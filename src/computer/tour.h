// A short walk over coins, for a player with the board to itself: then the
// only way to win more is to finish sooner.
#pragma once

#include "computer/nearest_coin.h"
#include "computer/playout.h"

// Reorders the plan's coins into a shorter walk from the cell: by 2-opt (a
// stretch walked the other way) and by moving stretches of up to three coins
// elsewhere until neither shortens it, then on from there by kicking it out
// of that place (three stretches of it swapped round), shortening it again
// and keeping the result when it is no longer. About `work` comparisons in
// all; the next call goes on from where this one stopped.
void search_walk(const RouteMap *map, int start, Plan *plan, Dice *dice, int work);

// Steps of the walk from the cell over the plan's coins in order.
int walk_steps(const RouteMap *map, int start, const Plan *plan);
