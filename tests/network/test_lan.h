// Machines on a network of the test's own, for finding a game by
// broadcast: each machine a network namespace with one interface, eth0, on
// 192.0.2.0/24 (a range kept for documentation and tests), its loopback up.
// Two machines are joined by a veth pair; more by a bridge in a namespace
// of its own, as by a switch. Nothing of it touches the network of the
// machine the test runs on.
//
// Each namespace is held by a child of the test (`unshare --net sleep`),
// tied to it (tied_child.h); a namespace and its interfaces go away with
// the last process in it. So the network, and every game in it, is gone
// when the test ends, however it ends; the destructor ends the holders.
// Making namespaces needs root (CAP_SYS_ADMIN and CAP_NET_ADMIN), and the
// programs unshare, nsenter and ip (iproute2).
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

class TestLan {
public:
    // Makes the network, or says why it could not (why()).
    explicit TestLan(int machines);
    ~TestLan();
    TestLan(const TestLan &) = delete;
    TestLan &operator=(const TestLan &) = delete;

    bool made() const { return why_.empty(); }
    const std::string &why() const { return why_; }

    // The words before a command that run it on machine i (0, 1, ...).
    std::vector<std::string> run_on(int machine) const;
    // Runs the command to its end on machine i, as to set up more of its
    // network; "" when it succeeded, else what it said.
    std::string run_command_on(int machine, const std::vector<std::string> &command);
    // Machine i's address: 192.0.2.(i + 1).
    static std::string address(int machine);

private:
    std::string make(int machines);

    std::vector<pid_t> machines_;
    pid_t switch_ = -1;
    std::string why_;
};
