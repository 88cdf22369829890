// The processor time of the real game, paced to the screen, in a game over
// the network against the same game on one machine: the computer plays
// every side, so that both draw and decide alike. Round after round, in
// turn: one game with --computer both; then a host with --computer right
// and a game that joins it on loopback with --computer left. Each game's
// processor time of all its threads over a window after a warm-up, a
// second; the medians, and the ratio of each network game to the game on
// one machine.
//
// Usage: network_cpu GAME [--rounds N] [--seconds S]
// Run from the project root (the game reads media/ there), with DISPLAY
// set; the sound goes to a private server.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "private_sound.h"

extern char **environ;

constexpr double WARM_UP_SECONDS = 3;

static pid_t start(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(NULL);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawn(&pid, argv[0], &actions, NULL, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fprintf(stderr, "network_cpu: cannot start %s: %s\n", argv[0], strerror(error));
        exit(1);
    }
    return pid;
}

// Processor time of all the process's threads so far, seconds.
static double cpu_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    // After the name: state, then 10 fields, then utime and stime.
    unsigned long utime = 0, stime = 0;
    if (sscanf(text.c_str() + end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
               &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

static void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
}

// CPU a second of each process over the window that follows the warm-up.
static std::vector<double> measure(const std::vector<pid_t> &pids, double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(WARM_UP_SECONDS));
    std::vector<double> before;
    for (pid_t pid : pids)
        before.push_back(cpu_seconds(pid));
    auto start_time = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    std::vector<double> per_second;
    for (size_t i = 0; i < pids.size(); i++)
        per_second.push_back((cpu_seconds(pids[i]) - before[i]) / wall);
    return per_second;
}

static double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: network_cpu GAME [--rounds N] [--seconds S]\n");
        return 2;
    }
    std::string game = argv[1];
    int rounds = 5;
    double seconds = 10;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--rounds") == 0)
            rounds = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--seconds") == 0)
            seconds = atof(argv[i + 1]);
    }
    for (const auto &[name, value] : game_sound_environment(SOUND_PRIVATE))
        setenv(name.c_str(), value.c_str(), 1);
    std::string port = std::to_string(29000 + getpid() % 900);

    std::vector<double> local, host, joiner;
    printf("round   one machine   host   joiner   (CPU a second, all threads; 1.0 is a core)\n");
    for (int round = 1; round <= rounds; round++) {
        pid_t alone = start({game, "--computer", "both"});
        local.push_back(measure({alone}, seconds)[0]);
        stop(alone);
        pid_t hosting = start({game, "--host", "--no-port-mapping", "--computer", "right", "--port", port});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pid_t joining = start({game, "--join", "127.0.0.1:" + port, "--computer", "left"});
        std::vector<double> both = measure({hosting, joining}, seconds);
        stop(joining);
        stop(hosting);
        host.push_back(both[0]);
        joiner.push_back(both[1]);
        printf("%5d %13.3f %6.3f %8.3f\n", round, local.back(), host.back(), joiner.back());
        fflush(stdout);
    }
    double base = median(local);
    printf("\nmedians over %d rounds of %.0f s: one machine %.3f, host %.3f (%.3f times), "
           "joiner %.3f (%.3f times); goal: at most 1.2 times %s\n",
           rounds, seconds, base, median(host), median(host) / base, median(joiner),
           median(joiner) / base,
           std::max(median(host), median(joiner)) <= 1.2 * base ? "met" : "MISSED");
    return 0;
}
