// NAT-PMP (RFC 6886) through libnatpmp: the router's outside address, then
// the mapping of the UDP port. The library finds the router (the default
// gateway), sends and resends; this side reads what it got and bounds the
// waiting.
#pragma once

#include <natpmp.h>

#include <cstdint>

#include "network/router/way.h"

enum NatPmpStage {
    NAT_PMP_IDLE,
    NAT_PMP_ASKING_ADDRESS,
    NAT_PMP_ASKING_MAPPING,
    NAT_PMP_DONE,   // result holds the answer
};

struct NatPmp {
    natpmp_t natpmp;
    bool open;
    NatPmpStage stage;
    uint16_t internal_port;
    uint16_t wished_port;
    uint32_t lifetime;
    WayResult result;
};

// Opens the library's socket towards the default gateway, whose address
// it gives (network order); false when there is no gateway.
bool nat_pmp_open(NatPmp *pmp, in_addr_t *gateway);
void nat_pmp_close(NatPmp *pmp);
int nat_pmp_socket(const NatPmp *pmp);

// Asks for the mapping: first the outside address, unless only deleting
// (lifetime 0), then the port.
void nat_pmp_ask(NatPmp *pmp, uint16_t internal_port, uint16_t wished_port, uint32_t lifetime);

// When the socket has a datagram or the library's resend is due: reads or
// resends. True once the stage is NAT_PMP_DONE.
bool nat_pmp_go_on(NatPmp *pmp);

// Milliseconds until the library wants to resend.
int nat_pmp_wait_ms(NatPmp *pmp);

// What an answer of the library means at the stage asked, into
// pmp->result and pmp->stage: `code` is what readnatpmpresponseorretry
// returned, `response` its answer when code is 0. False when it means
// nothing yet (wait on).
bool read_nat_pmp_answer(NatPmp *pmp, int code, const natpmpresp_t *response);
