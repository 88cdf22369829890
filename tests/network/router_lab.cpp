/*
 * Builds a small internet of network namespaces joined by veth pairs and bridges: a home with
 * three machines, a home behind a provider's NAT, a joiner and a STUN server. make() goes in a
 * fixed order, namespaces, links, addresses and firewalls, then stund, then a miniupnpd on each
 * router, since each step leans on those before it. Steps hand back the reason of a failure as
 * text, empty for success, and the first reason stops the rest. Commands reach a place through the
 * process in holders_ that keeps its namespace. Once the lab stands, answer() and
 * restart_home_router() change the home router only.
 */
#include "router_lab.h"

#include <cstdio>
#include <filesystem>

#include "child_program.h"
#include "game_process.h"
#include "namespaces.h"
#include "wait.h"

namespace {

// miniupnpd's own check of its outside address through the STUN server
// takes a second; a router that is not up within this is broken.
constexpr double ROUTER_SECONDS = 20;

// The firewall of each router, made as Debian's miniupnpd-nftables start
// helper would make it (its Debian 12 helper cannot run without
// iptables): masquerade outwards, nothing in unless answered or opened by
// miniupnpd in its chains; and a chain of the lab's that drops the ways
// of asking the router that a test turns off.
const char *ROUTER_FIREWALL = R"(
table inet filter {
  chain ways { type filter hook input priority -10; policy accept; }
  chain input {
    type filter hook input priority 0; policy drop;
    iif lo accept
    ct state established,related accept
    iifname "lan" accept
    ip saddr { 203.0.113.2, 203.0.113.3 } udp sport { 3478, 3479 } accept
  }
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    iifname "lan" oifname "wan" accept
    # within the home, where the kernel filters bridged traffic too
    ip saddr 192.0.2.0/24 ip daddr 192.0.2.0/24 accept
    jump miniupnpd
  }
  chain miniupnpd { }
}
table inet nat {
  chain prerouting { type nat hook prerouting priority -100; policy accept; jump prerouting_miniupnpd; }
  chain postrouting {
    type nat hook postrouting priority 100; policy accept
    jump postrouting_miniupnpd
    oifname "wan" masquerade
  }
  chain prerouting_miniupnpd { }
  chain postrouting_miniupnpd { }
}
)";

// The provider's own translation: what its customers send leaves with the provider's address, so
// the customer's router has only a 100.64 address on its outer side.
const char *PROVIDER_NAT = R"(
table ip nat {
  chain postrouting { type nat hook postrouting priority 100; policy accept; oifname "wan" masquerade; }
}
)";

// A veth pair to be made: the place of each end and the name the end bears there.
struct Link {
    LabPlace a;
    const char *a_name;
    LabPlace b;
    const char *b_name;
};

}  // namespace

// HOME_0 and CGN_HOME may share an address, as they sit behind different routers in namespaces of
// their own. The default is the STUN server's first address. make() writes the addresses outside
// the homes again in its wiring, so a change here must be made there too.
std::string RouterLab::address(LabPlace place)
{
    switch (place) {
    case HOME_0: return "192.0.2.10";
    case HOME_1: return "192.0.2.11";
    case HOME_2: return "192.0.2.12";
    case CGN_HOME: return "192.0.2.10";
    case JOINER: return "203.0.113.50";
    case HOME_ROUTER: return OUTSIDE;
    case CGN_ROUTER: return "100.64.0.2";
    case PROVIDER: return "203.0.113.20";
    default: return "203.0.113.2";
    }
}

// A failure is kept in why_ and not thrown, so that a caller can skip its tests and say why. The
// reason may be a command's own output, hence the newlines cut from its end.
RouterLab::RouterLab()
{
    why_ = make();
    while (!why_.empty() && why_.back() == '\n')
        why_.pop_back();
}

// The programs go before the holders of the namespaces they run in, and the folder with their
// configurations last. It also serves a lab whose making stopped halfway: resetting an empty
// pointer does nothing, and an empty folder_ is left alone. The error code keeps remove_all from
// throwing here.
RouterLab::~RouterLab()
{
    stun_.reset();
    home_router_.reset();
    cgn_router_.reset();
    end_holders(std::vector<pid_t>(holders_, holders_ + LAB_PLACES));
    std::error_code error;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, error);
}

