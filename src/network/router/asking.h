// The router thread's own state, and its exchanges with the router by each
// way; port_map.cpp decides what to ask and when.
#pragma once

#include <netinet/in.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "network/router/nat_pmp.h"
#include "network/router/pcp.h"
#include "network/router/port_map.h"
#include "network/router/upnp_igd.h"
#include "network/router/upnp_search.h"
#include "network/router/way.h"

struct Asking {
    int port;
    std::string local_address;   // empty until known
    bool have_gateway;
    in_addr gateway;
    int pcp_socket;              // connected to the gateway's port 5351; -1 none
    PcpMap pcp;                  // its nonce names our mapping
    NatPmp pmp;
    UpnpSearch search;           // for a UPnP router, alongside PCP and NAT-PMP
    bool searched;               // and ended: upnp holds what it found
    UpnpRouter upnp;
    std::vector<std::string> refusals;
    std::string outside;         // the outside address any way gave
};

enum { ASK_PCP = 1, ASK_NAT_PMP = 2 };

// Opens what PCP and NAT-PMP need and learns the local address from the
// way to the gateway; without a gateway neither can be asked.
void open_udp_ways(Asking *asking);
void close_udp_ways(Asking *asking);

// Asks by PCP and NAT-PMP at once (NAT-PMP a moment after PCP, unless PCP
// says no first), for the wished outside port and lifetime (0 deletes),
// for `seconds` at most or until `stop` says so. The way that mapped, or
// WAY_NONE; refusals and the outside address go into asking.
PortMapWay ask_udp(Asking *asking, unsigned ways, int wished_port, uint32_t lifetime,
                   double seconds, const std::function<bool()> &stop, WayResult *result);

// Seconds on a steady clock.
double router_seconds();
