#include "network/router/pcp.h"

#include <arpa/inet.h>

#include <cstring>

enum { OPCODE_MAP = 1, RESPONSE_BIT = 0x80, PROTOCOL_UDP = 17 };
constexpr size_t HEADER_SIZE = 24;
// An answer of a NAT-PMP router (RFC 6886) to a version it does not
// speak: version 0, opcode, result code, its epoch.
constexpr size_t NAT_PMP_ANSWER_MIN = 8;
constexpr int UNSUPP_VERSION = 1;

static void put_16(uint8_t *at, uint16_t value)
{
    at[0] = (uint8_t)(value >> 8);
    at[1] = (uint8_t)value;
}

static void put_32(uint8_t *at, uint32_t value)
{
    put_16(at, (uint16_t)(value >> 16));
    put_16(at + 2, (uint16_t)value);
}

static uint16_t get_16(const uint8_t *at)
{
    return (uint16_t)(at[0] << 8 | at[1]);
}

static uint32_t get_32(const uint8_t *at)
{
    return (uint32_t)get_16(at) << 16 | get_16(at + 2);
}

// IPv4 in PCP's 16 bytes: ::ffff:a.b.c.d.
static void put_ipv4(uint8_t *at, in_addr address)
{
    memset(at, 0, 16);
    at[10] = at[11] = 0xff;
    memcpy(at + 12, &address.s_addr, 4);
}

static bool get_ipv4(const uint8_t *at, in_addr *address)
{
    static const uint8_t MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (memcmp(at, MAPPED, 12) != 0)
        return false;
    memcpy(&address->s_addr, at + 12, 4);
    return true;
}

size_t write_pcp_map(const PcpMap *map, uint8_t out[PCP_MAP_SIZE])
{
    memset(out, 0, PCP_MAP_SIZE);
    out[0] = PCP_VERSION;
    out[1] = OPCODE_MAP;
    put_32(out + 4, map->lifetime);
    put_ipv4(out + 8, map->client);
    uint8_t *op = out + HEADER_SIZE;
    memcpy(op, map->nonce, 12);
    op[12] = PROTOCOL_UDP;
    put_16(op + 16, map->internal_port);
    put_16(op + 18, map->suggested_port);
    put_ipv4(op + 20, in_addr{0});  // any outside address
    return PCP_MAP_SIZE;
}

PcpRead read_pcp_answer(const uint8_t *data, size_t size, const PcpMap *request,
                        PcpAnswer *answer)
{
    *answer = PcpAnswer{};
    if (size >= NAT_PMP_ANSWER_MIN && data[0] < PCP_VERSION && (data[1] & RESPONSE_BIT)) {
        // A router of an older version says which one it speaks, in its
        // own format: NAT-PMP's result code is two bytes at 2.
        answer->result = get_16(data + 2);
        return answer->result == UNSUPP_VERSION ? PCP_OLD_VERSION : PCP_NOT_OURS;
    }
    // Answers are padded to four bytes and may carry options after the
    // MAP's; anything longer than a datagram of PCP's is not one.
    if (size < PCP_MAP_SIZE || size > 1100 || size % 4 != 0)
        return PCP_NOT_OURS;
    if (data[0] != PCP_VERSION || data[1] != (RESPONSE_BIT | OPCODE_MAP))
        return PCP_NOT_OURS;
    const uint8_t *op = data + HEADER_SIZE;
    if (memcmp(op, request->nonce, 12) != 0 || op[12] != PROTOCOL_UDP ||
        get_16(op + 16) != request->internal_port)
        return PCP_NOT_OURS;
    answer->result = data[3];
    answer->lifetime = get_32(data + 4);
    if (answer->result != 0)
        return PCP_ERROR;
    if (request->lifetime == 0)
        return PCP_MAPPED;  // deleted: the answer names no port
    answer->outside_port = get_16(op + 18);
    if (!get_ipv4(op + 20, &answer->outside) || answer->outside_port == 0)
        return PCP_NOT_OURS;  // an IPv6 mapping, or none: not what was asked
    return PCP_MAPPED;
}

const char *pcp_result_name(int result)
{
    static const char *const NAMES[] = {
        "SUCCESS",          "UNSUPP_VERSION",  "NOT_AUTHORIZED",      "MALFORMED_REQUEST",
        "UNSUPP_OPCODE",    "UNSUPP_OPTION",   "MALFORMED_OPTION",    "NETWORK_FAILURE",
        "NO_RESOURCES",     "UNSUPP_PROTOCOL", "USER_EX_QUOTA",       "CANNOT_PROVIDE_EXTERNAL",
        "ADDRESS_MISMATCH", "EXCESSIVE_REMOTE_PEERS",
    };
    if (result >= 0 && result < (int)(sizeof NAMES / sizeof NAMES[0]))
        return NAMES[result];
    return "an unknown result";
}
