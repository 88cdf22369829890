#include "test_lan.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "game_process.h"
#include "tied_child.h"
#include "wait.h"

namespace {

// Namespaces are made in a moment; the holders' lifetime only bounds a
// test that would otherwise leave them behind.
constexpr double NAMESPACE_SECONDS = 10;
const char *HOLD_SECONDS = "900";

std::string net_namespace_of(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/net", error)
        .string();
}

// Runs the command to its end; "" when it succeeded, else what it said.
std::string run(const std::vector<std::string> &command)
{
    char path[] = "/tmp/dromelka-lan-XXXXXX";
    int said = mkstemp(path);
    if (said < 0)
        return "cannot make a file for what " + command[0] + " says";
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        dup2(said, 1);
        dup2(said, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(said);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string text = text_of(path);
    unlink(path);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    std::string line;
    for (const std::string &word : command)
        line += (line.empty() ? "" : " ") + word;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return line + ": " + command[0] + " could not be run (is it installed?)";
    return line + ": " + (text.empty() ? "failed" : text);
}

}  // namespace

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
    for (pid_t holder : holders)
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
}

std::string TestLan::address(int machine)
{
    return "192.0.2." + std::to_string(machine + 1);
}

std::vector<std::string> TestLan::run_on(int machine) const
{
    return {"nsenter", "--net=/proc/" + std::to_string(machines_.at(machine)) + "/ns/net", "--"};
}

std::string TestLan::run_command_on(int machine, const std::vector<std::string> &command)
{
    return in_namespace(machines_.at(machine), command);
}

std::string TestLan::hold_a_namespace(pid_t *holder)
{
    const std::string ours = net_namespace_of(getpid());
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp("unshare", "unshare", "--net", "sleep", HOLD_SECONDS, (char *)nullptr);
        _exit(127);
    }
    *holder = pid;
    // unshare is in its namespace before it runs sleep; an unshare that
    // failed has ended.
    wait_until([&] { return has_ended(pid) || net_namespace_of(pid) != ours; },
               "a network namespace of the test's own", NAMESPACE_SECONDS);
    if (has_ended(pid) || net_namespace_of(pid) == ours)
        return "unshare --net could not make a network namespace (that needs root)";
    return "";
}

std::string TestLan::in_namespace(pid_t holder, const std::vector<std::string> &command)
{
    std::vector<std::string> line = {"nsenter",
                                     "--net=/proc/" + std::to_string(holder) + "/ns/net", "--"};
    line.insert(line.end(), command.begin(), command.end());
    return run(line);
}

std::string TestLan::make(int machines)
{
    if (geteuid() != 0)
        return "network namespaces need root, and the test runs as user " +
               std::to_string(geteuid());
    if (machines < 2)
        throw std::invalid_argument("a network of at least two machines");
    for (int i = 0; i < machines; i++) {
        pid_t holder = -1;
        std::string why = hold_a_namespace(&holder);
        machines_.push_back(holder);
        if (!why.empty())
            return why;
    }
    std::string why;
    // Each interface is made in its namespace at once: nothing is ever
    // added to the test machine's own network.
    auto in = [](pid_t holder) { return std::to_string(holder); };
    if (machines == 2) {
        why = run({"ip", "link", "add", "eth0", "netns", in(machines_[0]), "type", "veth",
                   "peer", "name", "eth0", "netns", in(machines_[1])});
    } else {
        why = hold_a_namespace(&switch_);
        if (why.empty())
            why = in_namespace(switch_, {"ip", "link", "add", "lan", "type", "bridge"});
        if (why.empty())
            why = in_namespace(switch_, {"ip", "link", "set", "lan", "up"});
        for (int i = 0; i < machines && why.empty(); i++) {
            std::string port = "port" + std::to_string(i);
            why = run({"ip", "link", "add", "eth0", "netns", in(machines_[i]), "type", "veth",
                       "peer", "name", port, "netns", in(switch_)});
            if (why.empty())
                why = in_namespace(switch_, {"ip", "link", "set", port, "master", "lan", "up"});
        }
    }
    for (int i = 0; i < machines && why.empty(); i++) {
        why = in_namespace(machines_[i], {"ip", "address", "add", address(i) + "/24", "broadcast",
                                          "+", "dev", "eth0"});
        if (why.empty())
            why = in_namespace(machines_[i], {"ip", "link", "set", "eth0", "up"});
        if (why.empty())
            why = in_namespace(machines_[i], {"ip", "link", "set", "lo", "up"});
    }
    return why;
}
