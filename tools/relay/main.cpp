// The relay as a program, for the tests and the benchmark: see README.md.

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "command_line.h"
#include "relay.h"

// How often the signals are looked at: they wait, blocked, between looks,
// so no handler and no flag shared with one is needed.
constexpr int64_t SIGNAL_LOOK_US = 20 * 1000;

// One of the signals that waits, taken, or 0 when none does: SIGTERM and
// SIGINT before SIGUSR1, so that nothing puts off an end.
static int taken_signal(const sigset_t &signals)
{
    sigset_t pending;
    sigpending(&pending);
    for (int signal : {SIGTERM, SIGINT, SIGUSR1}) {
        if (!sigismember(&signals, signal) || !sigismember(&pending, signal))
            continue;
        // It waits already, so this returns at once.
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        int taken = 0;
        sigwait(&only, &taken);
        return taken;
    }
    return 0;
}

// Services the relay until --seconds have passed or SIGTERM or SIGINT
// comes; SIGUSR1 starts an outage on the way.
static void run(Relay *relay, const RelayOptions &options, const sigset_t &signals)
{
    int64_t end_us = std::llround(options.seconds * 1e6);
    int64_t outage_us = std::llround(options.on_demand_outage_seconds * 1e6);
    for (int64_t left_us = end_us; left_us > 0; left_us = end_us - relay_time_us(*relay)) {
        service_relay(relay, std::min(left_us, SIGNAL_LOOK_US));
        for (int signal = taken_signal(signals); signal != 0; signal = taken_signal(signals)) {
            if (signal != SIGUSR1)
                return;
            start_relay_outage(relay, outage_us);
            fprintf(stderr, "relay: outage of %g s from %.3f s\n", options.on_demand_outage_seconds,
                    double(relay_time_us(*relay)) / 1e6);
        }
    }
}

int main(int argc, char **argv)
{
    RelayOptions options;
    switch (read_relay_options(argc, argv, &options)) {
    case OPTIONS_RUN:
        break;
    case OPTIONS_DONE:
        return 0;
    case OPTIONS_WRONG:
        return 2;
    }

    // Blocked before anything can send them, so that none is lost or ends
    // the program before the counters are out.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, NULL);

    Relay relay;
    std::string error;
    if (!open_relay(&relay, options.relay, &error)) {
        fprintf(stderr, "relay: %s\n", error.c_str());
        return 1;
    }
    // The first line, flushed at once: a test reads the port from it.
    printf("listening %s\n", address_text(relay.front_address).c_str());
    fflush(stdout);

    run(&relay, options, signals);

    print_relay_counters(stdout, relay);
    close_relay(&relay);
    return 0;
}
