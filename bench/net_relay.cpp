/*
 * Runs one relay on a thread of its own, between a start and a stop called from outside. Starting
 * converts the benchmark's impairment to the relay library's units, opens the relay and launches
 * the thread, which services it until the stop flag is set. Stopping joins that thread, copies the
 * counters into the run's tally and frees the relay, so the tally and processor time are to be
 * read only afterwards.
 */
#include "net_relay.h"

#include "relay.h"
#include "thread_clock.h"

// The longest the relay's thread waits in one call: how soon it sees that
// it is asked to stop.
constexpr int64_t SERVICE_US = 20000;

static Impairment relay_impairment(const NetImpairment &net)
{
    Impairment impairment = {};
    // Milliseconds become whole microseconds: 100 ms gives 100000. Outages below come in seconds,
    // so 1.5 s gives 1500000.
    impairment.round_trip_us = int64_t(net.round_trip_ms * 1000);
    impairment.jitter_us = int64_t(net.jitter_ms * 1000);
    impairment.loss = net.loss;
    impairment.duplicate = net.duplicate;
    impairment.reorder = net.reorder;
    impairment.reorder_hold_us = 30000;
    impairment.seed = net.seed;
    for (int i = 0; i < net.outage_count && i < NET_OUTAGES_MAX; i++)
        impairment.outages[impairment.outage_count++] =
            Outage{int64_t(net.outage_start_s[i] * 1e6), int64_t(net.outage_length_s[i] * 1e6)};
    return impairment;
}

static void serve_until_stopped(RelayRun *run)
{
    double cpu_at_start = thread_cpu_seconds();
    // Relaxed order is enough, as the flag hands over no other data; the join in stop_relay_run
    // makes this thread's writes visible.
    while (!run->stop.load(std::memory_order_relaxed))
        service_relay(run->relay, SERVICE_US);
    run->cpu_seconds = thread_cpu_seconds() - cpu_at_start;
}

bool start_relay_run(RelayRun *run, int target_port, const NetImpairment &impairment,
                     std::string *why)
{
    run->stop = false;
    run->cpu_seconds = 0;
    run->tally = RelayTally{};
    RelaySettings settings;
    if (!parse_address("127.0.0.1:0", &settings.listen, why) ||
        !parse_address("127.0.0.1:" + std::to_string(target_port), &settings.target, why))
        return false;
    settings.impairment = relay_impairment(impairment);
    run->relay = new Relay;
    if (!open_relay(run->relay, settings, why)) {
        delete run->relay;
        // Null tells stop_relay_run that there is nothing to stop.
        run->relay = nullptr;
        return false;
    }
    // Port 0 was asked for above, so the real port is known only once the relay is open.
    run->front_port = address_port(run->relay->front_address);
    run->thread = std::thread(serve_until_stopped, run);
    return true;
}

static void copy_counters(const Counters &counters, int way, RelayTally *tally)
{
    tally->packets_in[way] = counters.packets_in;
    tally->forwarded[way] = counters.packets_forwarded;
    tally->lost[way] = counters.dropped_by_loss;
    tally->in_outage[way] = counters.dropped_by_outage;
    tally->duplicated[way] = counters.duplicated;
    tally->reordered[way] = counters.reordered;
    tally->overflow[way] = counters.dropped_by_overflow;
    tally->send_failures[way] = counters.send_failures;
}

void stop_relay_run(RelayRun *run)
{
    if (!run->relay)
        return;
    // The flag, the join, then the counters: until it has ended, the thread may still be servicing
    // the relay that is read and deleted below.
    run->stop = true;
    if (run->thread.joinable())
        run->thread.join();
    // The joiner is the relay's client: upstream is joiner to host.
    copy_counters(run->relay->counters[UPSTREAM], 0, &run->tally);
    copy_counters(run->relay->counters[DOWNSTREAM], 1, &run->tally);
    close_relay(run->relay);
    delete run->relay;
    run->relay = nullptr;
}
