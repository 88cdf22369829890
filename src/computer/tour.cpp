#include "computer/tour.h"

#include <algorithm>

// Only changes that bring a coin next to one of its nearest coins are
// tried: a short walk hardly ever has a step between far coins, and a pass
// costs a few thousand comparisons instead of tens of thousands.
constexpr int NEIGHBOURS = 8;

// The walk as its changes see it: position -1 is the start, and leaving the
// last coin costs nothing, as the walk ends there.
struct Walk {
    const RouteMap *map;
    int start;
    Plan *plan;
    int done, work;          // comparisons made, and allowed
    int16_t place[CELLS];    // each coin's position in the plan; -1 elsewhere
    int16_t near[CELLS][NEIGHBOURS];  // the nearest coins of the plan's cells
    int8_t near_count[CELLS];
};

static int stop_at(const Walk *walk, int position)
{
    return position < 0 ? walk->start : walk->plan->coins[position];
}

// Steps from the stop at one position to the stop at another; nothing
// past the end.
static int between(const Walk *walk, int a, int b)
{
    if (a >= walk->plan->length || b >= walk->plan->length)
        return 0;
    return walk->map->steps[stop_at(walk, a)][stop_at(walk, b)];
}

static void find_places(Walk *walk)
{
    std::fill(walk->place, walk->place + CELLS, (int16_t)-1);
    for (int i = 0; i < walk->plan->length; i++)
        walk->place[walk->plan->coins[i]] = (int16_t)i;
}

static void find_neighbours(Walk *walk, int cell)
{
    const RouteMap *map = walk->map;
    int count = 0;
    for (int i = 1; i < map->reachable[cell] && count < NEIGHBOURS; i++) {
        int other = map->nearest_first[cell][i];
        if (walk->place[other] >= 0)
            walk->near[cell][count++] = (int16_t)other;
    }
    walk->near_count[cell] = (int8_t)count;
}

static void start_walk(Walk *walk, const RouteMap *map, int start, Plan *plan, int work)
{
    walk->map = map;
    walk->start = start;
    walk->plan = plan;
    walk->done = 0;
    walk->work = work;
    find_places(walk);
    find_neighbours(walk, start);
    for (int i = 0; i < plan->length; i++)
        find_neighbours(walk, plan->coins[i]);
}

// Walks the coins at positions first..last the other way, if that is shorter.
static bool reverse_if_shorter(Walk *walk, int first, int last)
{
    walk->done++;
    if (first < 0 || first >= last || last >= walk->plan->length)
        return false;
    int before = between(walk, first - 1, first) + between(walk, last, last + 1);
    int after = between(walk, first - 1, last) + between(walk, first, last + 1);
    if (after >= before)
        return false;
    std::reverse(walk->plan->coins + first, walk->plan->coins + last + 1);
    find_places(walk);
    return true;
}

// 2-opt: each coin brought next to one of its neighbours by walking the
// stretch between them the other way, on either side of it.
static bool two_opt(Walk *walk)
{
    bool shorter = false;
    for (int i = -1; i < walk->plan->length && walk->done < walk->work; i++) {
        int cell = stop_at(walk, i);
        for (int k = 0; k < walk->near_count[cell]; k++) {
            int j = walk->place[walk->near[cell][k]];
            int low = std::min(i, j), high = std::max(i, j);
            if (reverse_if_shorter(walk, low + 1, high) || reverse_if_shorter(walk, low, high - 1)) {
                shorter = true;
                break;
            }
        }
    }
    return shorter;
}

// Moves the stretch [first, first + count) to stand after position `after`,
// walked the other way if `reversed`.
static void move_stretch(Plan *plan, int first, int count, int after, bool reversed)
{
    int16_t stretch[3];
    std::copy(plan->coins + first, plan->coins + first + count, stretch);
    if (reversed)
        std::reverse(stretch, stretch + count);
    if (after > first) {
        std::copy(plan->coins + first + count, plan->coins + after + 1, plan->coins + first);
        std::copy(stretch, stretch + count, plan->coins + after + 1 - count);
    } else {
        std::copy_backward(plan->coins + after + 1, plan->coins + first,
                           plan->coins + first + count);
        std::copy(stretch, stretch + count, plan->coins + after + 1);
    }
}

