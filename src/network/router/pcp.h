// Our own client of the Port Control Protocol (RFC 6887): its MAP request,
// which asks the router to forward a UDP port, and the reading of the
// router's answers. No Debian library speaks it.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

constexpr int PCP_SERVER_PORT = 5351;
constexpr size_t PCP_MAP_SIZE = 60;   // a MAP request or answer, without options
constexpr int PCP_VERSION = 2;

// A MAP request. The nonce names the mapping: renewing or deleting it
// takes the same one.
struct PcpMap {
    uint8_t nonce[12];
    in_addr client;            // this machine's address, as the router sees it
    uint16_t internal_port;
    uint16_t suggested_port;   // the outside port wished for; 0 for any
    uint32_t lifetime;         // seconds; 0 deletes the mapping
};

size_t write_pcp_map(const PcpMap *map, uint8_t out[PCP_MAP_SIZE]);

enum PcpRead {
    PCP_NOT_OURS,     // short, not an answer, another opcode, nonce or port: ignored
    PCP_MAPPED,       // success: the outside address and port
    PCP_ERROR,        // the router refused; result says why
    PCP_OLD_VERSION,  // a router that speaks only NAT-PMP (version 0) answered
};

struct PcpAnswer {
    int result;              // the answer's result code
    uint32_t lifetime;
    in_addr outside;
    uint16_t outside_port;
};

// Reads a datagram from the router's port as an answer to the request.
PcpRead read_pcp_answer(const uint8_t *data, size_t size, const PcpMap *request,
                        PcpAnswer *answer);

// RFC 6887's name of a result code, for a person reading the refusal.
const char *pcp_result_name(int result);
