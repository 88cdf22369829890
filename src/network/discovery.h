// Finding a game on the local network: a machine that joins without an
// address asks every network it is on, by broadcast, and each host answers
// through its door (door.cpp) with its port.
#pragma once

#include <string>
#include <vector>

struct FoundHost {
    std::string address;  // a.b.c.d; 127.0.0.1 for a game on this machine
    int port;
    bool open;            // still waiting for its player
};

// Where a machine looks: every network of this machine, by broadcast, and
// this machine itself; or this machine alone.
enum Looking { ON_EVERY_NETWORK, ON_THIS_MACHINE };

// Asks for games on the port and gathers the answers for the given
// seconds. False, with why, when no question could be sent.
bool find_hosts(int port, double seconds, Looking where, std::vector<FoundHost> *found,
                std::string *why);
