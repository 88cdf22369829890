#include "computer/plan_search.h"

#include <utility>

static bool in_plan(const Plan *plan, int cell)
{
    for (int i = 0; i < plan->length; i++)
        if (plan->coins[i] == cell)
            return true;
    return false;
}

// The coin nearest to a cell that is not planned yet; -1 if none.
static int nearest_new_coin(const RouteMap *map, const Board board, const bool *planned, int from)
{
    for (int i = 1; i < map->reachable[from]; i++) {
        int cell = map->nearest_first[from][i];
        if (coin_at(board, cell) && !planned[cell])
            return cell;
    }
    return -1;
}

void refill_plan(const RouteMap *map, const GameState *game, Side side, Plan *plan, int length)
{
    const Player *player = &game->players[side];
    int here = cell_of(player->row, player->column);
    int kept = 0;
    for (int i = 0; i < plan->length; i++)
        if (coin_at(game->board, plan->coins[i]) && map->steps[here][plan->coins[i]] > 0)
            plan->coins[kept++] = plan->coins[i];
    plan->length = kept < length ? kept : length;

    bool planned[CELLS] = {};
    for (int i = 0; i < plan->length; i++)
        planned[plan->coins[i]] = true;
    while (plan->length < length) {
        int from = plan->length > 0 ? plan->coins[plan->length - 1] : here;
        int coin = nearest_new_coin(map, game->board, planned, from);
        if (coin < 0)
            break;
        plan->coins[plan->length++] = (int16_t)coin;
        planned[coin] = true;
    }
}

// Games played ahead with the same dice for every plan tried in a decision,
// so that a plan wins by being better, not by luckier ties.
constexpr int SCENARIOS = 2;
struct Trial {
    unsigned seeds[SCENARIOS];
    int ticks_played;
};

// A game played ahead costs about as much to set up and to judge as this
// many of its steps: near the end, when the games ahead are short, they
// count for more than their steps.
constexpr int PLAYOUT_COST = 10;

// Steps a game is played ahead. Further on, the opponent's ties have sent it
// elsewhere than the game played ahead believes; and short games let the
// search try more plans.
constexpr int HORIZON = 30;

// What a coin is worth in the judgement, and a coin left on the board that
// the side is nearer to than the other side when the game played ahead
// stops: a quarter of a coin, as it is not taken yet, and the other player
// may still get there first.
constexpr long COIN = 1000;
constexpr long NEARER_COIN = 250;

// What a change of the coin it is heading for must gain, in a decision, to
// be made. The opponent seldom plays quite as pictured, and each step shows
// the game a little otherwise; without this the computer could turn from one
// coin to another and back, step after step, and take neither.
constexpr long TURN_ASIDE = COIN;

// Coins first, then the coins left nearer to the side; of two plans as good
// in both the one that gets there sooner.
static long judge(const RouteMap *map, const GameState *game, Side side, const Plan *plan,
                  Trial *trial)
{
    long score = 0;
    for (unsigned seed : trial->seeds) {
        Dice dice(seed);
        Outcome outcome = play_out(map, game, side, plan, &dice, HORIZON);
        score += outcome.margin * COIN + outcome.nearer * NEARER_COIN - outcome.ticks;
        trial->ticks_played += outcome.ticks + PLAYOUT_COST;
    }
    return score;
}

// A coin near the cell that the plan does not hold: one of the few nearest.
static int coin_near(const RouteMap *map, const Board board, const Plan *plan, int from,
                     Dice *dice)
{
    int wanted = (int)((*dice)() % 6), found = -1;
    for (int i = 1; i < map->reachable[from] && wanted >= 0; i++) {
        int cell = map->nearest_first[from][i];
        if (coin_at(board, cell) && !in_plan(plan, cell)) {
            found = cell;
            wanted--;
        }
    }
    return found;
}

static void change_plan(const RouteMap *map, const GameState *game, Side side, Plan *plan,
                        Dice *dice)
{
    int n = plan->length;
    int i = (int)((*dice)() % n), j = (int)((*dice)() % n);
    switch ((*dice)() % 4) {
    case 0: {  // another coin in place of one
        const Player *player = &game->players[side];
        int from = i > 0 ? plan->coins[i - 1] : cell_of(player->row, player->column);
        int coin = coin_near(map, game->board, plan, from, dice);
        if (coin >= 0)
            plan->coins[i] = (int16_t)coin;
        break;
    }
    case 1:  // two coins trade places
        std::swap(plan->coins[i], plan->coins[j]);
        break;
    case 2: {  // a coin taken out and put in elsewhere
        int16_t coin = plan->coins[i];
        for (int k = i; k < n - 1; k++)
            plan->coins[k] = plan->coins[k + 1];
        for (int k = n - 1; k > j; k--)
            plan->coins[k] = plan->coins[k - 1];
        plan->coins[j] = coin;
        break;
    }
    case 3:  // a stretch walked the other way
        if (i > j)
            std::swap(i, j);
        for (; i < j; i++, j--)
            std::swap(plan->coins[i], plan->coins[j]);
        break;
    }
}

void improve_plan(const RouteMap *map, const GameState *game, Side side, Plan *plan,
                  Dice *dice, int budget)
{
    if (plan->length == 0)
        return;
    Trial trial = {};
    for (unsigned &seed : trial.seeds)
        seed = (*dice)();
    long best = judge(map, game, side, plan, &trial);
    int heading = plan->coins[0];
    while (trial.ticks_played < budget) {
        Plan tried = *plan;
        change_plan(map, game, side, &tried, dice);
        long score = judge(map, game, side, &tried, &trial);
        if (tried.coins[0] != heading)
            score -= TURN_ASIDE;
        if (score > best || (score == best && tried.coins[0] == plan->coins[0])) {
            best = score;
            *plan = tried;
        }
    }
}
