/*
 * Runs the thread that gets a router to forward the port, keeps the mapping alive and removes it
 * at the stop. start_port_map fills the record and starts run_router, which asks by PCP and
 * NAT-PMP, then by UPnP, publishes the verdict and, with a mapping, stays in keep_mapping until
 * stop_port_map wakes it. The thread works on its own PortMap and Asking without a lock;
 * mapper->map and mapper->stopping are shared, and once the thread runs they are touched under
 * mapper->mutex. The PortMapper must outlive the thread, which holds a pointer to it.
 */
#include "network/router/port_map.h"

#include <algorithm>
#include <cstdio>

#include "network/router/asking.h"

// Deleting the mapping at the end is worth this long at most.
constexpr double DELETE_SECONDS = 0.5;
// A renewal refused or unanswered is tried again, but not more often.
constexpr double RETRY_SECONDS = 1.0;
// How often a wait for the UPnP search looks at it.
constexpr double LOOK_SECONDS = 0.02;

static bool stopping(PortMapper *mapper)
{
    std::lock_guard<std::mutex> hold(mapper->mutex);
    return mapper->stopping;
}

// Waits until `until` on the router clock or the stop; true at the stop.
static bool wait_or_stop(PortMapper *mapper, double until)
{
    // wait_for gives up the lock while it sleeps and may wake early, so the loop looks at both the
    // flag and the clock again each time.
    std::unique_lock<std::mutex> hold(mapper->mutex);
    while (!mapper->stopping) {
        double left = until - router_seconds();
        if (left <= 0)
            return false;
        mapper->wake.wait_for(hold, std::chrono::duration<double>(left));
    }
    return true;
}

static void publish(PortMapper *mapper, const PortMap &map, bool report)
{
    {
        // The lock covers only the copy. The report is made from the caller's own map, so a slow
        // stderr does not hold up port_map_copy.
        std::lock_guard<std::mutex> hold(mapper->mutex);
        mapper->map = map;
    }
    if (report)
        fprintf(stderr, "dromelka: %s\n", port_map_report(&map).c_str());
}

static std::string joined(const std::vector<std::string> &words)
{
    std::string all;
    for (const std::string &word : words)
        all += (all.empty() ? "" : "; ") + word;
    return all;
}

// Waits for the UPnP search until `until` or the stop; true once it ended.
static bool search_ended(PortMapper *mapper, Asking *asking, double until)
{
    while (!asking->searched) {
        // Looked at before the clock, so a search that has already ended counts even when `until`
        // has passed.
        if (upnp_search_done(&asking->search, &asking->upnp))
            asking->searched = true;
        else if (router_seconds() >= until ||
                 wait_or_stop(mapper, std::min(until, router_seconds() + LOOK_SECONDS)))
            return false;
    }
    return true;
}

// UPnP, once its search found a router.
static PortMapWay ask_upnp(PortMapper *mapper, Asking *asking, WayResult *result)
{
    if (!asking->upnp.found || stopping(mapper))
        return WAY_NONE;
    // Still empty when neither the caller nor the UDP ways gave an address; the mapping needs one
    // to point at.
    if (asking->local_address.empty())
        asking->local_address = asking->upnp.local_address;
    *result = upnp_map(&asking->upnp, asking->local_address, asking->port, asking->port,
                       mapper->times.lease_seconds);
    if (!result->outside.empty())
        asking->outside = result->outside;
    if (result->answer == WAY_MAPPED)
        return WAY_UPNP;
    asking->refusals.push_back(result->refusal);
    return WAY_NONE;
}

