// Addresses of the game over the network: this machine's own, for the
// host's notice, and those written on the command line. The game speaks
// IPv4 only (its messages and the library's addresses are IPv4's).
#pragma once

#include <enet/enet.h>

#include <string>
#include <vector>

// The addresses of this machine on its networks, for the host's notice.
std::vector<std::string> local_addresses();

// "a.b.c.d:port" for a library address.
std::string address_text(const ENetAddress *address);

// A port written out: digits alone, a number from 1 to 65535; -1 for
// anything else (a sign, spaces, nothing).
int port_number(const char *text);

// How an address written "HOST" or "HOST:PORT" reads.
enum AddressWritten {
    ADDRESS_READ,
    ADDRESS_IPV6,       // an IPv6 address, bracketed or not
    ADDRESS_NO_HOST,    // nothing before the colon
    ADDRESS_NO_PORT,    // nothing after it
};

// Splits the written address into the host and the port's text (empty
// when none is written); the port's number is port_number's to judge.
AddressWritten split_address(const char *text, std::string *host, std::string *port);

// The IPv4 address of the host named (a name or a.b.c.d) at the port;
// false, with why (that the name was not found), when it has none.
bool find_host(const std::string &name, int port, ENetAddress *address, std::string *why);
