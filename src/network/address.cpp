#include "network/address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>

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

bool read_address(const char *text, int default_port, ENetAddress *address)
{
    std::string host = text, port;
    size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    int number = default_port;
    if (!port.empty()) {
        char *end = NULL;
        long value = strtol(port.c_str(), &end, 10);
        if (*end != '\0' || value < 1 || value > 65535)
            return false;
        number = (int)value;
    }
    if (host.empty() || enet_address_set_host(address, host.c_str()) != 0)
        return false;
    address->port = (enet_uint16)number;
    return true;
}
