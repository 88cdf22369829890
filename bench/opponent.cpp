/*
 * Gives one interface to the simulated players: start_opponent picks and seeds the model, then
 * opponent_moves asks for a move. MODEL_PERFECT uses only the walker's generator, the others only
 * the person.
 */
#include "opponent.h"

#include "walker.h"

const char *const MODEL_NAMES[MODELS] = {"child", "quick", "perfect"};

void start_opponent(Opponent *opponent, Model model, unsigned seed)
{
    opponent->model = model;
    start_person(&opponent->person, model == MODEL_CHILD ? CHILD_PERSON : QUICK_PERSON, seed);
    opponent->walker_random.seed(seed);
}

unsigned opponent_moves(Opponent *opponent, const GameState *game, Side side)
{
    if (opponent->model == MODEL_PERFECT)
        return walk_to_nearest_coin(game, side, &opponent->walker_random);
    return person_moves(&opponent->person, game, side);
}
