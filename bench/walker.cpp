// The reference the computer is measured against. It does what the
// computer's own picture of a greedy opponent does (src/computer/nearest_coin.cpp)
// but by a search of its own (board_search.cpp), so that a fault in that
// picture cannot also shape the opponent the tournament sets the computer
// against.

#include "walker.h"

#include "board_search.h"

unsigned walk_to_nearest_coin(const GameState *game, Side side, std::mt19937 *random)
{
    const Player *player = &game->players[side];
    StepsTo from_player;
    count_steps(game->board, player->row, player->column, from_player);

    // The nearest coins; one of them, each as likely as the others.
    int nearest = 0, ties = 0, target_row = -1, target_column = -1;
    for (int r = 0; r < BOARD_ROWS; r++) {
        for (int c = 0; c < BOARD_COLS; c++) {
            int distance = from_player[r][c];
            if (game->board[r][c] != TILE_PICKUP || distance == FAR_AWAY)
                continue;
            if (ties == 0 || distance < nearest) {
                nearest = distance;
                ties = 0;
            }
            if (distance == nearest && (*random)() % ++ties == 0) {
                target_row = r;
                target_column = c;
            }
        }
    }
    if (ties == 0)
        return 0;
    StepsTo from_target;
    count_steps(game->board, target_row, target_column, from_target);
    return step_nearer(from_target, player->row, player->column);
}
