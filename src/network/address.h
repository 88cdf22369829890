// Addresses of the game over the network: this machine's own, for the
// host's notice, and those written on the command line. The game speaks
// IPv4 only (its messages and the library's addresses are IPv4's).
#pragma once

#include <enet/enet.h>

#include <string>
#include <vector>

// One IPv4 address of this machine's, on an interface.
struct InterfaceAddress {
    std::string interface;
    std::string address;  // a.b.c.d
    bool running;         // up, and with a carrier (IFF_UP and IFF_RUNNING)
    bool loopback;
};

// The interface of the default route in the text of /proc/net/route (of
// several, the one of the lowest metric); empty when it names none.
std::string default_route_interface(const std::string &routes);

// The addresses another machine can reach this one at, of all of them in
// the interfaces' order: those of running interfaces but the loopback,
// the default route's first, then in that order.
std::vector<std::string> usable_addresses(const std::vector<InterfaceAddress> &all,
                                          const std::string &default_interface);

// This machine's usable addresses now, for the host's notice; 127.0.0.1
// alone when it has none, for a game on this machine.
std::vector<std::string> local_addresses();

// At most this many addresses stand on the host's board; a line says how
// many more there are.
constexpr int NOTICE_ADDRESSES = 3;

// What the host's board says while it waits for the other player, in
// Polish: the commands that join it at the addresses (best first), as
// many as fit.
std::vector<std::string> hosting_notice(const std::vector<std::string> &addresses, int port);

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
