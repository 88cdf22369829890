/*
 * Asks the gateway to map a UDP port to this machine, by PCP and NAT-PMP side by side, and reports
 * the first that succeeds. open_udp_ways must run first: it finds the gateway and prepares both
 * sockets, which ask_udp then uses for its timed requests and close_udp_ways releases. The Asking
 * carries the sockets, the PCP request and the gathered refusals from one call to the next.
 */
#include "network/router/asking.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

// PCP's resends (RFC 6887 starts at a quarter of a second and doubles);
// NAT-PMP goes a quarter of a second after PCP's first, so a router that
// speaks both answers PCP and maps once.
constexpr double PCP_SENDS[] = {0.0, 0.25, 0.75};
constexpr double NAT_PMP_AFTER = 0.25;
// The longest the loop sleeps between looks at `stop`.
constexpr int LOOK_MS = 50;

double router_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void open_udp_ways(Asking *asking)
{
    // Set before the early return, so that close_udp_ways does not close a descriptor that was
    // never opened.
    asking->pcp_socket = -1;
    in_addr_t gateway = 0;
    if (!nat_pmp_open(&asking->pmp, &gateway))
        return;
    asking->have_gateway = true;
    asking->gateway.s_addr = gateway;
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(PCP_SERVER_PORT);
    to.sin_addr = asking->gateway;
    // Connecting a UDP socket sends nothing; it makes the kernel pass on only the gateway's
    // datagrams, report a refused port as an error, and choose the local address that getsockname
    // reads.
    if (s >= 0 && connect(s, (const sockaddr *)&to, sizeof to) == 0) {
        asking->pcp_socket = s;
        sockaddr_in self = {};
        socklen_t size = sizeof self;
        char text[INET_ADDRSTRLEN];
        // An address already set is kept; otherwise the one on the route to the gateway is taken.
        if (asking->local_address.empty() && getsockname(s, (sockaddr *)&self, &size) == 0 &&
            inet_ntop(AF_INET, &self.sin_addr, text, sizeof text))
            asking->local_address = text;
    } else if (s >= 0) {
        close(s);
    }
    // PCP carries the client's own address in the request, and a server compares it with the
    // sender's to notice a NAT in between.
    inet_pton(AF_INET, asking->local_address.c_str(), &asking->pcp.client);
    std::random_device random;
    // Drawn once per opening and reused by each ask_udp call, because PCP renews a mapping only
    // for the nonce that made it.
    for (uint8_t &byte : asking->pcp.nonce)
        byte = (uint8_t)random();
    asking->pcp.internal_port = (uint16_t)asking->port;
}

void close_udp_ways(Asking *asking)
{
    if (asking->pcp_socket >= 0)
        close(asking->pcp_socket);
    asking->pcp_socket = -1;
    nat_pmp_close(&asking->pmp);
}

static std::string dotted(in_addr address)
{
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// A datagram at the PCP socket: true when PCP is done with, mapped or not.
static bool read_pcp(Asking *asking, WayResult *result, bool *mapped)
{
    uint8_t data[1100];
    ssize_t size = recv(asking->pcp_socket, data, sizeof data, 0);
    // An empty socket keeps PCP waiting; other errors end it.
    if (size < 0)
        return errno != EAGAIN && errno != EWOULDBLOCK;  // refused: nobody serves PCP
    PcpAnswer answer;
    switch (read_pcp_answer(data, (size_t)size, &asking->pcp, &answer)) {
    case PCP_NOT_OURS:
        // A datagram that does not match our request is ignored, and the wait for the real answer
        // goes on.
        return false;
    case PCP_OLD_VERSION:
        return true;
    case PCP_ERROR:
        asking->refusals.push_back(std::string("PCP: ") + pcp_result_name(answer.result));
        return true;
    case PCP_MAPPED:
        result->answer = WAY_MAPPED;
        result->outside = dotted(answer.outside);
        result->outside_port = answer.outside_port;
        result->lifetime = answer.lifetime;
        *mapped = true;
        return true;
    }
    return true;
}

PortMapWay ask_udp(Asking *asking, unsigned ways, int wished_port, uint32_t lifetime,
                   double seconds, const std::function<bool()> &stop, WayResult *result)
{
    *result = WayResult{};
    if (!asking->have_gateway)
        return WAY_NONE;
    bool pcp = (ways & ASK_PCP) && asking->pcp_socket >= 0;
    bool pmp = (ways & ASK_NAT_PMP) != 0, pmp_asked = false;
    asking->pcp.suggested_port = (uint16_t)wished_port;
    asking->pcp.lifetime = lifetime;
    // NAT-PMP starts at once when PCP is not in play, otherwise a quarter of a second later.
    double start = router_seconds(), pmp_at = pcp ? start + NAT_PMP_AFTER : start;
    size_t sent = 0;
    // Ends when time is up, stop says so, or both ways are finished; one way failing leaves the
    // other its remaining time.
    for (double now = start; now < start + seconds && (pcp || pmp) && !stop();
         now = router_seconds()) {
        // At most one request goes out per pass, and sent doubles as the index of the next send
        // time.
        if (pcp && sent < sizeof PCP_SENDS / sizeof PCP_SENDS[0] && now >= start + PCP_SENDS[sent]) {
            uint8_t request[PCP_MAP_SIZE];
            send(asking->pcp_socket, request, write_pcp_map(&asking->pcp, request), 0);
            sent++;
        }
        if (pmp && !pmp_asked && now >= pmp_at) {
            nat_pmp_ask(&asking->pmp, (uint16_t)asking->port, (uint16_t)wished_port, lifetime);
            pmp_asked = true;
        }
        // poll skips negative descriptors, so a way that is finished or not yet asked keeps its
        // slot, and looks[0] stays PCP's.
        pollfd looks[2] = {{pcp ? asking->pcp_socket : -1, POLLIN, 0},
                           {pmp_asked ? nat_pmp_socket(&asking->pmp) : -1, POLLIN, 0}};
        int wait = LOOK_MS;
        if (pmp_asked && nat_pmp_wait_ms(&asking->pmp) < wait)
            wait = nat_pmp_wait_ms(&asking->pmp);
        poll(looks, 2, wait);
        bool mapped = false;
        // POLLERR counts too: a refused port shows up as an error, which recv in read_pcp then
        // collects.
        if (pcp && (looks[0].revents & (POLLIN | POLLERR)) && read_pcp(asking, result, &mapped)) {
            pcp = false;
            if (mapped)
                return WAY_PCP;
            // PCP ended without a mapping, so NAT-PMP need not wait out its delay: refused after
            // 0.02 s, it is asked on the next pass instead of at 0.25 s.
            pmp_at = router_seconds();
        }
        if (pmp_asked && nat_pmp_go_on(&asking->pmp)) {
            pmp = false;
            // The outside address is kept even when the mapping itself failed.
            if (!asking->pmp.result.outside.empty())
                asking->outside = asking->pmp.result.outside;
            if (asking->pmp.result.answer == WAY_REFUSED)
                asking->refusals.push_back(asking->pmp.result.refusal);
            if (asking->pmp.result.answer == WAY_MAPPED) {
                *result = asking->pmp.result;
                return WAY_NAT_PMP;
            }
        }
    }
    // The reasons for any refusals are left in asking->refusals, and result stays empty.
    return WAY_NONE;
}
