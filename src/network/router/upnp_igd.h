// UPnP-IGD through miniupnpc: the router found by SSDP on the home
// network, then asked over its control URL for the outside address and
// the mapping. Each call blocks, bounded by the library's own timeouts.
#pragma once

#include <miniupnpc/miniupnpc.h>

#include <string>

#include "network/router/way.h"

struct UpnpRouter {
    bool found;              // an internet gateway device answered
    bool connected;          // and says its outside link is up
    UPNPUrls urls;
    IGDdatas data;
    char local_address[64];  // this machine's address towards it
};

// Looks for the router for `wait_ms` at most; with none, found is false.
void find_upnp_router(UpnpRouter *router, int wait_ms);
void release_upnp_router(UpnpRouter *router);

// Maps the UDP port to local_address for `lease` seconds: the same port
// outside, else, when another machine holds it, any port the router gives.
WayResult upnp_map(const UpnpRouter *router, const std::string &local_address, int port,
                   int outside_port, long lease);
void upnp_unmap(const UpnpRouter *router, int outside_port);
