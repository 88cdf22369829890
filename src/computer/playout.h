// A game played ahead on a copy, by the rules themselves, to see where a
// plan leads: the computer's side follows the plan, the other side plays as
// the computer believes its opponent does, heading for its nearest coin.
#pragma once

#include "computer/nearest_coin.h"

// A route over coins: the cells the computer means to take, in order.
constexpr int PLAN_MAX = PICKUP_TOTAL;
struct Plan {
    int16_t coins[PLAN_MAX];
    int length;
};

struct Outcome {
    int margin;  // the side's coins less the other side's
    int ticks;   // steps played
    // Of the coins left, those nearer to the side's player than to the
    // other, less those nearer to the other.
    int nearer;
};

// Plays on from the game for at most max_ticks steps, or to the end. The
// side goes for the plan's coins in order, passing over those gone, and
// after them for its nearest coin; the dice break the greedy players' ties.
Outcome play_out(const RouteMap *map, const GameState *game, Side side, const Plan *plan,
                 Dice *dice, int max_ticks);
