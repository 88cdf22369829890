// The router's answers to the host's questions: our PCP client's request
// byte by byte, its reading of every kind of answer (cut short, another
// nonce, another version, an error), the reading of libnatpmp's answers,
// and what the host then says. No answer may be taken for a mapping that
// is not one.

#include <arpa/inet.h>

#include <vector>

#include <gtest/gtest.h>

#include "network/router/nat_pmp.h"
#include "network/router/pcp.h"
#include "network/router/port_map.h"
#include "network/router/way.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// A fixed request, so that the bytes can be compared exactly. The nonce runs from 0xa0 to 0xab
// without repeats, which shows a shifted or reversed copy. A lifetime of 0 makes it the request
// that deletes a mapping.
PcpMap request(uint32_t lifetime = 3600)
{
    PcpMap map = {};
    for (int i = 0; i < 12; i++)
        map.nonce[i] = (uint8_t)(0xa0 + i);
    inet_pton(AF_INET, "192.0.2.10", &map.client);
    map.internal_port = 29190;
    map.suggested_port = 29190;
    map.lifetime = lifetime;
    return map;
}

// A router's answer to the request, as RFC 6887 lays it out.
Bytes answer_to(const PcpMap &map, int result, const char *outside, int port)
{
    Bytes data(PCP_MAP_SIZE, 0);
    // The answer starts as the request's own bytes, so the nonce, protocol and internal port are
    // already echoed correctly, and the outside address keeps its IPv4-mapped prefix. Only what a
    // router fills in is overwritten below.
    write_pcp_map(&map, data.data());
    // The top bit marks an answer: opcode 1 becomes 0x81.
    data[1] |= 0x80;
    data[3] = (uint8_t)result;
    // 0x0e10 is 3600. It is set whatever lifetime the request had, so an answer to a deletion
    // carries it too.
    data[4] = 0, data[5] = 0, data[6] = 0x0e, data[7] = 0x10;  // 3600 s
    // The offsets come to 42 and 43, where the outside port lies, high byte first: 29191 is
    // written as 0x72, 0x07.
    data[26 + 24 - 8] = (uint8_t)(port >> 8);
    data[27 + 24 - 8] = (uint8_t)port;
    in_addr address;
    inet_pton(AF_INET, outside, &address);
    // Byte 56 is where the last four of the sixteen address bytes begin; inet_pton() has already
    // put them in network order.
    memcpy(&data[24 + 20 + 12], &address, 4);
    return data;
}

TEST(PcpRequest, IsAMapOfTheUdpPortWithTheClientAndNonce)
{
    PcpMap map = request();
    uint8_t data[PCP_MAP_SIZE];
    ASSERT_EQ(write_pcp_map(&map, data), PCP_MAP_SIZE);
    // Version 2, opcode 1, the lifetime 0x0e10 for 3600 s, and the client as an IPv4-mapped IPv6
    // address, which is why 0xff, 0xff stand before 192.0.2.10.
    const Bytes expected_start = {2, 1, 0, 0, 0, 0, 0x0e, 0x10, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0xff, 0xff, 192, 0, 2, 10};
    EXPECT_EQ(Bytes(data, data + 24), expected_start);
    EXPECT_EQ(Bytes(data + 24, data + 36), Bytes(map.nonce, map.nonce + 12));
    EXPECT_EQ(data[36], 17) << "UDP";
    // 29190 is 0x7206. The internal port and the suggested outside port lie side by side, and both
    // are asked for as the same number.
    EXPECT_EQ(Bytes(data + 40, data + 44), (Bytes{0x72, 0x06, 0x72, 0x06})) << "29190 both";
    EXPECT_EQ(Bytes(data + 44, data + 60),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0}))
        << "any outside IPv4 address";
}

TEST(PcpAnswer, ASuccessGivesTheOutsideAddressPortAndLifetime)
{
    PcpMap map = request();
    // The router gives 29191 where 29190 was suggested, so a reader that returned the port asked
    // for, not the one given, would fail.
    Bytes data = answer_to(map, 0, "203.0.113.7", 29191);
    PcpAnswer answer;
    ASSERT_EQ(read_pcp_answer(data.data(), data.size(), &map, &answer), PCP_MAPPED);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &answer.outside, text, sizeof text);
    EXPECT_STREQ(text, "203.0.113.7");
    EXPECT_EQ(answer.outside_port, 29191);
    EXPECT_EQ(answer.lifetime, 3600u);
}

