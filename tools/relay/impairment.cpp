#include "impairment.h"

#include <algorithm>
#include <cmath>

Link make_link(const Impairment &impairment)
{
    Link link{};
    link.impairment = impairment;
    // Each direction draws from its own stream, so that the traffic one way
    // never shifts the decisions the other way.
    Random seeder = seeded_random(impairment.seed);
    for (Lane &lane : link.lanes)
        lane.random = seeded_random(next_random(&seeder));
    return link;
}

static bool within(const Outage &outage, int64_t at_us)
{
    return at_us >= outage.start_us && at_us - outage.start_us < outage.length_us;
}

bool in_outage(const Link &link, int64_t at_us)
{
    const Impairment &impairment = link.impairment;
    for (int i = 0; i < impairment.outage_count; i++)
        if (within(impairment.outages[i], at_us))
            return true;
    return within(link.on_demand, at_us);
}

void start_outage(Link *link, int64_t now_us, int64_t length_us)
{
    int64_t end_us = now_us + length_us;
    if (within(link->on_demand, now_us))
        end_us = std::max(end_us, link->on_demand.start_us + link->on_demand.length_us);
    link->on_demand = Outage{now_us, end_us - now_us};
}

// The base delay with a jitter from a draw in [0, 1), never below zero.
static int64_t jittered_delay(const Impairment &impairment, double draw)
{
    int64_t base_us = impairment.round_trip_us / 2;
    int64_t jitter_us = std::llround((2 * draw - 1) * double(impairment.jitter_us));
    return std::max<int64_t>(0, base_us + jitter_us);
}

Fate decide_fate(Link *link, Direction direction, int64_t arrival_us)
{
    const Impairment &impairment = link->impairment;
    Lane *lane = &link->lanes[direction];
    double loss_draw = random_fraction(&lane->random);
    double duplicate_draw = random_fraction(&lane->random);
    double reorder_draw = random_fraction(&lane->random);
    double jitter_draws[2] = {random_fraction(&lane->random), random_fraction(&lane->random)};

    Fate fate{};
    if (in_outage(*link, arrival_us)) {
        fate.in_outage = true;
        return fate;
    }
    if (loss_draw < impairment.loss) {
        fate.lost = true;
        return fate;
    }
    fate.duplicated = duplicate_draw < impairment.duplicate;
    fate.reordered = reorder_draw < impairment.reorder;
    fate.copies = fate.duplicated ? 2 : 1;
    for (int copy = 0; copy < fate.copies; copy++) {
        int64_t due_us = arrival_us + jittered_delay(impairment, jitter_draws[copy]);
        if (fate.reordered) {
            // Past the latest time any packet after it can be due, by the
            // hold: the jitter is added twice since this copy may have drawn
            // the shortest delay and the later packet the longest.
            due_us += impairment.reorder_hold_us + 2 * impairment.jitter_us;
        } else {
            due_us = std::max(due_us, lane->last_due_us);
            lane->last_due_us = due_us;
        }
        fate.due_us[copy] = due_us;
    }
    return fate;
}
