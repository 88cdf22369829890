#include "private_display.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

#include "tied_child.h"

namespace {

// The screen's size: 1024x768, or WIDTHxHEIGHT from DROMELKA_TEST_SCREEN
// for the tests that need a screen of a given size.
std::string screen_size()
{
    const char *size = getenv("DROMELKA_TEST_SCREEN");
    return std::string(size && *size ? size : "1024x768") + "x24";
}

// The process's own, stopped at exit.
Xvfb own_xvfb;

void stop_own_xvfb()
{
    stop_xvfb(&own_xvfb);
}

}  // namespace

Xvfb start_xvfb()
{
    std::string screen = screen_size();
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(126);
        // -noreset: by default the server resets whenever its last client
        // leaves, and a client that connects during the reset is refused.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    Xvfb xvfb{pid, ":" + number};
    if (number.empty()) {
        stop_xvfb(&xvfb);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    return xvfb;
}

void stop_xvfb(Xvfb *xvfb)
{
    if (xvfb->pid > 0) {
        kill(xvfb->pid, SIGTERM);
        waitpid(xvfb->pid, nullptr, 0);
        xvfb->pid = -1;
    }
}

const std::string &private_display_name()
{
    static const std::string name = [] {
        own_xvfb = start_xvfb();
        atexit(stop_own_xvfb);
        return own_xvfb.name;
    }();
    return name;
}

void use_private_display()
{
    setenv("DISPLAY", private_display_name().c_str(), 1);
}
