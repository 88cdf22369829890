// The tests' own UDP ends: a client and a target on this machine, read
// without blocking so that every wait goes through wait_until.
#pragma once

#include <string>

#include "address.h"

struct UdpEnd {
    int fd;
    Address address;   // as bound, with the port taken
};

// Bound to "127.0.0.1:0" or "[::1]:0" and the like; fd -1 when it cannot be.
UdpEnd open_udp_end(const std::string &address);

void close_udp_end(UdpEnd *end);

// True when the whole datagram went.
bool send_datagram(const UdpEnd &end, const Address &to, const std::string &bytes);

// The next datagram waiting, if any, and who sent it.
bool receive_datagram(const UdpEnd &end, std::string *bytes, Address *from = nullptr);
