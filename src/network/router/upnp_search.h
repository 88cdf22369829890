// The search for a UPnP router in a thread of its own. The library can
// take several seconds over it when a router answers the search but not
// its control port; neither the host's verdict nor its stop waits for
// that: a search still going at the stop ends by itself, and frees what
// it found.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "network/router/upnp_igd.h"

struct UpnpSearchState {
    std::mutex mutex;
    bool done;
    bool abandoned;
    UpnpRouter router;
};

struct UpnpSearch {
    std::shared_ptr<UpnpSearchState> state;
    std::thread thread;
};

void start_upnp_search(UpnpSearch *search, int wait_ms);
// Whether the search has ended; then *router holds what it found (and is
// the caller's to release).
bool upnp_search_done(UpnpSearch *search, UpnpRouter *router);
// Joins a search that has ended; leaves one still going to end by itself.
void end_upnp_search(UpnpSearch *search);
