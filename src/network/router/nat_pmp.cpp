/*
 * Drives one NAT-PMP exchange as a small state machine over libnatpmp. nat_pmp_ask sets the stage
 * and sends the first request; nat_pmp_go_on is then called, whenever the socket has data or
 * nat_pmp_wait_ms has run out, until it returns true. The NatPmp carries the stage, the request
 * and the result between calls, so it must be opened before asking and must not be copied over
 * midway.
 */
#include "network/router/nat_pmp.h"

#include <arpa/inet.h>
#include <sys/time.h>

#include <string>

bool nat_pmp_open(NatPmp *pmp, in_addr_t *gateway)
{
    *pmp = NatPmp{};
    if (initnatpmp(&pmp->natpmp, 0, 0) < 0)
        return false;
    pmp->open = true;
    *gateway = pmp->natpmp.gateway;
    return true;
}

void nat_pmp_close(NatPmp *pmp)
{
    // A zeroed NatPmp holds socket number 0, which can be a real descriptor of the process, so the
    // flag decides and not the number. Clearing it makes a second close do nothing.
    if (pmp->open)
        closenatpmp(&pmp->natpmp);
    pmp->open = false;
}

int nat_pmp_socket(const NatPmp *pmp)
{
    return pmp->open ? pmp->natpmp.s : -1;
}

static void send_mapping(NatPmp *pmp)
{
    pmp->stage = NAT_PMP_ASKING_MAPPING;
    if (sendnewportmappingrequest(&pmp->natpmp, NATPMP_PROTOCOL_UDP, pmp->internal_port,
                                  pmp->wished_port, pmp->lifetime) < 0)
        pmp->stage = NAT_PMP_DONE;  // silent: the socket cannot send
}

void nat_pmp_ask(NatPmp *pmp, uint16_t internal_port, uint16_t wished_port, uint32_t lifetime)
{
    pmp->internal_port = internal_port;
    pmp->wished_port = wished_port;
    pmp->lifetime = lifetime;
    // Drops the answer of an earlier exchange, so the same NatPmp can ask again for a renewal or a
    // deletion.
    pmp->result = WayResult{};
    if (lifetime == 0) {
        send_mapping(pmp);
        return;
    }
    pmp->stage = NAT_PMP_ASKING_ADDRESS;
    if (sendpublicaddressrequest(&pmp->natpmp) < 0)
        pmp->stage = NAT_PMP_DONE;
}

// The library's names of the router's refusals (its result codes 1 to 4).
static const char *refusal_of(int code)
{
    switch (code) {
    case NATPMP_ERR_UNSUPPORTEDVERSION: return "NAT-PMP: unsupported version";
    case NATPMP_ERR_UNSUPPORTEDOPCODE: return "NAT-PMP: unsupported opcode";
    case NATPMP_ERR_NOTAUTHORIZED: return "NAT-PMP: not authorized or refused";
    case NATPMP_ERR_NETWORKFAILURE: return "NAT-PMP: network failure";
    case NATPMP_ERR_OUTOFRESOURCES: return "NAT-PMP: out of resources";
    case NATPMP_ERR_UNDEFINEDERROR: return "NAT-PMP: undefined error";
    }
    return NULL;
}

bool read_nat_pmp_answer(NatPmp *pmp, int code, const natpmpresp_t *response)
{
    // With no request out, an answer changes nothing; the caller learns only whether the exchange
    // is over.
    if (pmp->stage != NAT_PMP_ASKING_ADDRESS && pmp->stage != NAT_PMP_ASKING_MAPPING)
        return pmp->stage == NAT_PMP_DONE;
    if (code == NATPMP_TRYAGAIN || code == NATPMP_ERR_WRONGPACKETSOURCE ||
        code == NATPMP_ERR_RECVFROM)
        return false;  // nothing yet, or a stranger's datagram
    // These codes are negative too, so they must be picked out before the general test below,
    // which would turn a refusal into silence.
    if (const char *refusal = refusal_of(code)) {
        // Asked for its address, a router that has no public one says so
        // (RFC 6886's network failure): it sits behind another.
        if (pmp->stage == NAT_PMP_ASKING_ADDRESS && code == NATPMP_ERR_NETWORKFAILURE)
            pmp->result.outside = NO_OUTSIDE_ADDRESS;
        pmp->result.answer = WAY_REFUSED;
        pmp->result.refusal = refusal;
        pmp->stage = NAT_PMP_DONE;
        return true;
    }
    if (code < 0) {  // every resend went unanswered, or the socket failed
        pmp->stage = NAT_PMP_DONE;
        return true;
    }
    if (pmp->stage == NAT_PMP_ASKING_ADDRESS) {
        if (response->type != NATPMP_RESPTYPE_PUBLICADDRESS)
            return false;
        char text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &response->pnu.publicaddress.addr, text, sizeof text);
        pmp->result.outside = text;
        // The address stays in the result even if the mapping is then refused or unanswered. The
        // exchange is over here only when the send failed.
        send_mapping(pmp);
        return pmp->stage == NAT_PMP_DONE;
    }
    // A repeated address answer, or one for another port, leaves the stage alone and the waiting
    // goes on.
    if (response->type != NATPMP_RESPTYPE_UDPPORTMAPPING ||
        response->pnu.newportmapping.privateport != pmp->internal_port)
        return false;
    pmp->result.outside_port = response->pnu.newportmapping.mappedpublicport;
    pmp->result.lifetime = response->pnu.newportmapping.lifetime;
    // A mapping given a port but no time is the answer to a deletion.
    bool mapped = pmp->lifetime == 0 || (pmp->result.outside_port != 0 && pmp->result.lifetime > 0);
    // With 3600 seconds asked for, an answer of port 0 or lifetime 0 is a refusal; with 0 asked
    // for, that same answer is a success.
    pmp->result.answer = mapped ? WAY_MAPPED : WAY_REFUSED;
    if (!mapped)
        pmp->result.refusal = "NAT-PMP: a mapping of no port or no time";
    pmp->stage = NAT_PMP_DONE;
    return true;
}

bool nat_pmp_go_on(NatPmp *pmp)
{
    if (pmp->stage == NAT_PMP_DONE || pmp->stage == NAT_PMP_IDLE)
        return pmp->stage == NAT_PMP_DONE;
    natpmpresp_t response = {};
    int code = readnatpmpresponseorretry(&pmp->natpmp, &response);
    return read_nat_pmp_answer(pmp, code, &response);
}

int nat_pmp_wait_ms(NatPmp *pmp)
{
    timeval wait = {};
    if (pmp->stage == NAT_PMP_DONE || pmp->stage == NAT_PMP_IDLE ||
        getnatpmprequesttimeout(&pmp->natpmp, &wait) < 0)
        return 1000;
    // An overdue resend gives a negative time: -1 s and 900000 us make -100 ms, returned as 0 so
    // that the caller goes on at once.
    long ms = wait.tv_sec * 1000 + wait.tv_usec / 1000;
    return ms < 0 ? 0 : (int)ms;
}
