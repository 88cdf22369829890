/*
 * Makes random game states for tests and measures which cells can be walked to on them.
 * random_state resets the game, lays out a board, places the players and last derives the scores,
 * each step working on the board the one before left. coin_within_reach runs the search from a
 * player's cell and looks for a coin that got a distance. The random choices are all drawn from
 * the caller's generator, so their order decides what state a seed gives.
 */
#include "boards.h"

#include <vector>

#include "rules/commands.h"
#include "rules/step.h"

bool open_cell(const Board board, int row, int column)
{
    // The bounds come first, so a cell just off the board, such as row -1, is refused before the
    // board is read.
    return row >= 0 && row < BOARD_ROWS && column >= 0 && column < BOARD_COLS &&
           board[row][column] != TILE_WALL;
}

void reference_distances(const Board board, int row, int column, int distances[BOARD_ROWS][BOARD_COLS])
{
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            distances[r][c] = -1;
    std::vector<std::pair<int, int>> frontier = {{row, column}};
    distances[row][column] = 0;
    // Pass d holds the cells d - 1 steps away and marks their unmarked neighbours with d. The
    // first mark is the shortest way, and since no cell is marked twice the frontier runs empty
    // and the loop ends.
    for (int d = 1; !frontier.empty(); d++) {
        std::vector<std::pair<int, int>> next;
        for (auto [r, c] : frontier) {
            const int around[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (auto [nr, nc] : around) {
                if (open_cell(board, nr, nc) && distances[nr][nc] < 0) {
                    distances[nr][nc] = d;
                    next.push_back({nr, nc});
                }
            }
        }
        frontier = next;
    }
}

bool coin_within_reach(const GameState *game, Side side)
{
    int distances[BOARD_ROWS][BOARD_COLS];
    reference_distances(game->board, game->players[side].row, game->players[side].column, distances);
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            if (game->board[r][c] == TILE_PICKUP && distances[r][c] >= 0)
                return true;
    return false;
}

void step_cell(unsigned move, int *row, int *column)
{
    switch (move) {
    case MOVE_RIGHT: (*column)++; break;
    case MOVE_LEFT: (*column)--; break;
    case MOVE_DOWN: (*row)++; break;
    case MOVE_UP: (*row)--; break;
    }
}

static void random_board(std::mt19937 *random, GameState *game)
{
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    const double WALLS[] = {0.0, 0.15, 0.3, 0.45};
    double walls = WALLS[(*random)() % 4], coins = chance(*random);
    // The count caps the coins at PICKUP_TOTAL, which keeps the coins taken in random_state from
    // going negative.
    int placed = 0;
    for (int r = 0; r < BOARD_ROWS; r++) {
        for (int c = 0; c < BOARD_COLS; c++) {
            if (chance(*random) < walls)
                game->board[r][c] = TILE_WALL;
            else if (chance(*random) < coins && placed < PICKUP_TOTAL) {
                game->board[r][c] = TILE_PICKUP;
                placed++;
            } else
                game->board[r][c] = TILE_EMPTY;
        }
    }
}

// The game's board with some of its coins gone.
static void played_board(std::mt19937 *random, GameState *game)
{
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    double taken = chance(*random);
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            if (game->board[r][c] == TILE_PICKUP && chance(*random) < taken)
                game->board[r][c] = TILE_EMPTY;
}

void random_state(std::mt19937 *random, GameState *game)
{
    // The reset comes first because played_board only removes coins from the board already there.
    reset_game(game);
    if ((*random)() % 4 == 0)
        played_board(random, game);
    else
        random_board(random, game);

    std::vector<std::pair<int, int>> open;
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            if (game->board[r][c] != TILE_WALL)
                open.push_back({r, c});
    if (open.empty()) {  // a board all walls: clear a corner for the players
        game->board[0][0] = TILE_EMPTY;
        open.push_back({0, 0});
    }
    for (Player &player : game->players) {
        auto [row, column] = open[(*random)() % open.size()];
        player.row = row;
        player.column = column;
        // Cleared before the coins are counted, so a coin under a player counts as taken. Both
        // players may draw the same cell.
        game->board[row][column] = TILE_EMPTY;
    }

    int coins = 0;
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            coins += game->board[r][c] == TILE_PICKUP;
    int taken = PICKUP_TOTAL - coins;
    // The + 1 lets one side hold every taken coin and avoids a remainder by zero when none is
    // taken. With 10 taken, the right side gets 0 to 10; if it gets 4, the left gets 6.
    game->players[RIGHT_SIDE].score = (int)((*random)() % (unsigned)(taken + 1));
    game->players[LEFT_SIDE].score = taken - game->players[RIGHT_SIDE].score;
}
