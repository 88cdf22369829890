// A lab of home routers for the tests of port mapping, every machine a
// network namespace of the test's own (namespaces.h), on documentation
// addresses only:
//
//   the internet, a bridge on 203.0.113.0/24: a STUN server on .2 and .3
//   (stund, which needs two addresses), the joiner on .50, the home
//   router's outside at .1 and the provider's at .20;
//   the home: 192.0.2.0/24 behind the home router (192.0.2.1), machines
//   HOME_0..HOME_2 at .10, .11, .12 on its bridge;
//   a second home behind a router whose outside, 100.64.0.2, is on the
//   provider's shared addresses (100.64.0.0/10) behind the provider's
//   masquerade: CGN_HOME at 192.0.2.10 there.
//
// Each router masquerades towards its outside, drops what comes to itself
// from there unless answered (the STUN server's answers aside, which
// miniupnpd's own check of the way needs), and forwards inwards only what
// miniupnpd opens. miniupnpd (Debian's miniupnpd-nftables) runs with a
// config of the lab's own and chains the lab made; it serves UPnP-IGD,
// NAT-PMP and PCP to the home. Nothing leaves the namespaces: no namespace
// has a way to anywhere else.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

class ChildProgram;

enum LabPlace { HOME_0, HOME_1, HOME_2, JOINER, CGN_HOME, HOME_ROUTER, CGN_ROUTER, INTERNET,
                PROVIDER, LAB_PLACES };

// The ways a router answers; the others it drops unheard.
// ANSWER_UPNP_SEARCH alone: the router answers the search for it but
// never its control port, the slowest way for a router not to answer.
enum { ANSWER_PCP = 1, ANSWER_NAT_PMP = 2, ANSWER_UPNP = 4, ANSWER_ALL = 7, ANSWER_UPNP_SEARCH = 8 };

class RouterLab {
public:
    RouterLab();
    ~RouterLab();
    RouterLab(const RouterLab &) = delete;
    RouterLab &operator=(const RouterLab &) = delete;

    bool made() const { return why_.empty(); }
    const std::string &why() const { return why_; }

    std::vector<std::string> run_on(LabPlace place) const;
    // Runs a command there to its end; "" or why it failed.
    std::string run(LabPlace place, const std::vector<std::string> &command,
                    std::string *said = nullptr) const;

    static std::string address(LabPlace place);
    static constexpr const char *OUTSIDE = "203.0.113.1";

    // The home router's forwarding rules, as nft lists them.
    std::string forwards() const;
    // Which ways the home router answers from now on.
    std::string answer(unsigned ways);
    // Starts the home router's miniupnpd again with these lines added to
    // its config (max_lifetime=4, say, or a permission rule before the
    // lab's own); "" or why it failed.
    std::string restart_home_router(const std::vector<std::string> &extra);
    // What the home router's miniupnpd logged so far.
    std::string home_router_log() const;

private:
    std::string make();
    std::string make_router(LabPlace router, const std::vector<LabPlace> &homes);
    std::string start_miniupnpd(LabPlace router, const std::vector<std::string> &extra,
                                std::unique_ptr<ChildProgram> *program);

    pid_t holders_[LAB_PLACES] = {};
    std::string folder_;
    std::unique_ptr<ChildProgram> stun_, home_router_, cgn_router_;
    std::string why_;
};
