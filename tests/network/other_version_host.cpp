// A host of another version of the game: it lets a joiner connect and then
// sends it away, with the version it plays, as the game's own host does
// (link.cpp, welcome).

#include <chrono>
#include <cstdio>
#include <string>

#include <enet/enet.h>

#include "network/protocol.h"
#include "test_peer.h"

namespace {

double seconds_now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string text_of(const ENetAddress &address)
{
    char host[64] = "?";
    enet_address_get_host_ip(&address, host, sizeof host);
    return std::string(host) + ":" + std::to_string(address.port);
}

}  // namespace

int host_with_another_version(int port, int version, double seconds)
{
    ENetAddress address = {};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = (enet_uint16)port;
    // The game's two channels, so that a joiner's request is one it accepts.
    ENetHost *host = enet_host_create(&address, 4, 2, 0, 0);
    if (!host) {
        fprintf(stderr, "test_peer: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    ENetAddress bound = {};
    enet_socket_get_address(host->socket, &bound);
    printf("listening 127.0.0.1:%d\n", bound.port);
    const double end = seconds_now() + seconds;
    ENetEvent event;
    while (seconds_now() < end) {
        if (enet_host_service(host, &event, 10) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            enet_peer_disconnect_now(event.peer, FAREWELL_VERSION | (enet_uint32)version << 8);
            printf("refused %s\n", text_of(event.peer->address).c_str());
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
    enet_host_destroy(host);
    return 0;
}