// Every way, the first mapping winning: PCP and NAT-PMP while the UPnP
// search goes on beside them, then UPnP if its search ended by the
// verdict's time.
static PortMapWay ask_every_way(PortMapper *mapper, Asking *asking, double start,
                                WayResult *result)
{
    auto stop = [mapper] { return stopping(mapper); };
    PortMapWay way = ask_udp(asking, ASK_PCP | ASK_NAT_PMP, asking->port,
                             (uint32_t)mapper->times.lease_seconds, mapper->times.udp_seconds,
                             stop, result);
    // By default the UDP ways take up to 1.0 s of the 2.5 s counted from `start`, which leaves the
    // search about 1.5 s more. WAY_NONE here can also mean that the search is still running, which
    // run_router tells from asking->searched.
    if (way != WAY_NONE || !search_ended(mapper, asking, start + mapper->times.verdict_seconds))
        return way;
    return ask_upnp(mapper, asking, result);
}

// Asks only by the way that made the mapping, and for the outside port already granted rather than
// the one first wished for, because players join by that port.
static PortMapWay renew(PortMapper *mapper, Asking *asking, PortMapWay way, const PortMap &map,
                        WayResult *result)
{
    long lease = mapper->times.lease_seconds;
    if (way == WAY_UPNP) {
        *result = upnp_map(&asking->upnp, asking->local_address, asking->port, map.outside_port,
                           lease);
        return result->answer == WAY_MAPPED ? WAY_UPNP : WAY_NONE;
    }
    auto stop = [mapper] { return stopping(mapper); };
    return ask_udp(asking, way == WAY_PCP ? ASK_PCP : ASK_NAT_PMP, map.outside_port,
                   (uint32_t)lease, mapper->times.udp_seconds, stop, result);
}

static void take(PortMap *map, PortMapWay way, const WayResult &result)
{
    map->state = PORT_MAP_MADE;
    map->way = way;
    map->outside_port = result.outside_port;
    map->lifetime = result.lifetime;
    // An answer without an address keeps the one known before, and the obstacle is then judged by
    // whichever address stands.
    if (!result.outside.empty())
        map->outside = result.outside;
    map->obstacle = behind_another_router(map->outside) ? OBSTACLE_BEHIND_ANOTHER : OBSTACLE_NONE;
}

// Renews at half of what the router granted until the stop; false when
// the mapping was lost.
static bool keep_mapping(PortMapper *mapper, Asking *asking, PortMap *map)
{
    // A grant of 3600 s is renewed after 1800 s. Both times are counted anew from each grant,
    // since the router may grant a different lifetime than before.
    double granted_at = router_seconds(), ends = granted_at + map->lifetime;
    double next = granted_at + map->lifetime / 2.0;
    while (!wait_or_stop(mapper, next)) {
        WayResult result;
        if (renew(mapper, asking, map->way, *map, &result) != WAY_NONE) {
            take(map, map->way, result);
            map->renewals++;
            publish(mapper, *map, false);
            granted_at = router_seconds();
            ends = granted_at + map->lifetime;
            next = granted_at + map->lifetime / 2.0;
            continue;
        }
        double now = router_seconds();
        if (now >= ends) {
            map->state = PORT_MAP_NONE;
            map->obstacle = OBSTACLE_LOST;
            publish(mapper, *map, true);
            return false;
        }
        // Each failure waits half of what is left: after one at 1800 s of 3600 the next try is at
        // 2700 s, then at about 3150 s. Near the end the wait stays at RETRY_SECONDS, so the tries
        // do not crowd together.
        next = now + std::max(RETRY_SECONDS, (ends - now) / 2);
    }
    return true;
}

static void delete_mapping(Asking *asking, const PortMap &map)
{
    if (map.way == WAY_UPNP) {
        upnp_unmap(&asking->upnp, map.outside_port);
        return;
    }
    WayResult result;
    // The stop is usually already set by now, and the usual check would end this exchange before
    // the router heard of it. DELETE_SECONDS bounds it instead.
    auto never = [] { return false; };
    ask_udp(asking, map.way == WAY_PCP ? ASK_PCP : ASK_NAT_PMP, 0, 0, DELETE_SECONDS, never,
            &result);
}

