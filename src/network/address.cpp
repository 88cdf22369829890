#include "network/address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>

std::vector<std::string> local_addresses()
{
    std::vector<std::string> found;
    ifaddrs *all = NULL;
    if (getifaddrs(&all) != 0)
        return {"127.0.0.1"};
    for (ifaddrs *one = all; one; one = one->ifa_next) {
        if (!one->ifa_addr || one->ifa_addr->sa_family != AF_INET || (one->ifa_flags & IFF_LOOPBACK) ||
            !(one->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN];
        const sockaddr_in *ipv4 = (const sockaddr_in *)one->ifa_addr;
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
            found.push_back(text);
    }
    freeifaddrs(all);
    if (found.empty())
        found.push_back("127.0.0.1");
    return found;
}

std::string address_text(const ENetAddress *address)
{
    char host[64] = "?";
    enet_address_get_host_ip(address, host, sizeof host);
    return std::string(host) + ":" + std::to_string(address->port);
}

int port_number(const char *text)
{
    size_t length = strlen(text);
    if (length == 0 || length > 5 || strspn(text, "0123456789") != length)
        return -1;
    long port = strtol(text, NULL, 10);
    return port >= 1 && port <= 65535 ? (int)port : -1;
}

AddressWritten split_address(const char *text, std::string *host, std::string *port)
{
    std::string written = text;
    size_t colon = written.find(':');
    // Two colons or a bracket are IPv6's ("::1", "[fe80::1]:29190").
    if (written.find('[') != std::string::npos ||
        (colon != std::string::npos && written.find(':', colon + 1) != std::string::npos))
        return ADDRESS_IPV6;
    *host = written.substr(0, colon);
    *port = colon == std::string::npos ? "" : written.substr(colon + 1);
    if (host->empty())
        return ADDRESS_NO_HOST;
    if (colon != std::string::npos && port->empty())
        return ADDRESS_NO_PORT;
    return ADDRESS_READ;
}

bool find_host(const std::string &name, int port, ENetAddress *address, std::string *why)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = NULL;
    int error = getaddrinfo(name.c_str(), NULL, &hints, &found);
    if (error != 0 || !found) {
        *why = "the host '" + name + "' was not found (" + gai_strerror(error) + ")";
        // The name is known, but only with addresses of another family.
        if (error == EAI_ADDRFAMILY || error == EAI_NODATA)
            *why += "; it has no IPv4 address, and this version speaks IPv4 only";
        return false;
    }
    address->host = ((const sockaddr_in *)found->ai_addr)->sin_addr.s_addr;
    address->port = (enet_uint16)port;
    freeaddrinfo(found);
    return true;
}
