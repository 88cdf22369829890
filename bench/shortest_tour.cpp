#include "shortest_tour.h"

#include <algorithm>
#include <random>
#include <vector>

#include "board_search.h"

constexpr int KICKS = 1000;

struct Stop {
    int row, column;
};

// Path lengths between every two stops; stop 0 is the start.
typedef std::vector<std::vector<int>> Lengths;

static Lengths measure_lengths(const GameState *game, const std::vector<Stop> &stops)
{
    Lengths lengths(stops.size(), std::vector<int>(stops.size()));
    for (size_t a = 0; a < stops.size(); a++) {
        StepsTo distances;
        count_steps(game->board, stops[a].row, stops[a].column, distances);
        for (size_t b = 0; b < stops.size(); b++)
            lengths[a][b] = distances[stops[b].row][stops[b].column];
    }
    return lengths;
}

static std::vector<int> nearest_neighbour_tour(const Lengths &lengths)
{
    int n = (int)lengths.size();
    std::vector<int> tour = {0};
    std::vector<bool> visited(n, false);
    visited[0] = true;
    for (int k = 1; k < n; k++) {
        int from = tour.back(), best = -1;
        for (int s = 0; s < n; s++)
            if (!visited[s] && (best < 0 || lengths[from][s] < lengths[from][best]))
                best = s;
        visited[best] = true;
        tour.push_back(best);
    }
    return tour;
}

// The walk ends wherever its last coin is: the edge after the last stop
// costs nothing.
static int edge(const Lengths &lengths, const std::vector<int> &tour, int i)
{
    return i + 1 < (int)tour.size() ? lengths[tour[i]][tour[i + 1]] : 0;
}

static bool two_opt(const Lengths &lengths, std::vector<int> &tour)
{
    int n = (int)tour.size();
    bool shorter = false;
    for (int i = 0; i + 1 < n; i++) {
        for (int j = i + 2; j < n; j++) {
            // Reversing tour[i+1..j] swaps edges (i,i+1),(j,j+1) for (i,j),(i+1,j+1).
            int before = edge(lengths, tour, i) + edge(lengths, tour, j);
            int after = lengths[tour[i]][tour[j]] +
                        (j + 1 < n ? lengths[tour[i + 1]][tour[j + 1]] : 0);
            if (after < before) {
                std::reverse(tour.begin() + i + 1, tour.begin() + j + 1);
                shorter = true;
            }
        }
    }
    return shorter;
}

static int walk_length(const Lengths &lengths, const std::vector<int> &tour)
{
    int steps = 0;
    for (size_t i = 0; i + 1 < tour.size(); i++)
        steps += lengths[tour[i]][tour[i + 1]];
    return steps;
}

// Steps between the stops at two places of the tour; nothing past its end.
static int between(const Lengths &lengths, const std::vector<int> &tour, int a, int b)
{
    int n = (int)tour.size();
    return a < n && b < n ? lengths[tour[a]][tour[b]] : 0;
}

// Each stop taken out and put back where it lengthens the walk least, when
// that is shorter than where it was.
static bool move_single_stops(const Lengths &lengths, std::vector<int> &tour)
{
    int n = (int)tour.size();
    bool shorter = false;
    for (int i = 1; i < n; i++) {
        int saved = between(lengths, tour, i - 1, i) + between(lengths, tour, i, i + 1) -
                    between(lengths, tour, i - 1, i + 1);
        for (int j = 0; j < n; j++) {
            if (j == i || j == i - 1)
                continue;
            int added = between(lengths, tour, j, i) + between(lengths, tour, i, j + 1) -
                        between(lengths, tour, j, j + 1);
            if (added < saved) {
                int stop = tour[i];
                tour.erase(tour.begin() + i);
                tour.insert(tour.begin() + (j < i ? j + 1 : j), stop);
                shorter = true;
                break;
            }
        }
    }
    return shorter;
}

static void local_search(const Lengths &lengths, std::vector<int> &tour)
{
    while (two_opt(lengths, tour) || move_single_stops(lengths, tour)) {
    }
}

// The walk's stretches A B C D become A C B D, the start kept first.
static std::vector<int> double_bridge(const std::vector<int> &tour, std::mt19937 *random)
{
    int n = (int)tour.size();
    int cuts[3];
    for (int &cut : cuts)
        cut = 1 + (int)((*random)() % (unsigned)(n - 1));
    std::sort(cuts, cuts + 3);
    std::vector<int> kicked(tour.begin(), tour.begin() + cuts[0]);
    kicked.insert(kicked.end(), tour.begin() + cuts[1], tour.begin() + cuts[2]);
    kicked.insert(kicked.end(), tour.begin() + cuts[0], tour.begin() + cuts[1]);
    kicked.insert(kicked.end(), tour.begin() + cuts[2], tour.end());
    return kicked;
}

int shortest_tour_steps(const GameState *game, Side side)
{
    const Player *player = &game->players[side];
    StepsTo from_player;
    count_steps(game->board, player->row, player->column, from_player);
    std::vector<Stop> stops = {{player->row, player->column}};
    for (int r = 0; r < BOARD_ROWS; r++)
        for (int c = 0; c < BOARD_COLS; c++)
            if (game->board[r][c] == TILE_PICKUP && from_player[r][c] > 0)
                stops.push_back({r, c});
    Lengths lengths = measure_lengths(game, stops);
    std::vector<int> tour = nearest_neighbour_tour(lengths);
    local_search(lengths, tour);
    // Then iterated local search: kicked out of its local best, searched
    // again, kept when no longer.
    std::mt19937 random(1);
    for (int kick = 0; kick < KICKS && tour.size() > 4; kick++) {
        std::vector<int> kicked = double_bridge(tour, &random);
        local_search(lengths, kicked);
        if (walk_length(lengths, kicked) <= walk_length(lengths, tour))
            tour = kicked;
    }
    return walk_length(lengths, tour);
}
