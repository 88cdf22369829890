/*
 * Prints one direction's counters by walking a table that pairs each printed name with a member of
 * Counters; the table's order is the order of the lines, and a member without an entry is not
 * printed.
 */
#include "counters.h"

#include <cinttypes>

struct NamedCounter {
    const char *name;
    // Picks a member without naming an object; print_counters applies it to the counters it is
    // given.
    uint64_t Counters::*member;
};

static const NamedCounter NAMED_COUNTERS[] = {
    {"packets_in", &Counters::packets_in},
    {"bytes_in", &Counters::bytes_in},
    {"packets_forwarded", &Counters::packets_forwarded},
    {"bytes_forwarded", &Counters::bytes_forwarded},
    {"dropped_by_loss", &Counters::dropped_by_loss},
    {"dropped_by_outage", &Counters::dropped_by_outage},
    {"duplicated", &Counters::duplicated},
    {"reordered", &Counters::reordered},
    {"dropped_by_overflow", &Counters::dropped_by_overflow},
    {"send_failures", &Counters::send_failures},
};

void print_counters(FILE *out, const char *prefix, const Counters &counters)
{
    for (const NamedCounter &counter : NAMED_COUNTERS)
        fprintf(out, "%s_%s %" PRIu64 "\n", prefix, counter.name, counters.*counter.member);
}
