#include "computer/computer.h"

#include "computer/plan_search.h"
#include "computer/tour.h"
#include "rules/step.h"

// An opponent who has not moved for this many decisions, a second of play,
// or not yet in this game, is taken for nobody: then the fastest walk over
// the coins is all that counts. A person who stops to think for a moment
// still counts as playing.
constexpr int IDLE_DECISIONS = 10;

// Coins a plan holds: about as far as play ahead can see before the
// opponent's ties make it guesswork.
constexpr int PLAN_LENGTH = 16;

// Comparisons a decision spends on the walk when the board is the
// computer's alone.
constexpr int TOUR_WORK = 50000;

static int count_coins(const Board board)
{
    int coins = 0;
    for (int cell = 0; cell < CELLS; cell++)
        coins += coin_at(board, cell);
    return coins;
}

void start_computer(Computer *computer, Level level, unsigned seed)
{
    computer->level = level;
    computer->strength = level_strength(level);
    computer->games_learnt = 0;
    computer->random.seed(seed);
    computer->dice.seed(computer->random());
    computer->routes.measured = false;
    computer->coins_left = -1;  // so that the first board is a new game
}

// A new game, or a board it has not seen: nothing it planned still holds.
static void forget_the_game(Computer *computer)
{
    computer->opponent_cell = -1;
    computer->opponent_still = IDLE_DECISIONS;
    computer->saw_the_end = false;
    computer->plan.length = 0;
    start_reflexes(&computer->reflexes);
}

static void watch_the_game(Computer *computer, const GameState *game, Side side)
{
    int coins = count_coins(game->board);
    if (coins > computer->coins_left)
        forget_the_game(computer);
    computer->coins_left = coins;

    const Player *opponent = &game->players[other_side(side)];
    int cell = cell_of(opponent->row, opponent->column);
    bool moved = computer->opponent_cell >= 0 && cell != computer->opponent_cell;
    computer->opponent_still = moved ? 0 : computer->opponent_still + 1;
    computer->opponent_cell = cell;
}

// Auto moves towards whoever it plays, once a game, from the final score.
static void learn_from_the_end(Computer *computer, const GameState *game, Side side)
{
    if (computer->level != LEVEL_AUTO || computer->saw_the_end)
        return;
    computer->saw_the_end = true;
    int margin = game->players[side].score - game->players[other_side(side)].score;
    computer->strength = learn_from_margin(computer->strength, margin, computer->games_learnt++);
}

// The coin to walk to: the first of a plan of the next coins. With no look
// ahead the plan is the nearest coin and the nearest to that, and so on, as
// a person sees them. Looking ahead, it changes the plan where games played
// ahead against a greedy opponent end better: the greedy player leaves the
// coins behind it for later and goes for whatever is nearest, so the plans
// that win take first the coins it would reach soon and leave for last
// those it will not come near. The further it looks, the more changes it
// tries: one a decision at normal, some forty at hard.
//
// With nobody on the other side there is nothing to race for, and a
// planning computer makes its plan the shortest walk over all the coins it
// can find.
static int next_coin(Computer *computer, const GameState *game, Side side, int here,
                     const Strength *limits)
{
    const RouteMap *map = &computer->routes;
    Plan *plan = &computer->plan;
    if (limits->look_ahead > 0 && computer->opponent_still >= IDLE_DECISIONS) {
        refill_plan(map, game, side, plan, PLAN_MAX);
        search_walk(map, here, plan, &computer->dice, TOUR_WORK);
    } else {
        refill_plan(map, game, side, plan, PLAN_LENGTH);
        if (limits->look_ahead > 0)
            improve_plan(map, game, side, plan, &computer->dice, limits->look_ahead);
    }
    return plan->length == 0 ? -1 : plan->coins[0];
}

unsigned computer_moves(Computer *computer, const GameState *game, Side side)
{
    update_route_map(&computer->routes, game->board);
    watch_the_game(computer, game, side);
    if (game_over(game)) {
        learn_from_the_end(computer, game, side);
        return 0;
    }
    const Player *player = &game->players[side];
    int here = cell_of(player->row, player->column);
    Strength limits = strength_at(computer->strength);
    int coin = next_coin(computer, game, side, here, &limits);
    if (coin < 0)
        return 0;
    unsigned move = straight_route_move(&computer->routes, here, coin, computer->reflexes.heading);
    return reflex_move(&computer->reflexes, &limits, move, &computer->random);
}
