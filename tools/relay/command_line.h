// The relay program's command line.
#pragma once

#include "relay.h"

struct RelayOptions {
    RelaySettings relay;
    double seconds;                   // it always ends this long after its start
    double on_demand_outage_seconds;  // the length of the outage SIGUSR1 starts
};

enum OptionsRead {
    OPTIONS_RUN,    // run with these options
    OPTIONS_DONE,   // the help was printed: exit 0
    OPTIONS_WRONG,  // a wrong option was named on stderr: exit 2
};

OptionsRead read_relay_options(int argc, char **argv, RelayOptions *options);
