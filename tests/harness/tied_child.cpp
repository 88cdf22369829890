/*
 * Forks a child that the kernel kills once the thread that forked it ends.
 */
#include "tied_child.h"

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>
#include <unistd.h>

pid_t fork_tied_child()
{
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before the prctl call would trigger no signal.
        if (getppid() != parent)
            _exit(126);
    }
    return pid;
}
