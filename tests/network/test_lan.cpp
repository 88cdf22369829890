/*
 * Builds a small network out of namespaces by running ip commands, and takes it down again by
 * ending the processes that hold them. The constructor does all the work through make(), whose
 * text becomes why_: empty means the network stands. Commands for a machine then go through its
 * holder's pid in machines_.
 */
#include "test_lan.h"

#include <stdexcept>

#include "namespaces.h"

TestLan::TestLan(int machines)
{
    why_ = make(machines);
    if (!why_.empty() && why_.back() == '\n')
        why_.pop_back();
}

TestLan::~TestLan()
{
    std::vector<pid_t> holders = machines_;
    holders.push_back(switch_);
    end_holders(holders);
}

std::string TestLan::address(int machine)
{
    return "192.0.2." + std::to_string(machine + 1);
}

std::vector<std::string> TestLan::run_on(int machine) const
{
    return in_namespace_of(machines_.at(machine));
}

std::string TestLan::run_command_on(int machine, const std::vector<std::string> &command)
{
    return run_in(machines_.at(machine), command);
}

std::string TestLan::make(int machines)
{
    // Asked before the count is checked, so where namespaces are refused even a count of 1 gives a
    // reason, not an exception.
    std::string why = namespaces_refused();
    if (!why.empty())
        return why;
    // Thrown before any holder starts, since the destructor doesn't run for a constructor that
    // throws.
    if (machines < 2)
        throw std::invalid_argument("a network of at least two machines");
    for (int i = 0; i < machines; i++) {
        pid_t holder = -1;
        why = hold_a_namespace(&holder);
        // Kept before why is checked, so the destructor also gets the holder of a failed start.
        machines_.push_back(holder);
        if (!why.empty())
            return why;
    }
    // Each interface is made in its namespace at once: nothing is ever
    // added to the test machine's own network.
    auto in = [](pid_t holder) { return std::to_string(holder); };
    if (machines == 2) {
        why = run_command({"ip", "link", "add", "eth0", "netns", in(machines_[0]), "type", "veth",
                           "peer", "name", "eth0", "netns", in(machines_[1])});
    } else {
        why = hold_a_namespace(&switch_);
        if (why.empty())
            why = run_in(switch_, {"ip", "link", "add", "lan", "type", "bridge"});
        if (why.empty())
            why = run_in(switch_, {"ip", "link", "set", "lan", "up"});
        // The first failure ends the loop and stays in why.
        for (int i = 0; i < machines && why.empty(); i++) {
            std::string port = "port" + std::to_string(i);
            why = run_command({"ip", "link", "add", "eth0", "netns", in(machines_[i]), "type",
                               "veth", "peer", "name", port, "netns", in(switch_)});
            if (why.empty())
                why = run_in(switch_, {"ip", "link", "set", port, "master", "lan", "up"});
        }
    }
    for (int i = 0; i < machines && why.empty(); i++) {
        why = run_in(machines_[i], {"ip", "address", "add", address(i) + "/24", "broadcast", "+",
                                    "dev", "eth0"});
        if (why.empty())
            why = run_in(machines_[i], {"ip", "link", "set", "eth0", "up"});
        if (why.empty())
            why = run_in(machines_[i], {"ip", "link", "set", "lo", "up"});
    }
    return why;
}
