// A person keeps walking to the coin it chose until that coin is gone, and
// takes a straight line where a straight line is as short: nobody zigzags
// over open floor when every key press costs a moment.

#include "person.h"

#include <algorithm>
#include <vector>

#include "board_search.h"

void start_person(Person *person, PersonLimits limits, unsigned seed)
{
    person->limits = limits;
    person->random.seed(seed);
    person->target_row = person->target_column = -1;
    person->heading = 0;
    person->still = limits.turn_steps;  // ready: it has seen the board before the first step
}

struct Sighted {
    int distance;
    unsigned tie;  // drawn at random, so that equally near coins take turns
    int row, column;
};

// One of the `choices` coins nearest to the player, each as likely; false
// when no coin can be reached.
static bool choose_coin(Person *person, const GameState *game, Side side)
{
    const Player *player = &game->players[side];
    StepsTo from_player;
    count_steps(game->board, player->row, player->column, from_player);
    std::vector<Sighted> coins;
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            if (game->board[r][c] == TILE_PICKUP && from_player[r][c] > 0)
                coins.push_back({from_player[r][c], (unsigned)person->random(), r, c});
    if (coins.empty())
        return false;
    size_t seen = std::min(coins.size(), (size_t)person->limits.choices);
    std::partial_sort(coins.begin(), coins.begin() + (long)seen, coins.end(),
                      [](const Sighted &a, const Sighted &b) {
                          return a.distance != b.distance ? a.distance < b.distance
                                                          : a.tie < b.tie;
                      });
    const Sighted &chosen = coins[person->random() % seen];
    person->target_row = chosen.row;
    person->target_column = chosen.column;
    return true;
}

// A step nearer to the target: straight on when that is one, else the
// first in the rules' order.
static unsigned move_to_target(const Person *person, const GameState *game, Side side)
{
    const Player *player = &game->players[side];
    StepsTo from_target;
    count_steps(game->board, person->target_row, person->target_column, from_target);
    if (leads_nearer(from_target, player->row, player->column, person->heading))
        return person->heading;
    return step_nearer(from_target, player->row, player->column);
}

unsigned person_moves(Person *person, const GameState *game, Side side)
{
    bool target_gone = person->target_row < 0 ||
                       game->board[person->target_row][person->target_column] != TILE_PICKUP;
    if (target_gone && !choose_coin(person, game, side))
        return 0;
    unsigned move = move_to_target(person, game, side);

    // A slip comes between two steps walked; a turn waits until the person
    // has stood still long enough to see the corner and press another key.
    bool slips = person->still == 0 && person->limits.still_one_in > 0 &&
                 person->random() % person->limits.still_one_in == 0;
    bool turning = move != person->heading && person->still < person->limits.turn_steps;
    if (slips || turning) {
        person->still++;
        return 0;
    }
    person->heading = move;
    person->still = 0;
    return move;
}
