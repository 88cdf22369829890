/*
 * Picks a coin from the route map's list of cells ordered by distance, and turns that pick into
 * one step for a greedy player.
 */
#include "computer/nearest_coin.h"

int nearest_coin(const RouteMap *map, const Board board, int from, Dice *dice)
{
    const int16_t *order = map->nearest_first[from];
    const int16_t *steps = map->steps[from];
    int count = map->reachable[from];
    int i = 1;
    while (i < count && !coin_at(board, order[i]))
        i++;
    if (i >= count)
        return -1;
    // Every coin as near as the first has the same chance.
    int chosen = order[i], ties = 1, nearest = steps[order[i]];
    // The kth tied coin replaces the choice with chance 1/k: with three, 1/2 and then 1/3, which
    // leaves each a chance of 1/3.
    for (i++; i < count && steps[order[i]] == nearest; i++)
        if (coin_at(board, order[i]) && (*dice)() % ++ties == 0)
            chosen = order[i];
    return chosen;
}

unsigned greedy_move(const RouteMap *map, const GameState *game, Side side, Dice *dice)
{
    const Player *player = &game->players[side];
    int here = cell_of(player->row, player->column);
    int coin = nearest_coin(map, game->board, here, dice);
    return coin < 0 ? 0 : route_move(map, here, coin);
}
