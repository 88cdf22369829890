/*
 * Runs commands as child processes, some of them inside network namespaces held open by other
 * children. A holder's pid stands for its namespace: the command prefix reaches it through /proc,
 * so the holder must still be alive when a command is run in it. Ending the holders comes last.
 * Failures come back as text, and success as an empty string.
 */
#include "namespaces.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>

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

// The link's text carries the namespace's own number, so equal texts mean the same namespace. A
// link that cannot be read gives an empty string, not an exception.
std::string net_namespace_of(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/net", error)
        .string();
}

}  // namespace

std::string run_command(const std::vector<std::string> &command, std::string *said)
{
    char path[] = "/tmp/dromelka-lan-XXXXXX";
    int out = mkstemp(path);
    if (out < 0)
        return "cannot make a file for what " + command[0] + " says";
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        // Both streams share one file, which keeps their order. Unlike a pipe it cannot fill up
        // and block the child while the parent waits.
        dup2(out, 1);
        dup2(out, 2);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and buffered output copied from the test.
        _exit(127);
    }
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string text = text_of(path);
    unlink(path);
    if (said)
        *said = text;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    std::string line;
    for (const std::string &word : command)
        line += (line.empty() ? "" : " ") + word;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return line + ": " + command[0] + " could not be run (is it installed?)";
    return line + ": " + (text.empty() ? "failed" : text);
}

std::string hold_a_namespace(pid_t *holder)
{
    const std::string ours = net_namespace_of(getpid());
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        // unshare replaces itself with sleep without forking, so this pid stays the holder's.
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

std::vector<std::string> in_namespace_of(pid_t holder)
{
    // For holder 42 and "ip link": nsenter --net=/proc/42/ns/net -- ip link. The "--" keeps the
    // command's options from nsenter.
    return {"nsenter", "--net=/proc/" + std::to_string(holder) + "/ns/net", "--"};
}

std::string run_in(pid_t holder, const std::vector<std::string> &command, std::string *said)
{
    std::vector<std::string> line = in_namespace_of(holder);
    line.insert(line.end(), command.begin(), command.end());
    return run_command(line, said);
}

void end_holders(const std::vector<pid_t> &holders)
{
    for (pid_t holder : holders)
        if (holder > 0) {
            // Zero or a negative pid would signal a whole group of processes.
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
}

std::string namespaces_refused()
{
    if (geteuid() != 0)
        return "network namespaces need root, and the test runs as user " +
               std::to_string(geteuid());
    return "";
}