// Moves the stretch first..last to stand after position `after`, either
// way round, if that costs less than the `saved` steps taking it out gains.
static bool move_if_shorter(Walk *walk, int first, int last, int after, int saved)
{
    walk->done++;
    if (after < -1 || (after >= first - 1 && after <= last))
        return false;
    int opened = between(walk, after, after + 1);
    int forwards = between(walk, after, first) + between(walk, last, after + 1);
    int backwards = between(walk, after, last) + between(walk, first, after + 1);
    if (std::min(forwards, backwards) - opened >= saved)
        return false;
    move_stretch(walk->plan, first, last - first + 1, after, backwards < forwards);
    find_places(walk);
    return true;
}

// Or-opt: stretches of one to three coins moved next to a neighbour of
// either end.
static bool or_opt(Walk *walk)
{
    bool shorter = false;
    for (int count = 1; count <= 3; count++) {
        for (int first = 0; first + count <= walk->plan->length && walk->done < walk->work;
             first++) {
            int last = first + count - 1;
            int saved = between(walk, first - 1, first) + between(walk, last, last + 1) -
                        between(walk, first - 1, last + 1);
            for (int end : {walk->plan->coins[first], walk->plan->coins[last]}) {
                for (int k = 0; k < walk->near_count[end]; k++) {
                    int j = walk->place[walk->near[end][k]];
                    if (move_if_shorter(walk, first, last, j, saved) ||
                        move_if_shorter(walk, first, last, j - 1, saved)) {
                        shorter = true;
                        goto next_stretch;
                    }
                }
            }
        next_stretch:;
        }
    }
    return shorter;
}

// Whether the walk was shortened as far as its changes go before the work
// ran out.
static bool shorten(Walk *walk)
{
    while (two_opt(walk) || or_opt(walk)) {
    }
    return walk->done < walk->work;
}

// The walk's stretches A B C D become A C B D: a change no reversal or
// short move makes, to leave the place where those are stuck.
static void double_bridge(Plan *plan, Dice *dice)
{
    int n = plan->length;
    int cuts[3];
    for (int &cut : cuts)
        cut = 1 + (int)((*dice)() % (unsigned)(n - 1));
    std::sort(cuts, cuts + 3);
    int16_t swapped[PLAN_MAX];
    int length = 0;
    for (int i = 0; i < cuts[0]; i++)
        swapped[length++] = plan->coins[i];
    for (int i = cuts[1]; i < cuts[2]; i++)
        swapped[length++] = plan->coins[i];
    for (int i = cuts[0]; i < cuts[1]; i++)
        swapped[length++] = plan->coins[i];
    for (int i = cuts[2]; i < n; i++)
        swapped[length++] = plan->coins[i];
    std::copy(swapped, swapped + n, plan->coins);
}

void search_walk(const RouteMap *map, int start, Plan *plan, Dice *dice, int work)
{
    Walk walk;
    start_walk(&walk, map, start, plan, work);
    if (!shorten(&walk) || plan->length < 8)
        return;
    int steps = walk_steps(map, start, plan);
    while (walk.done < work) {
        Plan tried = *plan;
        double_bridge(&tried, dice);
        walk.plan = &tried;
        find_places(&walk);
        if (!shorten(&walk))
            break;
        int tried_steps = walk_steps(map, start, &tried);
        if (tried_steps <= steps) {
            *plan = tried;
            steps = tried_steps;
        }
    }
}

int walk_steps(const RouteMap *map, int start, const Plan *plan)
{
    int steps = 0, from = start;
    for (int i = 0; i < plan->length; i++) {
        steps += map->steps[from][plan->coins[i]];
        from = plan->coins[i];
    }
    return steps;
}
