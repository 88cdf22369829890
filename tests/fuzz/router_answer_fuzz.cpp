// The fuzzer's second target: any bytes, as a datagram from the router's
// port 5351, read as an answer to the host's PCP request by our own
// reader, and as a NAT-PMP answer by libnatpmp's reader (through a socket
// on loopback, as the game gets it) and then by the game's reading of what
// the library made of it. Besides the sanitizers' findings: an answer
// taken for a mapping names a port and came for this request.

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "network/router/nat_pmp.h"
#include "network/router/pcp.h"

namespace {

// Two sockets on loopback, made once: the router's and the game's.
struct Loopback {
    int router = -1, game = -1;
    sockaddr_in game_address = {};
};

Loopback *loopback()
{
    static Loopback sockets = [] {
        Loopback made;
        sockaddr_in any = {};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        made.router = socket(AF_INET, SOCK_DGRAM, 0);
        made.game = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        bind(made.router, (sockaddr *)&any, sizeof any);
        bind(made.game, (sockaddr *)&any, sizeof any);
        socklen_t size = sizeof made.game_address;
        getsockname(made.game, (sockaddr *)&made.game_address, &size);
        return made;
    }();
    return &sockets;
}

void read_as_pcp(const uint8_t *data, size_t size)
{
    PcpMap asked = {};
    asked.internal_port = 29190;
    asked.lifetime = 3600;
    // The answer's own nonce and port too, so that the reader goes past them.
    PcpMap matching = asked;
    if (size >= 44) {
        memcpy(matching.nonce, data + 24, 12);
        matching.internal_port = (uint16_t)(data[40] << 8 | data[41]);
    }
    for (const PcpMap *request : {&asked, &matching}) {
        PcpAnswer answer;
        PcpRead read = read_pcp_answer(data, size, request, &answer);
        if (read == PCP_MAPPED && (answer.outside_port == 0 || answer.result != 0 || size < PCP_MAP_SIZE ||
                                   memcmp(data + 24, request->nonce, 12) != 0))
            abort();
    }
}

void read_as_nat_pmp(const uint8_t *data, size_t size)
{
    Loopback *sockets = loopback();
    for (NatPmpStage stage : {NAT_PMP_ASKING_ADDRESS, NAT_PMP_ASKING_MAPPING}) {
        sendto(sockets->router, data, size, 0, (const sockaddr *)&sockets->game_address,
               sizeof sockets->game_address);
        NatPmp pmp = {};
        pmp.natpmp.s = sockets->game;
        pmp.natpmp.gateway = htonl(INADDR_LOOPBACK);
        pmp.open = true;
        pmp.stage = stage;
        pmp.internal_port = 29190;
        pmp.lifetime = 3600;
        natpmpresp_t response = {};
        int code = readnatpmpresponseorretry(&pmp.natpmp, &response);
        // The address answer asks for the mapping next; none is waited for.
        if (read_nat_pmp_answer(&pmp, code, &response) && pmp.result.answer == WAY_MAPPED &&
            pmp.result.outside_port == 0)
            abort();
        uint8_t rest[64];
        while (recv(sockets->game, rest, sizeof rest, 0) >= 0) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    read_as_pcp(data, size);
    read_as_nat_pmp(data, size);
    return 0;
}
