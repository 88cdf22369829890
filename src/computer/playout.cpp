/*
 * Plays a copy of the game forward and sums up where it stopped. Each step picks both moves from
 * the same board, then hands them to the rules together. It stops at the step limit, at the end of
 * the game, or when neither side has a move.
 */
#include "computer/playout.h"

#include "rules/step.h"

static int nearer_coins(const RouteMap *map, const GameState *game, Side side, Side other)
{
    const Player *mine = &game->players[side], *theirs = &game->players[other];
    const int16_t *from_mine = map->steps[cell_of(mine->row, mine->column)];
    const int16_t *from_theirs = map->steps[cell_of(theirs->row, theirs->column)];
    int nearer = 0;
    for (int cell = 0; cell < CELLS; cell++) {
        if (!coin_at(game->board, cell))
            continue;
        // A coin out of one's reach is as far as can be for that one.
        unsigned a = (unsigned)from_mine[cell], b = (unsigned)from_theirs[cell];
        // 4 steps against 7 adds 1, and equal distances add 0. A count of -1 becomes a huge
        // unsigned number, so -1 against 7 adds -1.
        nearer += (a < b) - (b < a);
    }
    return nearer;
}

Outcome play_out(const RouteMap *map, const GameState *game, Side side, const Plan *plan,
                 Dice *dice, int max_ticks)
{
    GameState ahead = *game;
    Side other = other_side(side);
    const Player *player = &ahead.players[side];
    int next = 0;  // the plan's first coin not yet gone
    int ticks = 0;
    while (ticks < max_ticks && !game_over(&ahead)) {
        while (next < plan->length && !coin_at(ahead.board, plan->coins[next]))
            next++;
        Commands commands = {};
        if (next < plan->length)
            commands.moves[side] =
                route_move(map, cell_of(player->row, player->column), plan->coins[next]);
        else
            commands.moves[side] = greedy_move(map, &ahead, side, dice);
        commands.moves[other] = greedy_move(map, &ahead, other, dice);
        if (commands.moves[side] == 0 && commands.moves[other] == 0)
            break;  // neither can reach a coin: the game stays as it is
        step_game(&ahead, &commands);
        ticks++;
    }
    // Scores carry over from the copied game, so an earlier lead counts too: 12 to 9, then 2
    // points against 1, gives 4.
    int margin = ahead.players[side].score - ahead.players[other].score;
    return Outcome{margin, ticks, nearer_coins(map, &ahead, side, other)};
}
