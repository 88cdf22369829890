#include "network/discovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "network/link.h"
#include "network/protocol.h"

// The question goes out again halfway, in case the first was lost.
constexpr int ASKS = 2;

// Where to ask: this machine, and the broadcast address of every network
// it is on.
static std::vector<sockaddr_in> places_to_ask(int port, Looking where)
{
    std::vector<sockaddr_in> places;
    sockaddr_in here = {};
    here.sin_family = AF_INET;
    here.sin_port = htons((uint16_t)port);
    here.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    places.push_back(here);
    ifaddrs *all = NULL;
    if (where == ON_THIS_MACHINE || getifaddrs(&all) != 0)
        return places;
    for (ifaddrs *one = all; one; one = one->ifa_next) {
        if (!one->ifa_broadaddr || !one->ifa_addr || one->ifa_addr->sa_family != AF_INET ||
            !(one->ifa_flags & IFF_BROADCAST) || !(one->ifa_flags & IFF_UP))
            continue;
        sockaddr_in place = *(const sockaddr_in *)one->ifa_broadaddr;
        place.sin_port = htons((uint16_t)port);
        places.push_back(place);
    }
    freeifaddrs(all);
    return places;
}

static void ask(int sock, const std::vector<sockaddr_in> &places)
{
    uint8_t data[MESSAGE_MAX];
    size_t size = write_looking(data);
    for (const sockaddr_in &place : places)
        sendto(sock, data, size, 0, (const sockaddr *)&place, sizeof place);
}

// This machine's own IPv4 addresses, on every interface, up or not.
static std::vector<in_addr_t> own_addresses()
{
    std::vector<in_addr_t> own;
    ifaddrs *all = NULL;
    if (getifaddrs(&all) != 0)
        return own;
    for (ifaddrs *one = all; one; one = one->ifa_next)
        if (one->ifa_addr && one->ifa_addr->sa_family == AF_INET)
            own.push_back(((const sockaddr_in *)one->ifa_addr)->sin_addr.s_addr);
    freeifaddrs(all);
    return own;
}

// A game hosted on this machine answers the question sent to 127.0.0.1 and
// each one broadcast on its networks, from each of its addresses there: it
// is one game all the same. An answer from one of this machine's own
// addresses (or from 127.0.0.0/8) is this machine's, and one port of one
// machine is held by one game, so such answers are kept once, as
// 127.0.0.1's. Telling machines apart by what each says of itself would
// need a new message, which the games of this version could not read; a
// host elsewhere that shares two networks with this machine is still
// listed at each address.
static void note_answer(const uint8_t *data, size_t size, sockaddr_in from,
                        const std::vector<in_addr_t> &own, std::vector<FoundHost> *found)
{
    Message message;
    if (read_message(data, size, 0, &message) != READ_OK || message.kind != MESSAGE_HOSTING)
        return;
    bool here = (ntohl(from.sin_addr.s_addr) >> 24) == IN_LOOPBACKNET;
    for (in_addr_t address : own)
        here |= from.sin_addr.s_addr == address;
    if (here)
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char text[INET_ADDRSTRLEN];
    if (!inet_ntop(AF_INET, &from.sin_addr, text, sizeof text))
        return;
    for (FoundHost &host : *found)
        if (host.address == text && host.port == message.hosting.port) {
            host.open = message.hosting.open;  // as it said last
            return;
        }
    found->push_back(FoundHost{text, message.hosting.port, message.hosting.open});
}

bool find_hosts(int port, double seconds, Looking where, std::vector<FoundHost> *found,
                std::string *why)
{
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    int yes = 1;
    if (sock < 0 || setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) {
        *why = std::string("cannot make a socket to look for games: ") + strerror(errno);
        if (sock >= 0)
            close(sock);
        return false;
    }
    std::vector<sockaddr_in> places = places_to_ask(port, where);
    std::vector<in_addr_t> own = own_addresses();
    double start = link_seconds(), end = start + seconds;
    int asked = 0;
    for (double now = start; now < end; now = link_seconds()) {
        if (asked < ASKS && now >= start + asked * seconds / ASKS) {
            ask(sock, places);
            asked++;
        }
        // Waits of 20 ms, the last cut short at the end.
        double left = end - link_seconds();
        int wait_ms = left >= 0.020 ? 20 : left > 0 ? (int)(left * 1000) : 0;
        pollfd wait = {sock, POLLIN, 0};
        if (poll(&wait, 1, wait_ms) <= 0)
            continue;
        uint8_t data[MESSAGE_MAX + 1];
        sockaddr_in from = {};
        socklen_t from_size = sizeof from;
        ssize_t got = recvfrom(sock, data, sizeof data, 0, (sockaddr *)&from, &from_size);
        if (got > 0)
            note_answer(data, (size_t)got, from, own, found);
    }
    close(sock);
    return true;
}
