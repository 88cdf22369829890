/*
 * Converts "HOST:PORT" text to a socket address and back, compares two such addresses and decides
 * whether one lies in the permitted ranges. The family kept in the storage picks the IPv4 or IPv6
 * layout; whatever is not AF_INET6 is read as IPv4, except by allowed_address, which refuses it.
 * Parsing accepts any numeric address, so the range check is a separate call for the user of the
 * result.
 */
#include "address.h"

#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

static bool parse_port(const std::string &text, int *port)
{
    // Five digits at most keep atoi far from overflow: the greatest it can see is 99999, refused
    // by the range check below. The digit test also refuses signs and spaces, which atoi would
    // accept.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *port = std::atoi(text.c_str());
    return *port <= 65535;
}

bool parse_address(const std::string &text, Address *address, std::string *error)
{
    *address = Address{};
    std::string host;
    std::string port_text;
    bool ipv6 = !text.empty() && text[0] == '[';
    // An IPv6 address has colons of its own, so "]:" marks its end. "[::1]:4000" splits at index
    // 4, into "::1" and "4000".
    size_t colon = ipv6 ? text.find("]:") : text.rfind(':');
    if (colon == std::string::npos) {
        *error = "'" + text + "' is not ADDRESS:PORT (as 127.0.0.1:4000 or [::1]:4000)";
        return false;
    }
    host = ipv6 ? text.substr(1, colon - 1) : text.substr(0, colon);
    port_text = text.substr(colon + (ipv6 ? 2 : 1));
    int port = 0;
    if (!parse_port(port_text, &port)) {
        *error = "'" + port_text + "' is not a port (0 to 65535) in '" + text + "'";
        return false;
    }
    if (ipv6) {
        sockaddr_in6 *in6 = reinterpret_cast<sockaddr_in6 *>(&address->storage);
        // Family, port and length are set only once the host has parsed, so a failure leaves the
        // length 0 that stands for no address.
        if (inet_pton(AF_INET6, host.c_str(), &in6->sin6_addr) == 1) {
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(uint16_t(port));
            address->length = sizeof *in6;
            return true;
        }
    } else {
        sockaddr_in *in4 = reinterpret_cast<sockaddr_in *>(&address->storage);
        if (inet_pton(AF_INET, host.c_str(), &in4->sin_addr) == 1) {
            in4->sin_family = AF_INET;
            in4->sin_port = htons(uint16_t(port));
            address->length = sizeof *in4;
            return true;
        }
    }
    *error = "'" + host + "' is not a numeric IPv4 or IPv6 address in '" + text + "'";
    return false;
}

std::string address_text(const Address &address)
{
    char host[INET6_ADDRSTRLEN] = "";
    if (address.storage.ss_family == AF_INET6) {
        const sockaddr_in6 *in6 = reinterpret_cast<const sockaddr_in6 *>(&address.storage);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(address_port(address));
    }
    const sockaddr_in *in4 = reinterpret_cast<const sockaddr_in *>(&address.storage);
    inet_ntop(AF_INET, &in4->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(address_port(address));
}

int address_port(const Address &address)
{
    if (address.storage.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&address.storage)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in *>(&address.storage)->sin_port);
}

// Family, host and port only: the rest of a sockaddr (IPv6 flow labels,
// padding) may differ between datagrams of the same sender.
bool same_address(const Address &a, const Address &b)
{
    // Once the families are known to be equal, a's family alone can choose the layout for both
    // below.
    if (a.storage.ss_family != b.storage.ss_family || address_port(a) != address_port(b))
        return false;
    if (a.storage.ss_family == AF_INET6)
        return memcmp(&reinterpret_cast<const sockaddr_in6 *>(&a.storage)->sin6_addr,
                      &reinterpret_cast<const sockaddr_in6 *>(&b.storage)->sin6_addr,
                      sizeof(in6_addr)) == 0;
    return reinterpret_cast<const sockaddr_in *>(&a.storage)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in *>(&b.storage)->sin_addr.s_addr;
}

bool allowed_address(const Address &address)
{
    if (address.storage.ss_family == AF_INET6) {
        const sockaddr_in6 *in6 = reinterpret_cast<const sockaddr_in6 *>(&address.storage);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    if (address.storage.ss_family != AF_INET)
        return false;
    uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in *>(&address.storage)->sin_addr.s_addr);
    bool loopback = (ip >> 24) == 127;
    bool test_range = (ip >> 8) == ((192u << 16) | (0u << 8) | 2u);
    return loopback || test_range;
}
