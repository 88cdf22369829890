/*
 * Finds the addresses to show on the host's board and reads those typed by a player. For the
 * board, local_addresses lists the interfaces, takes the default route's name from the routing
 * table, and lets usable_addresses put that interface first; hosting_notice then turns the result
 * into lines of text. For joining, split_address cuts the text in two, port_number judges the port
 * and find_host looks the name up. The functions share no state.
 */
#include "network/address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

std::string default_route_interface(const std::string &routes)
{
    std::istringstream lines(routes);
    std::string line, best;
    unsigned long best_metric = 0;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, mask;
        unsigned long flags = 0, count = 0, use = 0, metric = 0;
        // The flags are hexadecimal and the metric decimal, so the base is switched and switched
        // back. Destination and mask stay text, compared below digit for digit. A line with too
        // few fields leaves the stream failed and is skipped.
        fields >> name >> destination >> gateway >> std::hex >> flags >> std::dec >> count >>
            use >> metric >> mask;
        bool up = flags & 0x1;  // RTF_UP
        if (!fields || !up || destination != "00000000" || mask != "00000000")
            continue;
        // Only a lower metric replaces the best, so of equal ones the first listed stays: metrics
        // 600, 100, 100 give the second line's interface.
        if (best.empty() || metric < best_metric) {
            best = name;
            best_metric = metric;
        }
    }
    return best;
}

std::vector<std::string> usable_addresses(const std::vector<InterfaceAddress> &all,
                                          const std::string &default_interface)
{
    std::vector<std::string> first, then;
    for (const InterfaceAddress &one : all) {
        if (!one.running || one.loopback)
            continue;
        // With no default route known, every address goes to the second list and the interfaces'
        // order stands unchanged.
        bool on_default = !default_interface.empty() && one.interface == default_interface;
        (on_default ? first : then).push_back(one.address);
    }
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Every IPv4 address of this machine's, in the interfaces' order.
static std::vector<InterfaceAddress> interface_addresses()
{
    std::vector<InterfaceAddress> all;
    ifaddrs *listed = NULL;
    // A failure gives an empty list, which local_addresses turns into 127.0.0.1.
    if (getifaddrs(&listed) != 0)
        return all;
    for (ifaddrs *one = listed; one; one = one->ifa_next) {
        // An interface may be listed without an address, so the pointer is tested before its
        // family is read.
        if (!one->ifa_addr || one->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        const sockaddr_in *ipv4 = (const sockaddr_in *)one->ifa_addr;
        if (!inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
            continue;
        unsigned flags = one->ifa_flags;
        all.push_back(InterfaceAddress{one->ifa_name, text,
                                       (flags & IFF_UP) && (flags & IFF_RUNNING),
                                       (flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(listed);
    return all;
}

std::vector<std::string> local_addresses()
{
    // Without the routes (no /proc), the interfaces' order alone.
    std::ifstream file("/proc/net/route");
    std::stringstream routes;
    routes << file.rdbuf();
    std::vector<std::string> found =
        usable_addresses(interface_addresses(), default_route_interface(routes.str()));
    if (found.empty())
        found.push_back("127.0.0.1");
    return found;
}

// "i N ..." in Polish: one other address, two to four (but twelve to
// fourteen) others, or five and more. In ASCII letters, as the font has.
static std::string others(int count)
{
    // Here tens holds the last two digits, not the tens digit alone. So 3 and 22 give "inne
    // adresy", while 12 ends in 2 but falls in the exception and gives "innych adresow".
    int tens = count % 100, ones = count % 10;
    const char *words = count == 1                                           ? "inny adres"
                        : ones >= 2 && ones <= 4 && !(tens >= 12 && tens <= 14) ? "inne adresy"
                                                                                : "innych adresow";
    return "i " + std::to_string(count) + " " + words;
}

std::vector<std::string> hosting_notice(const std::vector<std::string> &addresses, int port)
{
    std::vector<std::string> lines = {"Czekam na drugiego gracza. Dolacz:"};
    int shown = 0;
    for (const std::string &address : addresses) {
        if (shown == NOTICE_ADDRESSES)
            break;
        lines.push_back("dromelka --join " + address + ":" + std::to_string(port));
        shown++;
    }
    // With five addresses three are shown, and this line reads "i 2 inne adresy".
    if ((int)addresses.size() > shown)
        lines.push_back(others((int)addresses.size() - shown));
    return lines;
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
    // Five digits at most keep strtol far from overflow; 0 and 65536 pass here and are turned away
    // by the range below. Leading zeros are accepted: "00080" is 80.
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
    // An empty port is an error only after a colon: "host" reads with no port, "host:" does not.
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
    // No service is asked for, so the port is filled in by hand below. The datagram hint keeps one
    // address from being listed once for each socket type.
    int error = getaddrinfo(name.c_str(), NULL, &hints, &found);
    if (error != 0 || !found) {
        *why = "the host '" + name + "' was not found (" + gai_strerror(error) + ")";
        // The name is known, but only with addresses of another family.
        if (error == EAI_ADDRFAMILY || error == EAI_NODATA)
            *why += "; it has no IPv4 address, and this version speaks IPv4 only";
        return false;
    }
    // The first address found is taken. ENet keeps the host in network byte order, as sin_addr
    // does, but the port in the machine's own order, so neither is converted.
    address->host = ((const sockaddr_in *)found->ai_addr)->sin_addr.s_addr;
    address->port = (enet_uint16)port;
    freeaddrinfo(found);
    return true;
}
