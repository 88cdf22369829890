#include "net_plan.h"

#include <cstdio>

// The draws, a generator of our own rather than <random>'s distributions,
// whose results differ between standard libraries: a seed printed here
// gives the same plan wherever the benchmark is built.
struct Draws {
    uint64_t state;
};

static uint64_t next_draw(Draws *draws)
{
    uint64_t z = (draws->state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

static double draw_between(Draws *draws, double low, double high)
{
    return low + (high - low) * double(next_draw(draws) >> 11) / double(1ull << 53);
}

uint64_t game_seed(uint64_t run_seed, int index)
{
    Draws draws = {run_seed * 1000003u + uint64_t(index)};
    return next_draw(&draws);
}

// The table's rows: a good connection, a fair one and a poor one.
static NetImpairment fixed_impairment(int row)
{
    NetImpairment impairment = {};
    const double round_trips[FIXED_ROWS] = {20, 100, 200};
    const double jitters[FIXED_ROWS] = {0, 20, 30};
    const double losses[FIXED_ROWS] = {0, 0.02, 0.05};
    impairment.round_trip_ms = round_trips[row];
    impairment.jitter_ms = jitters[row];
    impairment.loss = losses[row];
    return impairment;
}

// Outages start after the join (the first seconds are the knock and the
// answer, which have retries of their own) and one at least a second after
// the other ends, so that no two make one longer than 5 s.
static NetImpairment drawn_impairment(Draws *draws)
{
    NetImpairment impairment = {};
    impairment.round_trip_ms = draw_between(draws, 0, 300);
    impairment.jitter_ms = draw_between(draws, 0, 40);
    impairment.loss = draw_between(draws, 0, 0.10);
    impairment.duplicate = draw_between(draws, 0, 0.05);
    impairment.reorder = draw_between(draws, 0, 0.05);
    double kind = draw_between(draws, 0, 1);
    int outages = kind < 0.5 ? 0 : kind < 0.85 ? 1 : 2;
    double earliest = 3;
    for (int i = 0; i < outages; i++) {
        double start = draw_between(draws, earliest, earliest + 12);
        double length = draw_between(draws, 0.1, 5);
        impairment.outage_start_s[i] = start;
        impairment.outage_length_s[i] = length;
        impairment.outage_count++;
        earliest = start + length + 1;
    }
    return impairment;
}

GamePlan plan_game(int index, uint64_t seed, int row)
{
    Draws draws = {seed};
    GamePlan plan = {};
    plan.index = index;
    plan.seed = seed;
    plan.row = row;
    plan.impairment = row >= 0 ? fixed_impairment(row) : drawn_impairment(&draws);
    plan.impairment.seed = next_draw(&draws);
    plan.right_seed = unsigned(next_draw(&draws));
    plan.left_seed = unsigned(next_draw(&draws));
    plan.host_phase = draw_between(&draws, 0, 1.0 / 60);
    plan.joiner_phase = draw_between(&draws, 0, 1.0 / 60);
    return plan;
}

std::string impairment_text(const NetImpairment &impairment)
{
    char text[256];
    int length = snprintf(text, sizeof text, "%.0f ms", impairment.round_trip_ms);
    if (impairment.jitter_ms > 0)
        length += snprintf(text + length, sizeof text - length, " ± %.0f ms", impairment.jitter_ms);
    length += snprintf(text + length, sizeof text - length, ", %.1f%% loss", 100 * impairment.loss);
    if (impairment.duplicate > 0)
        length += snprintf(text + length, sizeof text - length, ", %.1f%% dup.",
                           100 * impairment.duplicate);
    if (impairment.reorder > 0)
        length += snprintf(text + length, sizeof text - length, ", %.1f%% reord.",
                           100 * impairment.reorder);
    for (int i = 0; i < impairment.outage_count; i++)
        length += snprintf(text + length, sizeof text - length, ", outage %.1f s at %.1f s",
                           impairment.outage_length_s[i], impairment.outage_start_s[i]);
    return text;
}
