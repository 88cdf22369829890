// What one way of asking the router (PCP, NAT-PMP, UPnP-IGD) came back
// with, in the words the notice needs.
#pragma once

#include <string>

enum WayAnswer {
    WAY_SILENT,     // nothing answered in time
    WAY_MAPPED,     // the router forwards the port
    WAY_REFUSED,    // the router answered no; refusal says what it said
};

struct WayResult {
    WayAnswer answer;
    std::string outside;   // the router's outside address, "a.b.c.d"; may be known
                           // with a refusal too
    int outside_port;      // the port the internet joins by
    long lifetime;         // seconds the router keeps the mapping
    std::string refusal;   // the router's own answer, for a person to read
};

// Whether an IPv4 address in "a.b.c.d" is one the internet cannot reach:
// private (10/8, 172.16/12, 192.168/16), the provider's shared one
// (100.64/10), loopback or link-local. Such an outside address means the
// router sits behind another one.
// So is NO_OUTSIDE_ADDRESS, which routers give for an outside address
// they have not got or will not tell, being private.
bool behind_another_router(const std::string &outside);
constexpr const char *NO_OUTSIDE_ADDRESS = "0.0.0.0";