// Every damaged answer is a copy of a good one with one thing changed, so a wrong verdict points
// at the check concerned. Answers that are not ours must be told apart from errors: the first are
// passed over, the second carry a result the host can name.
TEST(PcpAnswer, WhatIsNoAnswerToThisRequestIsIgnoredAndErrorsAreNamed)
{
    PcpMap map = request();
    const Bytes good = answer_to(map, 0, "203.0.113.7", 29190);
    struct Case {
        const char *what;
        Bytes data;
        PcpRead read;
        // Compared only when the answer was recognised; for PCP_NOT_OURS the answer's fields are
        // not looked at.
        int result;
    };
    Bytes other_nonce = good, request_itself = good, other_opcode = good, ipv6 = good,
          other_port = good, long_answer = good, odd = good, v1 = good;
    // Byte 30 lies inside the nonce, which takes bytes 24 to 35.
    other_nonce[30] ^= 1;
    request_itself[1] = 1;
    // The answer bit with opcode 2: an answer, but not to a MAP request.
    other_opcode[1] = 0x82;
    // The first byte of the outside address; once it is not zero, the address is no longer
    // IPv4-mapped.
    ipv6[24 + 20] = 0x20;
    // Byte 41 is the low byte of the internal port, so 29190 becomes 29191.
    other_port[24 + 17] ^= 1;
    // 1104 is a multiple of four, so the padding rule is kept and only the excess length is wrong.
    // The odd copy below does the reverse: 61 bytes, short enough but not padded.
    long_answer.resize(1104);
    odd.push_back(0);
    v1[0] = 1;
    // A NAT-PMP router answers with version 0 in eight bytes, far shorter than a MAP answer, so it
    // has to be recognised before the PCP length is required. Cut to four bytes it is ignored like
    // any other fragment.
    std::vector<Case> cases = {
        {"empty", {}, PCP_NOT_OURS, 0},
        {"cut short", Bytes(good.begin(), good.end() - 4), PCP_NOT_OURS, 0},
        {"header only", Bytes(good.begin(), good.begin() + 24), PCP_NOT_OURS, 0},
        {"another nonce", other_nonce, PCP_NOT_OURS, 0},
        {"a request, not an answer", request_itself, PCP_NOT_OURS, 0},
        {"another opcode", other_opcode, PCP_NOT_OURS, 0},
        {"another internal port", other_port, PCP_NOT_OURS, 0},
        {"an IPv6 outside address", ipv6, PCP_NOT_OURS, 0},
        {"longer than any datagram of PCP", long_answer, PCP_NOT_OURS, 0},
        {"not padded to four bytes", odd, PCP_NOT_OURS, 0},
        {"version 1, unsupported", v1, PCP_NOT_OURS, 0},
        {"NAT-PMP's answer: unsupported version", {0, 0x80, 0, 1, 0, 0, 0, 9}, PCP_OLD_VERSION, 1},
        {"NAT-PMP's answer cut short", {0, 0x80, 0, 1}, PCP_NOT_OURS, 0},
        {"NOT_AUTHORIZED", answer_to(map, 2, "0.0.0.0", 0), PCP_ERROR, 2},
        {"NO_RESOURCES", answer_to(map, 8, "0.0.0.0", 0), PCP_ERROR, 8},
        {"an error of a later version", answer_to(map, 200, "0.0.0.0", 0), PCP_ERROR, 200},
        {"success with no port", answer_to(map, 0, "203.0.113.7", 0), PCP_NOT_OURS, 0},
    };
    for (const Case &c : cases) {
        PcpAnswer answer;
        EXPECT_EQ(read_pcp_answer(c.data.data(), c.data.size(), &map, &answer), c.read) << c.what;
        if (c.read != PCP_NOT_OURS) {
            EXPECT_EQ(answer.result, c.result) << c.what;
        }
    }
    EXPECT_STREQ(pcp_result_name(2), "NOT_AUTHORIZED");
    EXPECT_STREQ(pcp_result_name(13), "EXCESSIVE_REMOTE_PEERS");
    // A result outside the known names still gives a text that can be printed.
    EXPECT_STREQ(pcp_result_name(200), "an unknown result");
}

TEST(PcpAnswer, TheDeletionsAnswerNamesNoPortAndCountsAsDone)
{
    // The lifetime is what sets this request apart from the one in the table above, where a
    // success with port 0 is ignored. When a mapping is being deleted there is no port to give, so
    // the same port 0 is accepted.
    PcpMap map = request(0);
    Bytes data = answer_to(map, 0, "0.0.0.0", 0);
    PcpAnswer answer;
    EXPECT_EQ(read_pcp_answer(data.data(), data.size(), &map, &answer), PCP_MAPPED);
}

