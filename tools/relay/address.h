// The relay's addresses: numeric IPv4 or IPv6 with a port, and the only
// ones it will use, those of this machine (127.0.0.0/8, ::1) and the test
// range 192.0.2.0/24 that tests give to network namespaces of their own.
#pragma once

#include <string>

#include <sys/socket.h>

struct Address {
    sockaddr_storage storage;
    socklen_t length;   // 0 for no address
};

// "127.0.0.1:40123" or "[::1]:40123"; false, with the reason, for anything
// else (names are not looked up).
bool parse_address(const std::string &text, Address *address, std::string *error);

// The same form back, for messages and the port a test reads.
std::string address_text(const Address &address);

int address_port(const Address &address);

bool same_address(const Address &a, const Address &b);

// Whether the relay may bind or send to it: loopback or the test range.
bool allowed_address(const Address &address);
