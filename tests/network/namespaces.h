// Network namespaces of a test's own, and commands run in them: what the
// test's small network (test_lan.h) and its lab of home routers
// (router_lab.h) are made of. Each namespace is held by a child of the test
// (`unshare --net sleep`), tied to it (tied_child.h), so it goes away with
// the test however the test ends. Needs root and the programs unshare,
// nsenter and ip.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// Runs the command to its end; "" when it succeeded, else the command and
// what it said. What it printed goes into *said when asked.
std::string run_command(const std::vector<std::string> &command, std::string *said = nullptr);

// Starts a holder of a new namespace into *holder; "" or why it failed.
std::string hold_a_namespace(pid_t *holder);

// The words before a command that run it in the holder's namespace.
std::vector<std::string> in_namespace_of(pid_t holder);

// run_command in the holder's namespace.
std::string run_in(pid_t holder, const std::vector<std::string> &command,
                   std::string *said = nullptr);

// Ends the holders, and with them their namespaces.
void end_holders(const std::vector<pid_t> &holders);

// Why namespaces cannot be made here; "" when they can be tried.
std::string namespaces_refused();
