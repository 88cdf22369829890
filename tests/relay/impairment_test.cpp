// The impairment model alone, on made-up arrival times: no sockets, no
// clock. Every draw comes from a fixed seed, so each result here is the same
// on every run; the margins on the rates are there only so that a change of
// seed or generator would not fail a correct model.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "impairment.h"

namespace {

constexpr int64_t MS = 1000;
constexpr int64_t SECOND = 1000 * MS;

struct Arrival {
    Direction direction;
    int64_t at_us;
    Fate fate;
};

Impairment everything_on(uint64_t seed)
{
    Impairment impairment{};
    impairment.round_trip_us = 60 * MS;
    impairment.jitter_us = 8 * MS;
    impairment.loss = 0.2;
    impairment.duplicate = 0.2;
    impairment.reorder = 0.2;
    impairment.reorder_hold_us = 30 * MS;
    impairment.seed = seed;
    impairment.outages[0] = Outage{2 * SECOND, SECOND / 2};
    impairment.outage_count = 1;
    return impairment;
}

// count packets one way, spacing_us apart from the time 0.
std::vector<Fate> fates_one_way(Link *link, Direction direction, int count, int64_t spacing_us)
{
    std::vector<Fate> fates;
    for (int i = 0; i < count; i++)
        fates.push_back(decide_fate(link, direction, i * spacing_us));
    return fates;
}

void expect_same_fate(const Fate &a, const Fate &b, int packet)
{
    EXPECT_EQ(a.in_outage, b.in_outage) << "packet " << packet;
    EXPECT_EQ(a.lost, b.lost) << "packet " << packet;
    EXPECT_EQ(a.duplicated, b.duplicated) << "packet " << packet;
    EXPECT_EQ(a.reordered, b.reordered) << "packet " << packet;
    ASSERT_EQ(a.copies, b.copies) << "packet " << packet;
    for (int copy = 0; copy < a.copies; copy++)
        EXPECT_EQ(a.due_us[copy], b.due_us[copy]) << "packet " << packet << " copy " << copy;
}

TEST(Impairment, TheSameSeedAndArrivalsDecideTheSameAndAnotherSeedDoesNot)
{
    // Both directions interleaved unevenly, through the outage at 2 s.
    std::vector<Arrival> arrivals;
    for (int i = 0; i < 4000; i++)
        arrivals.push_back(Arrival{i % 3 == 0 ? DOWNSTREAM : UPSTREAM, i * 997 + (i % 7) * 131, {}});

    Link first = make_link(everything_on(42));
    Link second = make_link(everything_on(42));
    Link other = make_link(everything_on(43));
    int differences = 0;
    for (size_t i = 0; i < arrivals.size(); i++) {
        const Arrival &arrival = arrivals[i];
        Fate a = decide_fate(&first, arrival.direction, arrival.at_us);
        Fate b = decide_fate(&second, arrival.direction, arrival.at_us);
        Fate c = decide_fate(&other, arrival.direction, arrival.at_us);
        expect_same_fate(a, b, int(i));
        differences += a.lost != c.lost || a.duplicated != c.duplicated ||
                       a.reordered != c.reordered || a.due_us[0] != c.due_us[0];
    }
    EXPECT_GT(differences, 1000);
}

TEST(Impairment, EachDirectionDecidesAloneWhateverTheOtherCarries)
{
    // The same downstream packets, once alone and once among a varying
    // number of upstream ones.
    Link alone = make_link(everything_on(7));
    Link among = make_link(everything_on(7));
    for (int i = 0; i < 3000; i++) {
        int64_t at_us = i * 2 * MS;
        for (int j = 0; j < i % 4; j++)
            decide_fate(&among, UPSTREAM, at_us + j);
        expect_same_fate(decide_fate(&alone, DOWNSTREAM, at_us),
                         decide_fate(&among, DOWNSTREAM, at_us), i);
    }

    // And each from a stream of its own: the same arrivals both ways are
    // not lost, doubled or held together.
    Link both = make_link(everything_on(7));
    int differences = 0;
    for (int i = 0; i < 3000; i++) {
        Fate up = decide_fate(&both, UPSTREAM, i * 2 * MS);
        Fate down = decide_fate(&both, DOWNSTREAM, i * 2 * MS);
        differences += up.lost != down.lost || up.duplicated != down.duplicated ||
                       up.reordered != down.reordered;
    }
    EXPECT_GT(differences, 1000);
}

TEST(Impairment, AnOutageChangesNoDecisionOnAPacketOutsideIt)
{
    // Whenever a signal happens to start it, the packets before and after
    // it are lost, doubled or held as they would have been without it. Just
    // after it they may come sooner, with fewer packets ahead of them to
    // keep in order; past twice the jitter they come at the same times.
    const Impairment impairment = everything_on(21);
    Link without = make_link(impairment);
    Link with = make_link(impairment);
    const Outage OUTAGE = {1 * SECOND, SECOND / 5};
    start_outage(&with, OUTAGE.start_us, OUTAGE.length_us);
    int dropped = 0;
    for (int i = 0; i < 2000; i++) {
        int64_t at_us = i * MS;
        for (Direction direction : {UPSTREAM, DOWNSTREAM}) {
            Fate plain = decide_fate(&without, direction, at_us);
            Fate cut = decide_fate(&with, direction, at_us);
            if (in_outage(with, at_us) && !in_outage(without, at_us)) {
                EXPECT_TRUE(cut.in_outage);
                dropped++;
                continue;
            }
            EXPECT_EQ(cut.lost, plain.lost) << "packet " << i;
            EXPECT_EQ(cut.duplicated, plain.duplicated) << "packet " << i;
            EXPECT_EQ(cut.reordered, plain.reordered) << "packet " << i;
            for (int copy = 0; copy < cut.copies; copy++) {
                EXPECT_LE(cut.due_us[copy], plain.due_us[copy]) << "packet " << i;
                if (at_us >= OUTAGE.start_us + OUTAGE.length_us + 2 * impairment.jitter_us) {
                    EXPECT_EQ(cut.due_us[copy], plain.due_us[copy]) << "packet " << i;
                }
            }
        }
    }
    EXPECT_EQ(dropped, 2 * 200);
}

struct Rates {
    const char *name;
    double loss;
    double duplicate;
    double reorder;
    uint64_t seed;
};

class ImpairmentRates : public testing::TestWithParam<Rates> {};

TEST_P(ImpairmentRates, ComeNearTheirFractions)
{
    const Rates &rates = GetParam();
    Impairment impairment{};
    impairment.round_trip_us = 40 * MS;
    impairment.loss = rates.loss;
    impairment.duplicate = rates.duplicate;
    impairment.reorder = rates.reorder;
    impairment.reorder_hold_us = 30 * MS;
    impairment.seed = rates.seed;
    Link link = make_link(impairment);

    const int PACKETS = 20000;
    int lost = 0;
    int delivered = 0;
    int duplicated = 0;
    int reordered = 0;
    for (const Fate &fate : fates_one_way(&link, UPSTREAM, PACKETS, 5 * MS)) {
        lost += fate.lost;
        delivered += fate.copies > 0;
        duplicated += fate.duplicated;
        reordered += fate.reordered;
        EXPECT_EQ(fate.copies, fate.lost ? 0 : fate.duplicated ? 2 : 1);
    }
    // Duplication and reordering are drawn for the packets that are not
    // lost. Four standard deviations of 20000 draws at 1/2 are 0.014.
    const double MARGIN = 0.02;
    EXPECT_NEAR(double(lost) / PACKETS, rates.loss, MARGIN);
    if (delivered > 0) {
        EXPECT_NEAR(double(duplicated) / delivered, rates.duplicate, MARGIN);
        EXPECT_NEAR(double(reordered) / delivered, rates.reorder, MARGIN);
    }
    // None at all where none is asked, all where all are.
    if (rates.loss == 0 || rates.loss == 1) {
        EXPECT_EQ(lost, int(rates.loss) * PACKETS);
    }
    if (rates.duplicate == 0 || rates.duplicate == 1) {
        EXPECT_EQ(duplicated, int(rates.duplicate) * delivered);
    }
    if (rates.reorder == 0 || rates.reorder == 1) {
        EXPECT_EQ(reordered, int(rates.reorder) * delivered);
    }
}

INSTANTIATE_TEST_SUITE_P(Fractions, ImpairmentRates,
                         testing::Values(Rates{"LossOnly", 0.1, 0, 0, 1},
                                         Rates{"DuplicationOnly", 0, 0.25, 0, 2},
                                         Rates{"ReorderingOnly", 0, 0, 0.05, 3},
                                         Rates{"AllAtHalf", 0.5, 0.5, 0.5, 4},
                                         Rates{"AllRare", 0.02, 0.01, 0.03, 5},
                                         Rates{"AllLost", 1, 0, 0, 6},
                                         Rates{"AllDuplicatedAndReordered", 0, 1, 1, 7},
                                         Rates{"AllMixed", 0.3, 0.1, 0.2, 8}),
                         CaseName());

struct Delay {
    const char *name;
    int64_t round_trip_us;
    int64_t jitter_us;
};

class ImpairmentDelays : public testing::TestWithParam<Delay> {};

TEST_P(ImpairmentDelays, StayWithinTheBaseAndItsJitterAndNeverBelowZero)
{
    const Delay &delay = GetParam();
    Impairment impairment{};
    impairment.round_trip_us = delay.round_trip_us;
    impairment.jitter_us = delay.jitter_us;
    impairment.duplicate = 0.5;   // the second copies draw their own delay
    impairment.seed = 11;
    Link link = make_link(impairment);

    int64_t base_us = delay.round_trip_us / 2;
    int64_t low_us = std::max<int64_t>(0, base_us - delay.jitter_us);
    int64_t high_us = base_us + delay.jitter_us;
    int64_t shortest_us = INT64_MAX;
    int64_t longest_us = 0;
    // A second apart, more than any jitter here, so that no copy waits for
    // the one before it.
    std::vector<Fate> fates = fates_one_way(&link, DOWNSTREAM, 2000, SECOND);
    for (size_t i = 0; i < fates.size(); i++) {
        for (int copy = 0; copy < fates[i].copies; copy++) {
            int64_t delay_us = fates[i].due_us[copy] - int64_t(i) * SECOND;
            EXPECT_GE(delay_us, low_us) << "packet " << i;
            EXPECT_LE(delay_us, high_us) << "packet " << i;
            shortest_us = std::min(shortest_us, delay_us);
            longest_us = std::max(longest_us, delay_us);
        }
    }
    // The jitter is there: the delays reach into both ends of the range.
    int64_t quarter_us = (high_us - low_us) / 4;
    EXPECT_LE(shortest_us, low_us + quarter_us);
    EXPECT_GE(longest_us, high_us - quarter_us);
}

INSTANTIATE_TEST_SUITE_P(RoundTripsAndJitters, ImpairmentDelays,
                         testing::Values(Delay{"Jittered", 100 * MS, 10 * MS},
                                         Delay{"Steady", 100 * MS, 0},
                                         Delay{"JitterPastTheBase", 10 * MS, 30 * MS},
                                         Delay{"JitterAlone", 0, 5 * MS},
                                         Delay{"JitterAsLargeAsTheRoundTrip", 1 * MS, 1 * MS}),
                         CaseName());

TEST(Impairment, JitterAloneNeverReorders)
{
    // Packets a millisecond apart with a jitter of twenty: their drawn
    // delays cross all the time, their deliveries never do.
    Impairment impairment{};
    impairment.round_trip_us = 80 * MS;
    impairment.jitter_us = 20 * MS;
    impairment.duplicate = 0.3;
    impairment.seed = 5;
    Link link = make_link(impairment);
    int64_t last_due_us = 0;
    std::vector<Fate> fates = fates_one_way(&link, UPSTREAM, 5000, MS);
    for (size_t i = 0; i < fates.size(); i++) {
        for (int copy = 0; copy < fates[i].copies; copy++) {
            EXPECT_GE(fates[i].due_us[copy], last_due_us) << "packet " << i;
            EXPECT_LE(fates[i].due_us[copy] - int64_t(i) * MS, 60 * MS) << "packet " << i;
            last_due_us = fates[i].due_us[copy];
        }
    }
}

struct Reordering {
    const char *name;
    int64_t jitter_us;
    int64_t hold_us;
    int64_t spacing_us;
};

class ImpairmentReordering : public testing::TestWithParam<Reordering> {};

TEST_P(ImpairmentReordering, LetsEveryLaterPacketWithinTheHoldOvertake)
{
    const Reordering &reordering = GetParam();
    Impairment impairment{};
    impairment.round_trip_us = 50 * MS;
    impairment.jitter_us = reordering.jitter_us;
    impairment.reorder = 0.25;
    impairment.reorder_hold_us = reordering.hold_us;
    impairment.duplicate = 0.1;
    impairment.seed = 9;
    Link link = make_link(impairment);

    const int PACKETS = 3000;
    std::vector<Fate> fates = fates_one_way(&link, DOWNSTREAM, PACKETS, reordering.spacing_us);
    int overtakings = 0;
    for (int i = 0; i < PACKETS; i++) {
        if (!fates[i].reordered)
            continue;
        int64_t held_us = std::min(fates[i].due_us[0], fates[i].copies == 2 ? fates[i].due_us[1]
                                                                             : INT64_MAX);
        for (int j = i + 1; j < PACKETS && (j - i) * reordering.spacing_us < reordering.hold_us;
             j++) {
            if (fates[j].reordered)
                continue;
            for (int copy = 0; copy < fates[j].copies; copy++)
                EXPECT_LT(fates[j].due_us[copy], held_us) << "packet " << j << " after " << i;
            overtakings++;
        }
    }
    // Some were held and overtaken: about a quarter of the packets, each by
    // the packets that come within the hold.
    EXPECT_GT(overtakings, PACKETS / 8);
}

INSTANTIATE_TEST_SUITE_P(HoldsAndJitters, ImpairmentReordering,
                         testing::Values(Reordering{"Steady", 0, 30 * MS, 10 * MS},
                                         Reordering{"JitterHalfTheHold", 15 * MS, 30 * MS, 10 * MS},
                                         Reordering{"LongHoldAtAFrameAPacket", 5 * MS, 100 * MS, 16 * MS},
                                         Reordering{"ShortHold", 0, 2 * MS, 1 * MS}),
                         CaseName());

TEST(Impairment, OutagesDropEverythingInTheirWindowsBothWaysAndNothingElse)
{
    Impairment impairment{};
    impairment.round_trip_us = 20 * MS;
    impairment.seed = 3;
    impairment.outages[0] = Outage{1 * SECOND, SECOND / 2};
    impairment.outages[1] = Outage{2 * SECOND, SECOND / 4};
    impairment.outage_count = 2;
    Link link = make_link(impairment);

    // On demand: 3.0 s for 0.4 s; a shorter one started inside it does not
    // shorten it, a longer one stretches it to 3.8 s.
    struct Demand {
        int64_t at_us;
        int64_t length_us;
    };
    const Demand DEMANDS[] = {{3000 * MS, 400 * MS}, {3100 * MS, 100 * MS}, {3300 * MS, 500 * MS}};
    auto expected_outage = [](int64_t at_us) {
        return (at_us >= 1000 * MS && at_us < 1500 * MS) ||
               (at_us >= 2000 * MS && at_us < 2250 * MS) ||
               (at_us >= 3000 * MS && at_us < 3800 * MS);
    };

    int dropped = 0;
    for (int64_t at_us = 0; at_us < 5 * SECOND; at_us += 250) {
        for (const Demand &demand : DEMANDS)
            if (demand.at_us == at_us)
                start_outage(&link, demand.at_us, demand.length_us);
        for (Direction direction : {UPSTREAM, DOWNSTREAM}) {
            Fate fate = decide_fate(&link, direction, at_us);
            ASSERT_EQ(fate.in_outage, expected_outage(at_us)) << "at " << at_us << " us";
            ASSERT_EQ(fate.copies, fate.in_outage ? 0 : 1) << "at " << at_us << " us";
            ASSERT_EQ(in_outage(link, at_us), fate.in_outage) << "at " << at_us << " us";
            dropped += fate.in_outage;
        }
    }
    // 1.55 s of windows, a packet each way every 250 us.
    EXPECT_EQ(dropped, 2 * 1550 * 4);
}

class ImpairmentNone : public testing::TestWithParam<int64_t> {};

TEST_P(ImpairmentNone, ForwardsEverythingOnceInOrderAfterHalfTheRoundTrip)
{
    Impairment impairment{};
    impairment.round_trip_us = GetParam();
    impairment.reorder_hold_us = 30 * MS;   // a hold with no reordering holds nothing
    impairment.seed = 17;
    Link link = make_link(impairment);
    for (int i = 0; i < 2000; i++) {
        int64_t at_us = i * 333;
        for (Direction direction : {UPSTREAM, DOWNSTREAM}) {
            Fate fate = decide_fate(&link, direction, at_us);
            ASSERT_EQ(fate.copies, 1) << "packet " << i;
            ASSERT_FALSE(fate.in_outage || fate.lost || fate.duplicated || fate.reordered);
            ASSERT_EQ(fate.due_us[0], at_us + GetParam() / 2) << "packet " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RoundTrips, ImpairmentNone,
                         testing::Values(0, 1 * MS, 80 * MS, 333, 2 * SECOND),
                         [](const testing::TestParamInfo<int64_t> &info) {
                             return std::to_string(info.param) + "us";
                         });

} // namespace