// Gives the beginning of a command line; the caller appends the program and its arguments.
std::vector<std::string> RouterLab::run_on(LabPlace place) const
{
    return in_namespace_of(holders_[place]);
}

std::string RouterLab::run(LabPlace place, const std::vector<std::string> &command,
                           std::string *said) const
{
    return run_in(holders_[place], command, said);
}

std::string RouterLab::make_router(LabPlace router, const std::vector<LabPlace> &homes)
{
    std::string why = run(router, {"ip", "link", "add", "lan", "type", "bridge"});
    for (std::vector<std::string> command :
         {std::vector<std::string>{"ip", "address", "add", "192.0.2.1/24", "dev", "lan"},
          {"ip", "link", "set", "lan", "up"},
          {"sysctl", "-qw", "net.ipv4.ip_forward=1"},
          {"nft", "-f", folder_ + "/router.nft"}})
        if (why.empty())
            why = run(router, command);
    for (size_t i = 0; i < homes.size() && why.empty(); i++) {
        std::string port = "h" + std::to_string(i);
        // Run from outside, since the pair spans two namespaces, each named by its holder's pid.
        // Both ends are born in their places, so the many an "eth0" and "h0" of the lab never
        // clash in one namespace.
        why = run_command({"ip", "link", "add", "eth0", "netns", std::to_string(holders_[homes[i]]),
                           "type", "veth", "peer", "name", port, "netns",
                           std::to_string(holders_[router])});
        if (why.empty())
            why = run(router, {"ip", "link", "set", port, "master", "lan", "up"});
        if (why.empty())
            why = run(homes[i], {"ip", "address", "add", address(homes[i]) + "/24", "dev", "eth0"});
        if (why.empty())
            why = run(homes[i], {"ip", "link", "set", "eth0", "up"});
        // Last, because the kernel refuses a gateway it cannot reach yet: eth0 must have its
        // address and be up.
        if (why.empty())
            why = run(homes[i], {"ip", "route", "add", "default", "via", "192.0.2.1"});
    }
    return why;
}

