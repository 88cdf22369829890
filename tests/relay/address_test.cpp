// Reading and checking the relay's addresses.
#include <string>

#include <gtest/gtest.h>

#include "address.h"
#include "case_name.h"

namespace {

struct Written {
    const char *name;
    const char *text;
    const char *read_back;   // NULL where it is no address
    // Left at 0 in the refused cases, which return before it is compared. In PortZero the 0 is a
    // real expectation.
    int port;
};

class AddressReading : public testing::TestWithParam<Written> {};

TEST_P(AddressReading, TakesNumericAddressesWithAPortAndNothingElse)
{
    const Written &written = GetParam();
    Address address{};
    std::string error;
    bool read = parse_address(written.text, &address, &error);
    if (!written.read_back) {
        EXPECT_FALSE(read);
        // The error has to quote the whole text as it was given, so that a user can see which
        // argument was refused.
        EXPECT_NE(error.find(written.text), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(read) << error;
    // The address is compared in its shortest form, not as it was typed: "[0:0:0:0:0:0:0:1]:9"
    // comes back as "[::1]:9".
    EXPECT_EQ(address_text(address), written.read_back);
    EXPECT_EQ(address_port(address), written.port);
}

// Port 65535 is taken and 65536 refused, the two sides of the 16-bit limit. Each name becomes part
// of a test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddressReading,
    testing::Values(Written{"Ipv4", "127.0.0.1:40123", "127.0.0.1:40123", 40123},
                    Written{"PortZero", "127.3.2.1:0", "127.3.2.1:0", 0},
                    Written{"Ipv6", "[::1]:65535", "[::1]:65535", 65535},
                    Written{"Ipv6InFull", "[0:0:0:0:0:0:0:1]:9", "[::1]:9", 9},
                    Written{"TestRange", "192.0.2.10:7", "192.0.2.10:7", 7},
                    Written{"Name", "localhost:80", NULL, 0},
                    Written{"NoPort", "127.0.0.1", NULL, 0},
                    Written{"EmptyPort", "127.0.0.1:", NULL, 0},
                    Written{"PortTooLarge", "127.0.0.1:65536", NULL, 0},
                    Written{"NegativePort", "127.0.0.1:-1", NULL, 0},
                    Written{"PortNotANumber", "127.0.0.1:8x", NULL, 0},
                    Written{"Ipv6WithoutBrackets", "::1:80", NULL, 0},
                    Written{"Ipv6WithoutPort", "[::1]", NULL, 0},
                    Written{"ShortIpv4", "1.2.3:4", NULL, 0},
                    Written{"Nothing", "", NULL, 0}),
    CaseName());

struct Place {
    const char *name;
    const char *text;
    bool allowed;
};

class AddressPlaces : public testing::TestWithParam<Place> {};

TEST_P(AddressPlaces, OnlyLoopbackAndTheTestRangeAreAllowed)
{
    Address address{};
    std::string error;
    // An assertion, not an expectation: without an address that was read, the answer below would
    // say nothing about the place in the table.
    ASSERT_TRUE(parse_address(GetParam().text, &address, &error)) << error;
    EXPECT_EQ(allowed_address(address), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressPlaces,
    testing::Values(Place{"Loopback", "127.0.0.1:1", true},
                    Place{"LoopbackRangeEnd", "127.255.255.254:1", true},
                    Place{"Ipv6Loopback", "[::1]:1", true},
                    Place{"TestRangeStart", "192.0.2.0:1", true},
                    Place{"TestRangeEnd", "192.0.2.255:1", true},
                    Place{"PastTheTestRange", "192.0.3.1:1", false},
                    Place{"BeforeTheTestRange", "192.0.1.255:1", false},
                    Place{"PastLoopback", "128.0.0.1:1", false},
                    Place{"BeforeLoopback", "126.255.255.255:1", false},
                    Place{"Private10", "10.0.0.1:1", false},
                    Place{"Private192", "192.168.1.1:1", false},
                    Place{"Private172", "172.16.0.1:1", false},
                    Place{"Public", "8.8.8.8:53", false},
                    Place{"AnyIpv4", "0.0.0.0:1", false},
                    Place{"AnyIpv6", "[::]:1", false},
                    Place{"MappedLoopback", "[::ffff:127.0.0.1]:1", false},
                    Place{"Ipv6Documentation", "[2001:db8::1]:1", false},
                    Place{"Ipv6LinkLocal", "[fe80::1]:1", false}),
    CaseName());

} // namespace
