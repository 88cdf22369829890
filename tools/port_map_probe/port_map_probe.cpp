// Asks the router for a port as the host does, without a game, and says
// how long each part took: for the benchmark's figures and for looking at
// a router by hand.
//   port_map_probe [--port N] [--hold SECONDS] [--lease SECONDS]
// Prints one line of `key=value` words when the router has answered, the
// host's board's lines on it, and a line when the mapping was deleted.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "network/router/port_map.h"

static double seconds_now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static const char *way_name(PortMapWay way)
{
    static const char *const NAMES[] = {"none", "pcp", "nat-pmp", "upnp"};
    return NAMES[way];
}

int main(int argc, char **argv)
{
    int port = 29190;
    double hold = 0;
    PortMapTimes times;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--port") == 0)
            port = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--hold") == 0)
            hold = atof(argv[i + 1]);
        else if (strcmp(argv[i], "--lease") == 0)
            times.lease_seconds = atol(argv[i + 1]);
    }
    PortMapper mapper;
    double start = seconds_now();
    start_port_map(&mapper, port, "", times);
    double returned = seconds_now() - start;
    PortMap map;
    // Bounded: the router thread decides within a few seconds.
    for (int looks = 0; looks < 2000; looks++) {
        map = port_map_copy(&mapper);
        if (map.state != PORT_MAP_ASKING)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double answered = seconds_now() - start;
    printf("start_returned_ms=%.3f answered_s=%.4f way=%s state=%d obstacle=%d outside=%s:%d\n",
           returned * 1000, answered, way_name(map.way), map.state, map.obstacle,
           map.outside.c_str(), map.outside_port);
    std::string board;
    for (const std::string &line : port_map_notice(&map))
        board += (board.empty() ? "" : " / ") + line;
    printf("board: %s\n", board.c_str());
    fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(hold));
    map = port_map_copy(&mapper);
    double stopping = seconds_now();
    stop_port_map(&mapper);
    printf("renewals=%d stop_s=%.4f\n", map.renewals, seconds_now() - stopping);
    return 0;
}