// Returns the reason of the first failure, or an empty string once both routers listen. What was
// made before a failure is left for the destructor.
std::string RouterLab::make()
{
    std::string why = namespaces_refused();
    if (!why.empty())
        return why;
    char folder[] = "/tmp/dromelka-router-lab-XXXXXX";
    if (!mkdtemp(folder))
        return "cannot make a folder for the lab";
    // Set only once the folder exists, so the destructor removes nothing but a folder made here.
    folder_ = folder;
    FILE *file = fopen((folder_ + "/router.nft").c_str(), "w");
    FILE *provider = fopen((folder_ + "/provider.nft").c_str(), "w");
    if (!file || !provider)
        return "cannot write the routers' firewalls";
    fputs(ROUTER_FIREWALL, file);
    fputs(PROVIDER_NAT, provider);
    // Closed before any nft reads them: until then the text may still sit in the stream's buffer.
    fclose(file);
    fclose(provider);
    // All the namespaces come before the first link, as a link names the holders of both its ends.
    // The loopback of a new namespace is down until it is set up.
    for (int place = 0; place < LAB_PLACES && why.empty(); place++) {
        why = hold_a_namespace(&holders_[place]);
        if (why.empty())
            why = run((LabPlace)place, {"ip", "link", "set", "lo", "up"});
    }
    // The internet: a bridge, the STUN server's two addresses on it.
    for (std::vector<std::string> command :
         {std::vector<std::string>{"ip", "link", "add", "wire", "type", "bridge"},
          {"ip", "link", "set", "wire", "up"},
          {"ip", "address", "add", "203.0.113.2/24", "dev", "wire"},
          {"ip", "address", "add", "203.0.113.3/24", "dev", "wire"}})
        if (why.empty())
            why = run(INTERNET, command);
    const Link links[] = {{HOME_ROUTER, "wan", INTERNET, "to_home"},
                          {JOINER, "eth0", INTERNET, "to_joiner"},
                          {PROVIDER, "wan", INTERNET, "to_provider"},
                          {CGN_ROUTER, "wan", PROVIDER, "customer"}};
    for (const Link &link : links)
        if (why.empty())
            why = run_command({"ip", "link", "add", link.a_name, "netns",
                               std::to_string(holders_[link.a]), "type", "veth", "peer", "name",
                               link.b_name, "netns", std::to_string(holders_[link.b])});
    const std::vector<std::vector<std::string>> wiring[LAB_PLACES] = {
        {}, {}, {}, // the homes: with their routers
        {{"ip", "address", "add", "203.0.113.50/24", "dev", "eth0"}, {"ip", "link", "set", "eth0", "up"}},
        {},
        {{"ip", "address", "add", "203.0.113.1/24", "dev", "wan"}, {"ip", "link", "set", "wan", "up"}},
        {{"ip", "address", "add", "100.64.0.2/10", "dev", "wan"}, {"ip", "link", "set", "wan", "up"},
         {"ip", "route", "add", "default", "via", "100.64.0.1"}},
        {{"ip", "link", "set", "to_home", "master", "wire", "up"},
         {"ip", "link", "set", "to_joiner", "master", "wire", "up"},
         {"ip", "link", "set", "to_provider", "master", "wire", "up"}},
        {{"ip", "address", "add", "203.0.113.20/24", "dev", "wan"}, {"ip", "link", "set", "wan", "up"},
         {"ip", "address", "add", "100.64.0.1/10", "dev", "customer"},
         {"ip", "link", "set", "customer", "up"}, {"sysctl", "-qw", "net.ipv4.ip_forward=1"},
         {"nft", "-f", folder_ + "/provider.nft"}},
    };
    for (int place = 0; place < LAB_PLACES; place++)
        for (const std::vector<std::string> &command : wiring[place])
            if (why.empty())
                why = run((LabPlace)place, command);
    if (why.empty())
        why = make_router(HOME_ROUTER, {HOME_0, HOME_1, HOME_2});
    if (why.empty())
        why = make_router(CGN_ROUTER, {CGN_HOME});
    if (!why.empty())
        return why;
    // The server answers from two addresses, and the routers' firewall lets in both, on ports 3478
    // and 3479.
    std::vector<std::string> stund = run_on(INTERNET);
    for (const char *word : {"stund", "-h", "203.0.113.2", "-a", "203.0.113.3"})
        stund.push_back(word);
    stun_ = std::make_unique<ChildProgram>(stund);
    // Looks for the second address with the second port among the listening UDP sockets. The wait
    // matters because the home router asks this server about its outside address.
    auto listening = [this] {
        std::string said;
        run(INTERNET, {"ss", "-lun"}, &said);
        return said.find("203.0.113.3:3479") != std::string::npos;
    };
    if (!wait_until(listening, "the STUN server listening", ROUTER_SECONDS))
        return "the STUN server (stund) did not start: " + stun_->errors();
    why = start_miniupnpd(HOME_ROUTER, {}, &home_router_);
    if (why.empty())
        why = start_miniupnpd(CGN_ROUTER, {}, &cgn_router_);
    return why;
}

// Starts the daemon afresh with its own configuration and waits until it listens. The lines in
// extra hold for this start only, so a restart with none brings the usual router back.
std::string RouterLab::start_miniupnpd(LabPlace router, const std::vector<std::string> &extra,
                                       std::unique_ptr<ChildProgram> *program)
{
    // The old daemon is let go first, so that it does not work on the chains while they are
    // emptied.
    program->reset();
    // A router started again begins with no mapping, as after a reboot.
    for (std::vector<std::string> chain : {std::vector<std::string>{"inet", "nat", "prerouting_miniupnpd"},
                                          {"inet", "nat", "postrouting_miniupnpd"},
                                          {"inet", "filter", "miniupnpd"}}) {
        chain.insert(chain.begin(), {"nft", "flush", "chain"});
        run(router, chain);
    }
    // Both routers keep their files in the one folder, so the name tells them apart.
    std::string name = router == HOME_ROUTER ? "home" : "cgn";
    std::string config = folder_ + "/" + name + ".conf";
    FILE *file = fopen(config.c_str(), "w");
    if (!file)
        return "cannot write " + config;
    // The home router proves its outside address reachable through the
    // STUN server, as miniupnpd maps nothing on a reserved one else; the
    // router behind the provider's shared address has none to prove.
    fprintf(file, "ext_ifname=wan\nlistening_ip=lan\nhttp_port=0\nenable_natpmp=yes\n"
                  "enable_upnp=yes\nsecure_mode=yes\nsystem_uptime=no\n"
                  "upnp_table_name=filter\nupnp_nat_table_name=nat\n"
                  "upnp_forward_chain=miniupnpd\nupnp_nat_chain=prerouting_miniupnpd\n"
                  "upnp_nat_postrouting_chain=postrouting_miniupnpd\n"
                  "uuid=3d3cec3a-8cf0-11e0-98ee-00%s\n",
            router == HOME_ROUTER ? "1a6bd2d07b" : "1a6bd2d07c");
    if (router == HOME_ROUTER)
        fprintf(file, "ext_perform_stun=yes\next_stun_host=203.0.113.2\next_stun_port=3478\n");
    // Before the permission rules: the first that fits a request decides.
    for (const std::string &line : extra)
        fprintf(file, "%s\n", line.c_str());
    fprintf(file, "allow 1024-65535 192.0.2.0/24 1024-65535\ndeny 0-65535 0.0.0.0/0 0-65535\n");
    fclose(file);
    // With -d the daemon stays in the foreground and logs to stderr, where the wait below and
    // home_router_log() read it.
    std::vector<std::string> command = run_on(router);
    for (const std::string &word : {std::string("miniupnpd"), std::string("-f"), config,
                                    std::string("-d"), std::string("-P"),
                                    folder_ + "/" + name + ".pid"})
        command.push_back(word);
    *program = std::make_unique<ChildProgram>(command);
    ChildProgram *started = program->get();
    if (!wait_until([started] { return started->errors().find("Listening for NAT-PMP/PCP") !=
                                       std::string::npos; },
                    "miniupnpd listening", ROUTER_SECONDS))
        return "miniupnpd did not start: " + started->errors();
    return "";
}