// libnatpmp's answers, as its reader returns them, at each stage.
TEST(NatPmpAnswer, TheAddressThenTheMappingAndEveryRefusal)
{
    NatPmp pmp = {};
    pmp.stage = NAT_PMP_ASKING_ADDRESS;
    pmp.internal_port = 29190;
    pmp.lifetime = 3600;
    natpmpresp_t response = {};
    // False means the question is still open and the caller should go on waiting: nothing has
    // arrived yet, or, on the next line, the packet came from some other address.
    EXPECT_FALSE(read_nat_pmp_answer(&pmp, NATPMP_TRYAGAIN, &response));
    EXPECT_FALSE(read_nat_pmp_answer(&pmp, NATPMP_ERR_WRONGPACKETSOURCE, &response));
    response.type = NATPMP_RESPTYPE_UDPPORTMAPPING;
    // The code is a success, but the type belongs to the next stage, so it must not end the asking
    // for the address.
    EXPECT_FALSE(read_nat_pmp_answer(&pmp, 0, &response)) << "a mapping while asking the address";

    struct Case {
        const char *what;
        int code;
        int type, private_port, public_port;
        uint32_t lifetime;
        // WAY_SILENT stands in two kinds of row: with done false the answer was not for us and the
        // wait goes on, with done true the resends have run out.
        WayAnswer answer;
        bool done;
    };
    std::vector<Case> cases = {
        {"mapped", 0, NATPMP_RESPTYPE_UDPPORTMAPPING, 29190, 29191, 3600, WAY_MAPPED, true},
        {"another port's mapping", 0, NATPMP_RESPTYPE_UDPPORTMAPPING, 29191, 29191, 3600,
         WAY_SILENT, false},
        {"a TCP mapping", 0, NATPMP_RESPTYPE_TCPPORTMAPPING, 29190, 29190, 3600, WAY_SILENT, false},
        {"no time", 0, NATPMP_RESPTYPE_UDPPORTMAPPING, 29190, 29190, 0, WAY_REFUSED, true},
        {"no port", 0, NATPMP_RESPTYPE_UDPPORTMAPPING, 29190, 0, 3600, WAY_REFUSED, true},
        {"not authorized", NATPMP_ERR_NOTAUTHORIZED, 0, 0, 0, 0, WAY_REFUSED, true},
        {"out of resources", NATPMP_ERR_OUTOFRESOURCES, 0, 0, 0, 0, WAY_REFUSED, true},
        {"unsupported version", NATPMP_ERR_UNSUPPORTEDVERSION, 0, 0, 0, 0, WAY_REFUSED, true},
        {"every resend unanswered", NATPMP_ERR_NOGATEWAYSUPPORT, 0, 0, 0, 0, WAY_SILENT, true},
    };
    for (const Case &c : cases) {
        // Each case starts from its own copy, so a result left by one row cannot satisfy the next.
        // The stage is moved on by hand to reach the mapping question directly.
        NatPmp asking = pmp;
        asking.stage = NAT_PMP_ASKING_MAPPING;
        natpmpresp_t r = {};
        r.type = (uint16_t)c.type;
        r.pnu.newportmapping.privateport = (uint16_t)c.private_port;
        r.pnu.newportmapping.mappedpublicport = (uint16_t)c.public_port;
        r.pnu.newportmapping.lifetime = c.lifetime;
        EXPECT_EQ(read_nat_pmp_answer(&asking, c.code, &r), c.done) << c.what;
        EXPECT_EQ(asking.result.answer, c.answer) << c.what;
        // A refusal must bring its reason in words, since the host's notice shows that text to the
        // player.
        if (c.answer == WAY_REFUSED) {
            EXPECT_FALSE(asking.result.refusal.empty()) << c.what;
        }
        // The outside port must be the public one: in the mapped row it is 29191 while the private
        // port is 29190.
        if (c.answer == WAY_MAPPED) {
            EXPECT_EQ(asking.result.outside_port, c.public_port) << c.what;
        }
    }
}

TEST(NatPmpAnswer, ARouterWithoutAPublicAddressSaysSoAtTheAddress)
{
    NatPmp pmp = {};
    pmp.stage = NAT_PMP_ASKING_ADDRESS;
    natpmpresp_t response = {};
    // True at the address stage ends the asking early: a router with no public address is not
    // asked for a mapping. The marker left as the outside address must also be recognised by
    // behind_another_router(), so that the host gives the right reason.
    EXPECT_TRUE(read_nat_pmp_answer(&pmp, NATPMP_ERR_NETWORKFAILURE, &response));
    EXPECT_EQ(pmp.result.answer, WAY_REFUSED);
    EXPECT_EQ(pmp.result.outside, NO_OUTSIDE_ADDRESS);
    EXPECT_TRUE(behind_another_router(pmp.result.outside));
}

