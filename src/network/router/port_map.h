// Asking the home router, in the background, to forward the host's UDP
// port from the internet: by PCP (our own client), NAT-PMP (libnatpmp) and
// UPnP-IGD (miniupnpc); the first way that gives a mapping wins. The
// mapping is kept for a lease of about an hour, renewed before it ends,
// and deleted when the game ends; a game killed leaves a lease that ends
// by itself. Needs nothing of the game: the port and the address only.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum PortMapState {
    PORT_MAP_ASKING,   // no answer yet
    PORT_MAP_MADE,     // the router forwards the port
    PORT_MAP_NONE,     // no mapping: `obstacle` says why
};

enum PortMapWay { WAY_NONE, WAY_PCP, WAY_NAT_PMP, WAY_UPNP };

enum PortMapObstacle {
    OBSTACLE_NONE,
    OBSTACLE_NO_ROUTER,       // nothing answered by any way
    OBSTACLE_BEHIND_ANOTHER,  // the router's outside address is private or shared
    OBSTACLE_REFUSED,         // the router answered no: `refusal` says what it said
    OBSTACLE_LOST,            // a mapping made could not be renewed
};

// What the notice and stderr show; written by the router thread only.
struct PortMap {
    PortMapState state;
    PortMapWay way;
    int port;                 // the game's port on this machine
    std::string local_address;// the machine's address on the router's side
    std::string outside;      // the router's outside address, when known
    int outside_port;         // the port the internet joins by
    PortMapObstacle obstacle; // with a mapping too: BEHIND_ANOTHER
    std::string refusal;      // the routers' answers, "; " between them
    long lifetime;            // seconds the router last granted
    int renewals;
    double answered_seconds;  // from the start to the mapping or the verdict
};

// How long each thing is asked for; the game's are the defaults.
struct PortMapTimes {
    long lease_seconds = 3600;
    double udp_seconds = 1.0;     // PCP and NAT-PMP, together
    int upnp_search_ms = 1200;    // alongside them
    double verdict_seconds = 2.5; // no mapping by then is said, though a slow
                                  // UPnP router may still map after
};

struct PortMapper {
    std::mutex mutex;               // over map and stopping
    std::condition_variable wake;   // stopping set
    PortMap map;
    bool stopping;
    std::mutex stop_mutex;          // one stop at a time, from main or a signal
    std::thread thread;
    PortMapTimes times;
};

// Starts the router thread; returns at once. An empty local address is
// the one on the way to the router.
void start_port_map(PortMapper *mapper, int port, const std::string &local_address,
                    const PortMapTimes &times = PortMapTimes{});

// A copy of the record as it stands, for the board.
PortMap port_map_copy(PortMapper *mapper);

// Deletes the mapping and joins the thread: at most about the longest
// exchange with the router, a second or two. Safe to call again, and from
// two threads.
void stop_port_map(PortMapper *mapper);

// The lines of the host's notice, in Polish: the address to join from the
// internet, or what stands in the way.
std::vector<std::string> port_map_notice(const PortMap *map);

// The one line of stderr for a mapping made or none, without the
// program's name.
std::string port_map_report(const PortMap *map);
