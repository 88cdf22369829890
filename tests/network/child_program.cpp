/*
 * Starts a command with its stdout on a pipe and its stderr in a temporary file. Nothing reads the
 * pipe in the background: output moves into whole lines only when lines(), wait_for_line() or
 * wait_for_end() is called. A positive pid_ means the child is still to be signalled and reaped.
 */
#include "child_program.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "tied_child.h"
#include "wait.h"

ChildProgram::ChildProgram(const std::vector<std::string> &command)
{
    char path[] = "/tmp/dromelka-child-stderr-XXXXXX";
    int errors = mkstemp(path);
    if (errors < 0)
        throw std::runtime_error("cannot make a file for a program's stderr");
    // Copied only now, since mkstemp has put the real name in place of the X's.
    errors_path_ = path;
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(errors, 2);
        close(fds[0]);
        close(fds[1]);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit leaves the stdio buffers and exit handlers copied
        // from the test alone.
        _exit(127);
    }
    close(fds[1]);
    close(errors);
    // Read without waiting; the waits are wait_until's.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    output_ = fds[0];
}

ChildProgram::~ChildProgram()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0)
        close(output_);
    unlink(errors_path_.c_str());
}

// Stops at an empty pipe or its end. Pieces "sent 4" and "0\nem" give the line "sent 40" and leave
// "em" in partial_; a last line without a newline stays there.
void ChildProgram::read_what_came()
{
    char buffer[4096];
    ssize_t got;
    while (output_ >= 0 && (got = read(output_, buffer, sizeof buffer)) > 0) {
        partial_.append(buffer, size_t(got));
        for (size_t end; (end = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
    }
}

const std::vector<std::string> &ChildProgram::lines()
{
    read_what_came();
    return lines_;
}

std::string ChildProgram::wait_for_line(const std::string &prefix, double seconds)
{
    std::string found;
    wait_until(
        [&] {
            // Searches from the first line on each try, so a line read earlier still matches.
            for (const std::string &line : lines())
                if (line.rfind(prefix, 0) == 0) {
                    found = line;
                    return true;
                }
            return false;
        },
        "a line beginning \"" + prefix + "\"", seconds);
    return found;
}

std::string ChildProgram::errors() const
{
    return text_of(errors_path_);
}

void ChildProgram::send_signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

Ending ChildProgram::wait_for_end(double seconds)
{
    GameProcess process{pid_, "", ""};
    Ending ending = ::wait_for_end(process, seconds);
    // Once it has ended, its number may go to another process, which send_signal and the
    // destructor must not hit.
    if (ending.ended)
        pid_ = -1;
    read_what_came();
    return ending;
}