TEST(Outside, PrivateAndSharedAddressesAreBehindAnotherRouter)
{
    for (const char *behind : {"10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.1.1",
                               "100.64.0.2", "100.127.255.254", "169.254.1.1", "127.0.0.1"})
        EXPECT_TRUE(behind_another_router(behind)) << behind;
    for (const char *reachable : {"203.0.113.7", "198.51.100.1", "172.32.0.1", "100.128.0.1",
                                  "100.63.255.255", "192.169.0.1", "", "nonsense"})
        EXPECT_FALSE(behind_another_router(reachable)) << reachable;
}

// Every field is filled in whatever the state, so a notice that wrongly offers an address has one
// to show. Tests then overwrite just the field they are about.
PortMap map_of(PortMapState state, PortMapObstacle obstacle)
{
    PortMap map = {};
    map.state = state;
    map.obstacle = obstacle;
    map.port = 29190;
    map.outside_port = 29190;
    map.local_address = "192.0.2.10";
    map.outside = "203.0.113.7";
    return map;
}

// The lines are joined with a newline after each, so one search can cover a phrase that the notice
// breaks across two lines.
std::string all(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

TEST(PortMapNotice, SaysTheAddressFromTheInternetOrWhatStandsInTheWay)
{
    PortMap made = map_of(PORT_MAP_MADE, OBSTACLE_NONE);
    // The whole text is compared, which also shows that no remark about the port is added when the
    // router gave the one asked for.
    EXPECT_EQ(all(port_map_notice(&made)), "Z internetu: dromelka --join 203.0.113.7:29190\n");
    EXPECT_EQ(port_map_report(&made), "from the internet: dromelka --join 203.0.113.7:29190");
    made.outside_port = 29191;
    EXPECT_EQ(all(port_map_notice(&made)), "Z internetu: dromelka --join 203.0.113.7:29191\n"
                                           "(router dał port 29191 zamiast 29190)\n");

    PortMap none = map_of(PORT_MAP_NONE, OBSTACLE_NO_ROUTER);
    std::string said = all(port_map_notice(&none));
    EXPECT_NE(said.find("Żaden router nie odpowiedział"), std::string::npos) << said;
    // With no router to ask, the player has to forward the port by hand, so the notice must name
    // both the port and this computer's local address.
    EXPECT_NE(said.find("UDP 29190 na adres 192.0.2.10"), std::string::npos) << said;
    EXPECT_NE(port_map_report(&none).find("no router answered"), std::string::npos);

    PortMap refused = map_of(PORT_MAP_NONE, OBSTACLE_REFUSED);
    refused.refusal = "PCP: NOT_AUTHORIZED";
    said = all(port_map_notice(&refused));
    EXPECT_NE(said.find("Router odmówił"), std::string::npos) << said;
    EXPECT_NE(said.find("PCP: NOT_AUTHORIZED"), std::string::npos) << said;

    PortMap unknown = map_of(PORT_MAP_NONE, OBSTACLE_BEHIND_ANOTHER);
    unknown.outside = NO_OUTSIDE_ADDRESS;
    EXPECT_EQ(port_map_notice(&unknown)[0], "Router nie ma publicznego adresu: stoi za innym");
    // Both states are tried because a router may well make the mapping and still stand behind
    // another one; even then the notice must not offer an address to join.
    for (PortMapState state : {PORT_MAP_MADE, PORT_MAP_NONE}) {
        PortMap behind = map_of(state, OBSTACLE_BEHIND_ANOTHER);
        behind.outside = "100.64.0.2";
        said = all(port_map_notice(&behind));
        EXPECT_NE(said.find("stoi za innym\nrouterem lub za wspólnym adresem dostawcy"),
                  std::string::npos) << said;
        EXPECT_NE(said.find("Adres routera 100.64.0.2 nie jest publiczny"), std::string::npos) << said;
        EXPECT_EQ(said.find("--join"), std::string::npos) << "no address that cannot be reached";
        EXPECT_NE(port_map_report(&behind).find("behind another router"), std::string::npos);
    }
    // The board's band holds about 60 letters of the font.
    for (const PortMap &map : {made, none, refused})
        for (const std::string &line : port_map_notice(&map)) {
            size_t letters = 0;
            for (unsigned char byte : line)
                letters += (byte & 0xc0) != 0x80;
            EXPECT_LE(letters, 60u) << line;
        }
}

}  // namespace
