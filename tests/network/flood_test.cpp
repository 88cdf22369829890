// A stranger floods the host's port while two real games play through the
// relay: forty thousand datagrams of random bytes, the game's messages cut
// short, of other versions and with steps far off, requests to connect and
// questions for games (flooder.cpp). The game plays on to the same end on
// both screens, the host's memory stays where it was, and what it dropped
// it counts and says once, at the end.

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "network_play.h"

namespace {

// Built with AddressSanitizer, a program keeps what it frees in quarantine,
// up to a quarter of a gigabyte, and its resident memory grows with every
// pass until that is full: there it tells nothing of the game's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEMORY_TELLS = false;
#else
constexpr bool MEMORY_TELLS = true;
#endif

// What the host answers of a flood of questions and knocks: a few a second.
constexpr int ANSWERS_A_SECOND = 4;

constexpr long FLOOD_PACKETS = 40000;
constexpr double FLOOD_SECONDS = 8;

// The processor time of a process so far, user and system, in seconds.
double processor_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name in brackets, which may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; i++)
        if (i >= 14)
            ticks += std::stol(field);
    return (double)ticks / (double)sysconf(_SC_CLK_TCK);
}

// The host's coins, its processor time and the time, for the pace of play
// and what the flood cost.
struct Mark {
    int coins;
    double processor;
    double at;
};

Mark mark(GameSession &game)
{
    Scene scene = game.scene();
    return {coins_taken(scene), processor_seconds(game.process().pid), scene.taken};
}

double coins_a_second(const Mark &from, const Mark &to)
{
    return to.at > from.at ? (to.coins - from.coins) / (to.at - from.at) : 0;
}

double processor_share(const Mark &from, const Mark &to)
{
    return to.at > from.at ? (to.processor - from.processor) / (to.at - from.at) : 0;
}

// The number in the host's line of datagrams dropped, -1 without it.
long dropped_said(const std::string &said)
{
    const std::string tail = " datagrams that were not the game's were dropped";
    size_t at = said.find(tail);
    if (at == std::string::npos)
        return -1;
    size_t start = said.rfind(' ', at - 1);
    return std::stol(said.substr(start + 1, at - start - 1));
}

// Datagrams the kernel dropped at the UDP port because the socket's buffer
// was full (the last column of /proc/net/udp): on a busy machine the game
// may read more slowly than the flood comes. -1 when no socket has the port.
long kernel_drops(int port)
{
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);
    char local_port[8];
    snprintf(local_port, sizeof local_port, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, field;
        fields >> slot >> local;
        if (local.size() < 5 || local.compare(local.size() - 5, 5, local_port) != 0)
            continue;
        while (fields >> field) {
        }
        return std::stol(field);
    }
    return -1;
}

TEST(Flood, TheGamePlaysOnToTheSameEndAndTheHostCountsWhatItDropped)
{
    GamesOverRelay games(SLOW_LINK);
    GameSession &host = games.host, &joiner = games.joiner;
    const TwoScreens screens = games.screens();
    wait_for_both(
        screens, [](const Scene &s) { return playing_freely(s) && coins_taken(s) >= 1; },
        "the game under way", PLAY_SECONDS);
    Mark started = mark(host);
    wait_for_both(
        screens, [](const Scene &s) { return playing_freely(s) && coins_taken(s) >= 20; },
        "the game under way past 20 coins", PLAY_SECONDS);

    const pid_t host_pid = host.process().pid;
    long resident_before = resident_kib(host_pid);
    Mark flood_began = mark(host);
    ChildProgram flooder({FLOODER, "--to", "127.0.0.1:" + std::to_string(games.port), "--packets",
                          std::to_string(FLOOD_PACKETS), "--seconds",
                          std::to_string(FLOOD_SECONDS), "--seed", "5"});
    Ending flooded = flooder.wait_for_end(FLOOD_SECONDS + QUICK_SECONDS);
    Mark flood_ended = mark(host);
    long resident_after = resident_kib(host_pid);
    const double flood_took = flood_ended.at - flood_began.at;
    long lost_in_kernel = kernel_drops(games.port);
    ASSERT_TRUE(flooded.exited && flooded.code == 0) << flooded << flooder.errors();
    ASSERT_EQ(flooder.wait_for_line("sent ", 1), "sent " + std::to_string(FLOOD_PACKETS));

    std::vector<Scene> ends = play_to_the_end(screens, nullptr);
    Mark finished = mark(host);
    EXPECT_EQ(ends[0].left_score, ends[1].left_score) << "the left player's score at the end";
    EXPECT_EQ(ends[0].right_score, ends[1].right_score) << "the right player's score at the end";
    EXPECT_EQ(coins_taken(ends[0]), FRESH_BOARD_PICKUPS) << describe(ends[0]);
    ASSERT_GT(resident_before, 0);
    if (MEMORY_TELLS) {
        EXPECT_LE(resident_after, resident_before * 11 / 10)
            << "the host's memory, KiB, before the flood " << resident_before << " and after "
            << resident_after;
    }
    std::cout << "the host's resident memory: " << resident_before << " KiB before the flood, "
              << resident_after << " KiB after\n";
    std::cout << "coins taken a second on the host's screen: " << coins_a_second(started, flood_began)
              << " before the flood, " << coins_a_second(flood_began, flood_ended) << " during, "
              << coins_a_second(flood_ended, finished) << " after (fewer as the board empties)\n";
    std::cout << "the host's processor time, share of a core: "
              << processor_share(started, flood_began) << " before the flood, "
              << processor_share(flood_began, flood_ended) << " during, "
              << processor_share(flood_ended, finished) << " after\n";

    Ending host_end = press_escape(host), joiner_end = press_escape(joiner);
    EXPECT_TRUE(host_end.exited && host_end.code == 0) << host_end;
    EXPECT_TRUE(joiner_end.exited && joiner_end.code == 0) << joiner_end;
    std::string said = stderr_of(host.process());
    EXPECT_FALSE(has(said, "differ")) << said;
    EXPECT_FALSE(has(said, "the other player left")) << said;
    // Counted, never printed one by one: the few lines of a game and the
    // count at its end. Of the flood, only the questions and requests to
    // connect that were answered, a few a second, were not dropped, by the
    // game or, when it read too slowly, by the kernel.
    EXPECT_LT(std::count(said.begin(), said.end(), '\n'), 20) << said;
    long dropped = dropped_said(said);
    ASSERT_GE(lost_in_kernel, 0) << "no socket on the host's port in /proc/net/udp";
    // An empty datagram the library reads as none at all, unseen by the
    // game, unless it comes first in the queue: those may go uncounted.
    const long empty = std::stol(flooder.wait_for_line("empty ", 1).substr(6));
    std::cout << "of " << FLOOD_PACKETS << " datagrams sent in " << flood_took
              << " s the host said it dropped " << dropped << "; the kernel dropped "
              << lost_in_kernel << " at its port; " << empty << " were empty\n";
    const long answered_most = (long)(ANSWERS_A_SECOND * (flood_took + 2));
    EXPECT_GE(dropped + lost_in_kernel, FLOOD_PACKETS - answered_most - empty) << said;
    games.relay.stop();
}

}  // namespace