// The verdict of no mapping, into the map.
static void no_mapping(PortMap *map, const Asking &asking)
{
    // Reads map->outside, so the caller must copy the outside address in first. A private address
    // outranks a refusal as the obstacle, because forwarding by hand would not help there.
    map->state = PORT_MAP_NONE;
    map->refusal = joined(asking.refusals);
    map->obstacle = behind_another_router(map->outside) ? OBSTACLE_BEHIND_ANOTHER
                    : !asking.refusals.empty()         ? OBSTACLE_REFUSED
                                                       : OBSTACLE_NO_ROUTER;
}

static void run_router(PortMapper *mapper)
{
    double start = router_seconds();
    PortMap map;
    {
        std::lock_guard<std::mutex> hold(mapper->mutex);
        map = mapper->map;
    }
    Asking asking = {};
    asking.port = map.port;
    asking.local_address = map.local_address;
    // Started before the UDP exchange, which blocks this thread, so that both run over the same
    // seconds.
    start_upnp_search(&asking.search, mapper->times.upnp_search_ms);
    open_udp_ways(&asking);
    WayResult result;
    PortMapWay way = ask_every_way(mapper, &asking, start, &result);
    if (map.local_address.empty())
        map.local_address = asking.local_address;
    map.outside = asking.outside;
    map.answered_seconds = router_seconds() - start;
    if (way != WAY_NONE)
        take(&map, way, result);
    else
        no_mapping(&map, asking);
    // After a stop the asking was cut short, and its verdict would be misleading.
    if (!stopping(mapper))
        publish(mapper, map, true);
    // A UPnP router slow to answer may still map after the verdict.
    if (way == WAY_NONE && !asking.searched && search_ended(mapper, &asking, 1e300)) {
        way = ask_upnp(mapper, &asking, &result);
        map.outside = asking.outside;
        if (way != WAY_NONE)
            take(&map, way, result);
        else
            no_mapping(&map, asking);
        if (!stopping(mapper) && way != WAY_NONE)
            publish(mapper, map, true);
    }
    // A stop during the asking skips the keeping and goes straight to the deletion. keep_mapping
    // returns false for a lost mapping, which leaves nothing to delete.
    if (way != WAY_NONE && (stopping(mapper) || keep_mapping(mapper, &asking, &map)))
        delete_mapping(&asking, map);
    end_upnp_search(&asking.search);
    close_udp_ways(&asking);
    // Comes after delete_mapping, which still uses this router for a UPnP mapping.
    release_upnp_router(&asking.upnp);
}

void start_port_map(PortMapper *mapper, int port, const std::string &local_address,
                    const PortMapTimes &times)
{
    // No lock is needed, as the thread that shares these fields starts only on the last line. The
    // zeroed state is PORT_MAP_ASKING, which readers see until the first verdict.
    mapper->map = PortMap{};
    mapper->map.port = port;
    mapper->map.outside_port = port;
    mapper->map.local_address = local_address;
    mapper->stopping = false;
    mapper->times = times;
    mapper->thread = std::thread(run_router, mapper);
}

PortMap port_map_copy(PortMapper *mapper)
{
    std::lock_guard<std::mutex> hold(mapper->mutex);
    return mapper->map;
}

void stop_port_map(PortMapper *mapper)
{
    // Two threads must not join the same std::thread. The second caller waits here until the first
    // has joined, then finds it no longer joinable.
    std::lock_guard<std::mutex> one_at_a_time(mapper->stop_mutex);
    {
        // Set under the lock so that the wake cannot fall between the router thread's look at the
        // flag and its sleep. The lock is let go before the join, because the router thread takes
        // it too and would otherwise never finish.
        std::lock_guard<std::mutex> hold(mapper->mutex);
        mapper->stopping = true;
    }
    mapper->wake.notify_all();
    if (mapper->thread.joinable())
        mapper->thread.join();
}
