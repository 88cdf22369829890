// Dromelka: two players race for the 190 pickups of a board, at one
// keyboard, against the computer, or on two machines.

#include <cstdio>
#include <random>

#include "match/match.h"
#include "network/discovery.h"
#include "network/link.h"
#include "network/router/port_map.h"
#include "program/frame_loop.h"
#include "program/options.h"
#include "program/quit_signals.h"
#include "program/startup.h"

// How long a machine that joins without an address listens for the hosts
// on its network.
constexpr double LOOKING_SECONDS = 1.5;

// The address to join: the one named, or the one game found on this
// network. Returns the exit code when there is none to join, else -1.
static int address_to_join(const Options *options, ENetAddress *address)
{
    if (!options->join_host.empty()) {
        std::string why;
        if (find_host(options->join_host, options->port, address, &why))
            return -1;
        fprintf(stderr, "dromelka: %s; give a host's name or IPv4 address to join\n", why.c_str());
        return 2;
    }
    std::vector<FoundHost> found;
    std::string why;
    if (!find_hosts(options->port, LOOKING_SECONDS, ON_EVERY_NETWORK, &found, &why)) {
        fprintf(stderr, "dromelka: %s\n", why.c_str());
        return 1;
    }
    if (found.empty()) {
        fprintf(stderr, "dromelka: no game is hosted on this network (looked for UDP port %d "
                        "for %.1f s); host one with --host, or join with --join ADDRESS\n",
                options->port, LOOKING_SECONDS);
        return 1;
    }
    std::vector<const FoundHost *> open;
    for (const FoundHost &host : found)
        if (host.open)
            open.push_back(&host);
    if (open.size() != 1) {
        printf(open.empty() ? "Games hosted on this network, all full:\n"
                            : "Games hosted on this network; join one with --join ADDRESS:PORT:\n");
        for (const FoundHost &host : found)
            printf("  %s:%d%s\n", host.address.c_str(), host.port, host.open ? "" : " (full)");
        fflush(stdout);
        if (!open.empty())
            return 2;
        fprintf(stderr, "dromelka: every game hosted on this network is full; host one with "
                        "--host\n");
        return 1;
    }
    // One game has a place: the full ones are said, and that one joined.
    for (const FoundHost &host : found)
        if (!host.open)
            printf("The game at %s:%d is full.\n", host.address.c_str(), host.port);
    std::string text = open[0]->address + ":" + std::to_string(open[0]->port);
    find_host(open[0]->address, open[0]->port, address, &why);
    printf("Found a game at %s; joining it.\n", text.c_str());
    fflush(stdout);
    return -1;
}

// Joins, or hosts, before any window: a joiner that cannot play says why
// and ends. Returns the exit code when the game cannot go on, else -1.
static int connect_machines(const Options *options, Link *link)
{
    if (!start_network()) {
        fprintf(stderr, "dromelka: the network library could not start\n");
        return 1;
    }
    if (options->role == HOST) {
        std::string why;
        if (!open_host(link, options->port, &why)) {
            fprintf(stderr, "dromelka: %s\n", why.c_str());
            return 1;
        }
        for (const std::string &address : local_addresses())
            fprintf(stderr, "dromelka: hosting; the other player joins with: dromelka --join "
                            "%s:%d\n", address.c_str(), options->port);
        return -1;
    }
    ENetAddress address;
    int code = address_to_join(options, &address);
    if (code >= 0)
        return code;
    int their_version = 0;
    std::string where = address_text(&address);
    switch (join_host(link, &address, &their_version)) {
    case JOIN_PLAYING:
        return -1;
    case JOIN_NO_ANSWER:
        fprintf(stderr, "dromelka: no game answered at %s within %.0f s (is it hosted, and is "
                        "UDP port %d open on the way?)\n",
                where.c_str(), JOIN_SECONDS, address.port);
        break;
    case JOIN_FULL:
        fprintf(stderr, "dromelka: the game at %s is full: it has its two players\n", where.c_str());
        break;
    case JOIN_OVER:
        fprintf(stderr, "dromelka: the game at %s is over: its other player left, and no one can "
                        "join it; its host can host a new one\n", where.c_str());
        break;
    case JOIN_OTHER_VERSION:
        fprintf(stderr, "dromelka: the game at %s is another version of dromelka (it speaks "
                        "protocol %d, this one %d); both players need the same version\n",
                where.c_str(), their_version, PROTOCOL_VERSION);
        break;
    case JOIN_FAILED:
        fprintf(stderr, "dromelka: the network could not be used to join %s\n", where.c_str());
        break;
    }
    close_link(link);
    return 1;
}

int main(int argc, char **argv)
{
    Options options;
    switch (read_options(argc, argv, &options)) {
    case OPTIONS_PLAY: break;
    case OPTIONS_DONE: return 0;
    case OPTIONS_WRONG: return 2;
    }

    Link link = {};
    if (options.role != PLAY_HERE) {
        int code = connect_machines(&options, &link);
        if (code >= 0)
            return code;
    }
    // The host asks the router in the background: the window comes at
    // once, and the board says what the router answered when it has.
    PortMapper port_map;
    QuitSignals quit;
    bool asking = options.role == HOST && options.ask_router;
    if (asking) {
        watch_quit_signals(&quit, [&port_map] { stop_port_map(&port_map); });
        start_port_map(&port_map, link.door.port, "");
    }

    std::random_device seeds;
    Match match;
    start_match(&match, seat_for(&options, RIGHT_SIDE, seeds()),
                seat_for(&options, LEFT_SIDE, seeds()));
    FrameLoop loop = {};
    loop.link = options.role != PLAY_HERE ? &link : NULL;
    loop.port_map = asking ? &port_map : NULL;
    int code = 1;
    if (start_up(&loop, &match)) {
        code = exit_code(run_frame_loop(&loop, &match, options.paced));
        // Escape on games that differ says so in the exit code.
        if (loop.link && link.state == LINK_DESYNC)
            code = 1;
        tear_down(&loop);
    }
    if (loop.link)
        close_link(&link);
    if (asking) {
        stop_port_map(&port_map);
        stop_watching_quit_signals(&quit);
    }
    release_match(&match);
    return code;
}
