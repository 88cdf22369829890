/*
 * Walks each machine's confirmed steps in order: the first machine to reach a step parks its state
 * in waiting, and the second compares its own with it and removes it.
 */
#include "net_agreement.h"

#include <cstring>

void start_agreement(Agreement *agreement)
{
    // With -1 the first check begins at step 0.
    agreement->checked[0] = agreement->checked[1] = -1;
    agreement->waiting[0].clear();
    agreement->waiting[1].clear();
    agreement->compared = 0;
    agreement->first_difference = -1;
    agreement->unkept = 0;
}

// The game's records hold no padding (16-bit tiles, then 32-bit fields), so
// the bytes are the game.
static bool same_game(const GameState *a, const GameState *b)
{
    return memcmp(a, b, sizeof *a) == 0;
}

void check_agreement(Agreement *agreement, int machine, const Match *match)
{
    std::map<long, GameState> &theirs = agreement->waiting[1 - machine];
    for (long step = agreement->checked[machine] + 1; step_confirmed(match, step); step++) {
        // Moved on before the state is looked up, so a step no longer kept is counted once and not
        // tried again.
        agreement->checked[machine] = step;
        const GameState *after = state_after(match, step);
        if (!after) {
            agreement->unkept++;
            continue;
        }
        auto other = theirs.find(step);
        if (other == theirs.end()) {
            agreement->waiting[machine][step] = *after;
            continue;
        }
        agreement->compared++;
        // Later differences leave the first one found in place.
        if (!same_game(after, &other->second) && agreement->first_difference < 0)
            agreement->first_difference = step;
        theirs.erase(other);
    }
}
