// What the command line sets up for the game: the seats at each side, the
// computer at the level named, the pace, and a game over the network.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/protocol.h"
#include "program/options.h"

namespace {

// Feeds a table of command lines to read_options one at a time, then builds both seats from the
// resulting Options with seat_for and compares everything with the row. The rows are filled by
// position, so a new member belongs at the end with a default; a row that stops early takes the
// defaults of a local game on DEFAULT_PORT.
struct Case {
    std::vector<std::string> arguments;
    bool paced;
    SeatKind right, left;
    Level level;  // of the computer's seats
    Role role = PLAY_HERE;
    int port = DEFAULT_PORT;
    std::string join_host = "";
    bool ask_router = true;  // the host asks the router for its port
};

TEST(Options, SetTheSeatsTheLevelAndThePace)
{
    // Both spellings of a value appear, as "--level=easy" and as "--level" followed by "hard". The
    // port "00080" must come out as 80, so leading zeros neither fail nor switch to octal.
    const Case cases[] = {
        {{}, true, SEAT_KEYS, SEAT_KEYS, LEVEL_NORMAL},
        {{"--unpaced"}, false, SEAT_KEYS, SEAT_KEYS, LEVEL_NORMAL},
        {{"--computer", "right"}, true, SEAT_COMPUTER, SEAT_KEYS, LEVEL_NORMAL},
        {{"--computer=left", "--level=easy"}, true, SEAT_KEYS, SEAT_COMPUTER, LEVEL_EASY},
        {{"--level", "hard", "--computer", "both"}, true, SEAT_COMPUTER, SEAT_COMPUTER,
         LEVEL_HARD},
        {{"--computer", "right", "--level", "auto"}, true, SEAT_COMPUTER, SEAT_KEYS, LEVEL_AUTO},
        {{"--host"}, true, SEAT_KEYS, SEAT_REMOTE, LEVEL_NORMAL, HOST},
        {{"--host", "--port", "4000", "--computer", "right"}, true, SEAT_COMPUTER, SEAT_REMOTE,
         LEVEL_NORMAL, HOST, 4000},
        {{"--join", "10.1.2.3:4000"}, true, SEAT_REMOTE, SEAT_KEYS, LEVEL_NORMAL, JOIN, 4000,
         "10.1.2.3"},
        // The port named twice, the same both times, is one port.
        {{"--join=10.1.2.3:4000", "--port", "4000"}, true, SEAT_REMOTE, SEAT_KEYS, LEVEL_NORMAL,
         JOIN, 4000, "10.1.2.3"},
        {{"--port", "00080", "--join", "h"}, true, SEAT_REMOTE, SEAT_KEYS, LEVEL_NORMAL, JOIN, 80,
         "h"},
        {{"--join", "--computer=left", "--level", "easy"}, true, SEAT_REMOTE, SEAT_COMPUTER,
         LEVEL_EASY, JOIN},
        {{"--join=host.lan", "--port=5000"}, true, SEAT_REMOTE, SEAT_KEYS, LEVEL_NORMAL, JOIN, 5000,
         "host.lan"},
        {{"--host", "--no-port-mapping"}, true, SEAT_KEYS, SEAT_REMOTE, LEVEL_NORMAL, HOST,
         DEFAULT_PORT, "", false},
    };
    for (const Case &c : cases) {
        std::vector<std::string> words = {"dromelka"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char *> argv;
        // Pointers are taken only once words is complete, since a later insertion could move the
        // strings and leave argv dangling.
        for (std::string &word : words)
            argv.push_back(word.data());
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        Options options;
        // A fatal check, because the comparisons below mean nothing if the line was not accepted.
        ASSERT_EQ(read_options((int)argv.size(), argv.data(), &options), OPTIONS_PLAY);
        EXPECT_EQ(options.paced, c.paced);
        EXPECT_EQ(options.role, c.role);
        EXPECT_EQ(options.port, c.port);
        EXPECT_EQ(options.join_host, c.join_host);
        EXPECT_EQ(options.ask_router, c.ask_router);
        Seat right = seat_for(&options, RIGHT_SIDE, 1), left = seat_for(&options, LEFT_SIDE, 2);
        EXPECT_EQ(right.kind, c.right);
        EXPECT_EQ(left.kind, c.left);
        for (const Seat *seat : {&right, &left}) {
            if (seat->kind == SEAT_COMPUTER) {
                // Only a computer seat has its level read, so LEVEL_NORMAL in a row without one is
                // just a filler.
                EXPECT_EQ(seat->computer->level, c.level);
            }
        }
        // Over the network either set of keys steers this machine's player.
        unsigned both = 1u << ARROW_KEYS | 1u << LETTER_KEYS;
        if (right.kind == SEAT_KEYS) {
            // key_sets has one bit for each set of keys. The whole mask is compared, so a local
            // seat that also answered to the other player's keys would fail.
            EXPECT_EQ(right.key_sets, c.role == PLAY_HERE ? 1u << ARROW_KEYS : both);
        }
        if (left.kind == SEAT_KEYS) {
            EXPECT_EQ(left.key_sets, c.role == PLAY_HERE ? 1u << LETTER_KEYS : both);
        }
        // Only EXPECT checks stand between seat_for and here, so a failed comparison still
        // releases both seats.
        release_seat(&right);
        release_seat(&left);
    }
}

}  // namespace