// The rules as nft prints them. A mapping shows as "dnat ip to" with the inner address and port,
// which is what the tests search for.
std::string RouterLab::forwards() const
{
    std::string said;
    run(HOME_ROUTER, {"nft", "list", "chain", "inet", "nat", "prerouting_miniupnpd"}, &said);
    return said;
}

// Takes the whole set of ways, not a change to it: the chain is emptied, then gets a drop for each
// way not asked for. ANSWER_NAT_PMP alone leaves three rules: PCP, the UPnP search and TCP from
// the home. The chain has priority -10, so it drops before the input chain at 0 accepts what comes
// from "lan".
std::string RouterLab::answer(unsigned ways)
{
    std::string why = run(HOME_ROUTER, {"nft", "flush", "chain", "inet", "filter", "ways"});
    // PCP and NAT-PMP share the port, told apart by the version in the
    // first byte of the datagram.
    if (why.empty() && !(ways & ANSWER_PCP))
        why = run(HOME_ROUTER, {"nft", "add", "rule", "inet", "filter", "ways", "udp", "dport",
                                "5351", "@th,64,8", "2", "drop"});
    // "@th,64,8" skips the 64 bits of the UDP header and takes the next 8, the version: 0 for
    // NAT-PMP, 2 for PCP.
    if (why.empty() && !(ways & ANSWER_NAT_PMP))
        why = run(HOME_ROUTER, {"nft", "add", "rule", "inet", "filter", "ways", "udp", "dport",
                                "5351", "@th,64,8", "0", "drop"});
    // Port 1900 hears the search for a router, needed by UPnP in full and by the search alone.
    if (why.empty() && !(ways & (ANSWER_UPNP | ANSWER_UPNP_SEARCH)))
        why = run(HOME_ROUTER, {"nft", "add", "rule", "inet", "filter", "ways", "udp", "dport",
                                "1900", "drop"});
    // With ANSWER_UPNP_SEARCH the router is found but its control port stays silent. All TCP from
    // the home is dropped, so the rule need not know which port miniupnpd took, and a drop, unlike
    // a reject, leaves the asker waiting.
    if (why.empty() && !(ways & ANSWER_UPNP))
        why = run(HOME_ROUTER, {"nft", "add", "rule", "inet", "filter", "ways", "iifname", "lan",
                                "meta", "l4proto", "tcp", "drop"});
    return why;
}

// The ways set by answer() stay as they were, as their chain is not among those emptied. The log
// begins again with the new daemon, so a length taken before the restart no longer fits it.
std::string RouterLab::restart_home_router(const std::vector<std::string> &extra)
{
    return start_miniupnpd(HOME_ROUTER, extra, &home_router_);
}

// Empty also where the lab's making ended before this router was started.
std::string RouterLab::home_router_log() const
{
    return home_router_ ? home_router_->errors() : "";
}
