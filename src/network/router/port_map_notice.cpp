// What the host says of the router: on the board in Polish, on stderr in
// one line.
#include <arpa/inet.h>

#include "network/router/port_map.h"
#include "network/router/way.h"

// Compares the leading bits of the address with the private, shared, loopback and link-local
// ranges. Text that is not an IPv4 address, the empty one of an unknown address included, gives
// false, so not knowing is never reported as an obstacle.
bool behind_another_router(const std::string &outside)
{
    in_addr address;
    if (inet_pton(AF_INET, outside.c_str(), &address) != 1)
        return false;
    uint32_t a = ntohl(address.s_addr);
    return (a >> 24) == 10 || (a >> 20) == (172u << 4 | 1) || (a >> 16) == (192u << 8 | 168) ||
           (a >> 22) == (100u << 2 | 1) || (a >> 24) == 127 || (a >> 16) == (169u << 8 | 254) ||
           a == 0;
}

static std::string join_command(const PortMap *map)
{
    // Uses the port the router gave, which can differ from the game's own port.
    return "dromelka --join " + map->outside + ":" + std::to_string(map->outside_port);
}

static std::string where(const PortMap *map)
{
    return map->local_address.empty() ? std::string("?") : map->local_address;
}

std::vector<std::string> port_map_notice(const PortMap *map)
{
    std::string port = std::to_string(map->port);
    if (map->state == PORT_MAP_ASKING)
        return {"Pytam router o przekierowanie portu UDP " + port + "..."};
    // Tested before PORT_MAP_MADE, because a mapping can be made on a router that itself has no
    // public address. A join command shown then would not work from the internet.
    if (map->obstacle == OBSTACLE_BEHIND_ANOTHER)
        return {map->outside == NO_OUTSIDE_ADDRESS
                    ? "Router nie ma publicznego adresu: stoi za innym"
                    : "Adres routera " + map->outside + " nie jest publiczny: stoi za innym",
                "routerem lub za wspólnym adresem dostawcy i z internetu",
                "nikt tu nie dołączy. Niech drugi gracz założy grę,",
                "jeśli jego router na to pozwala."};
    if (map->state == PORT_MAP_MADE) {
        std::vector<std::string> lines = {"Z internetu: " + join_command(map)};
        if (map->outside_port != map->port)
            lines.push_back("(router dał port " + std::to_string(map->outside_port) +
                            " zamiast " + port + ")");
        return lines;
    }
    // Built from the game's port and the local address, the two things a person has to enter in
    // the router.
    std::string by_hand = "portu UDP " + port + " na adres " + where(map) + " w routerze.";
    switch (map->obstacle) {
    case OBSTACLE_NO_ROUTER:
        return {"Żaden router nie odpowiedział (UPnP, NAT-PMP, PCP).",
                "Z tej sieci można dołączyć; z internetu dopiero",
                "po ręcznym przekierowaniu", by_hand};
    case OBSTACLE_REFUSED:
        return {"Router odmówił przekierowania portu UDP " + port + ":", map->refusal,
                "Z internetu dopiero po ręcznym przekierowaniu", by_hand};
    case OBSTACLE_LOST:
        return {"Router przestał przekierowywać port UDP " + port + ";",
                "z internetu już nikt tu nie dołączy."};
    // Reached when there is no mapping and no obstacle is set; the notice then has no lines.
    default:
        return {};
    }
}

// Tests the obstacle before the state, as port_map_notice does, so that the board and stderr agree
// about the same record.
std::string port_map_report(const PortMap *map)
{
    std::string port = std::to_string(map->port);
    std::string by_hand = "from the internet only if UDP port " + port +
                          " is forwarded by hand to this machine's address " + where(map);
    if (map->obstacle == OBSTACLE_BEHIND_ANOTHER)
        return (map->outside == NO_OUTSIDE_ADDRESS
                    ? std::string("the router has no public outside address")
                    : "the router's outside address " + map->outside + " is a private or shared one") +
               ": it sits behind another router or the provider's "
               "shared address, and players on the internet cannot reach this game; let them "
               "host instead, if their router can";
    if (map->state == PORT_MAP_MADE) {
        std::string line = "from the internet: " + join_command(map);
        if (map->outside_port != map->port)
            line += " (the router gave port " + std::to_string(map->outside_port) + ", not " +
                    port + ")";
        return line;
    }
    switch (map->obstacle) {
    case OBSTACLE_NO_ROUTER:
        return "no router answered (UPnP-IGD, NAT-PMP, PCP); players on this network can join, " +
               by_hand;
    case OBSTACLE_REFUSED:
        return "the router refused to forward UDP port " + port + " (" + map->refusal + "); " +
               by_hand;
    case OBSTACLE_LOST:
        return "the router no longer forwards UDP port " + port +
               "; players on the internet cannot join any more";
    // The asking state has no test of its own here: its obstacle is OBSTACLE_NONE, so it ends up
    // in this line.
    default:
        return "asking the router to forward UDP port " + port;
    }
}
