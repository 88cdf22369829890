#include "game/computer.h"

#include "game/nearest_coin.h"
#include "game/plan_search.h"
#include "game/tour.h"

// An opponent who has not moved for this many decisions, a second of play,
// or not yet in this game, is taken for nobody: then the fastest walk over
// the coins is all that counts. A person who stops to think for a moment
// still counts as playing.
constexpr int IDLE_DECISIONS = 10;

// Easy stumbles, a step any way open, one decision in this many.
constexpr unsigned EASY_STUMBLE = 4;

// Coins a plan holds: about as far as play ahead can see before the
// opponent's ties make it guesswork.
constexpr int PLAN_LENGTH = 16;

// Steps played ahead a decision, and so how many changes to the plan are
// tried: two for normal, some forty for hard, which a decision of a quarter
// of a millisecond allows.
constexpr int NORMAL_BUDGET = 200;
constexpr int HARD_BUDGET = 3000;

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
    computer->target = -1;
    computer->plan.length = 0;
}

static void watch_the_game(Computer *computer, const GameState *game, Side side)
{
    int coins = count_coins(game->board);
    if (coins > computer->coins_left)
        forget_the_game(computer);
    computer->coins_left = coins;

    const Player *opponent = &game->players[side == RIGHT_SIDE ? LEFT_SIDE : RIGHT_SIDE];
    int cell = cell_of(opponent->row, opponent->column);
    bool moved = computer->opponent_cell >= 0 && cell != computer->opponent_cell;
    computer->opponent_still = moved ? 0 : computer->opponent_still + 1;
    computer->opponent_cell = cell;
}

// Easy: wanders to a coin picked at random anywhere on the board, taking
// what lies on the way, and now and then stumbles a step any way open. It
// never stands still and always gets somewhere, but spends most of its
// steps crossing empty floor.
static unsigned easy_moves(Computer *computer, const GameState *game, int here)
{
    const RouteMap *map = &computer->routes;
    int target = computer->target;
    if (target < 0 || !coin_at(game->board, target) || map->steps[here][target] <= 0) {
        target = -1;
        int seen = 0;
        for (int i = 1; i < map->reachable[here]; i++) {
            int cell = map->nearest_first[here][i];
            if (coin_at(game->board, cell) && computer->random() % ++seen == 0)
                target = cell;
        }
        computer->target = target;
    }
    if (target < 0)
        return 0;
    if (computer->random() % EASY_STUMBLE == 0)
        return map->exits[here][computer->random() % map->exit_count[here]].move;
    return route_move(map, here, target);
}

// Normal and hard: a plan of the next coins, changed where games played
// ahead against a greedy opponent end better. The greedy player leaves the
// coins behind it for later and goes for whatever is nearest, so the plans
// that win take first the coins it would reach soon and leave for last
// those it will not come near. Normal tries two changes a decision and
// plays about as well as the greedy player; hard tries some forty and beats
// it nearly always.
//
// With nobody on the other side there is nothing to race for, and the plan
// becomes the shortest walk over all the coins it can find.
static unsigned planned_moves(Computer *computer, const GameState *game, Side side, int here,
                              int budget)
{
    const RouteMap *map = &computer->routes;
    Plan *plan = &computer->plan;
    if (computer->opponent_still >= IDLE_DECISIONS) {
        refill_plan(map, game, side, plan, PLAN_MAX);
        search_walk(map, here, plan, &computer->dice, TOUR_WORK);
    } else {
        refill_plan(map, game, side, plan, PLAN_LENGTH);
        improve_plan(map, game, side, plan, &computer->dice, budget);
    }
    return plan->length == 0 ? 0 : route_move(map, here, plan->coins[0]);
}

unsigned computer_moves(Computer *computer, const GameState *game, Side side)
{
    update_route_map(&computer->routes, game->board);
    watch_the_game(computer, game, side);
    const Player *player = &game->players[side];
    int here = cell_of(player->row, player->column);
    switch (computer->level) {
    case LEVEL_EASY: return easy_moves(computer, game, here);
    case LEVEL_NORMAL: return planned_moves(computer, game, side, here, NORMAL_BUDGET);
    default: return planned_moves(computer, game, side, here, HARD_BUDGET);
    }
}
