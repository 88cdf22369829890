// Addresses of the game over the network: this machine's own, for the
// host's notice, and those written on the command line.
#pragma once

#include <enet/enet.h>

#include <string>
#include <vector>

// The addresses of this machine on its networks, for the host's notice.
std::vector<std::string> local_addresses();

// "a.b.c.d:port" for a library address.
std::string address_text(const ENetAddress *address);

// Reads "HOST", "HOST:PORT" or ":PORT"; false when it is neither.
bool read_address(const char *text, int default_port, ENetAddress *address);
