/*
 * Runs a program as a child process with its output sent to temporary files, and lets a test watch
 * it, wait for it, read its output and clean up. Every start ends in the start_command that takes
 * an environment, which returns the process id and both paths. wait_for_end and discard_game reap
 * the child and set pid to -1, so that a later call cannot touch a process number that has since
 * been given to another process. The files stay until discard_game removes them.
 */
#include "game_process.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "wait.h"

namespace {

// A new file under /tmp for one of the game's outputs, open for writing.
int output_file(const char *what, std::string *path)
{
    std::string name = std::string("/tmp/dromelka-") + what + "-XXXXXX";
    // mkstemp writes the chosen letters over the X's in name, so name is the real path only after
    // this call.
    int fd = mkstemp(name.data());
    if (fd < 0)
        throw std::runtime_error(std::string("cannot make a file for the game's ") + what);
    *path = name;
    return fd;
}

}  // namespace

GameProcess start_command(const std::vector<std::string> &command, const std::string &folder,
                          const std::string &display, const std::string &path_front,
                          GameSound sound)
{
    return start_command(command, folder, display, path_front, game_sound_environment(sound));
}

GameProcess start_command(const std::vector<std::string> &command, const std::string &folder,
                          const std::string &display, const std::string &path_front,
                          const Environment &environment)
{
    if (command.empty())
        throw std::invalid_argument("start_command needs a program to run");
    GameProcess game;
    int err = output_file("stderr", &game.stderr_path);
    int out = output_file("stdout", &game.stdout_path);
    // Made before fork(): the child only calls what is safe there.
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    const char *old_path = getenv("PATH");
    // With an empty path_front this would begin with a colon, which stands for the current folder;
    // the child then leaves PATH alone.
    std::string new_path = path_front + ":" + (old_path ? old_path : "/usr/bin:/bin");
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        // A child that cannot start must leave through _exit, or it would run on as a second copy
        // of the test. The test sees 126 for a folder it could not enter and 127 for a program it
        // could not run.
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        if (!path_front.empty())
            setenv("PATH", new_path.c_str(), 1);
        // Set last, so a name given here wins over the DISPLAY and PATH set above; execvp then
        // searches the resulting PATH.
        for (const auto &[name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(err);
    close(out);
    game.pid = pid;
    return game;
}

GameProcess start_game(const std::string &folder, const std::string &display, GameSound sound)
{
    return start_command({DROMELKA_BINARY}, folder, display, "", sound);
}

std::ostream &operator<<(std::ostream &out, const Ending &ending)
{
    if (!ending.ended)
        return out << "still running";
    if (ending.exited)
        return out << "exit code " << ending.code;
    return out << "killed by signal " << ending.signal << " (" << strsignal(ending.signal) << ")";
}

bool has_ended(pid_t pid)
{
    // WNOWAIT leaves the exit status for wait_for_end to collect. While the child still runs,
    // waitid also returns 0 but leaves si_pid at zero, hence the second comparison.
    siginfo_t end{};
    return waitid(P_PID, pid, &end, WEXITED | WNOHANG | WNOWAIT) == 0 && end.si_pid == pid;
}

Ending wait_for_end(GameProcess &game, double seconds)
{
    Ending ending;
    if (game.pid <= 0)
        return ending;
    int status = 0;
    // When time runs out pid is kept, so the caller can wait again or discard the game.
    if (!wait_until([&] { return waitpid(game.pid, &status, WNOHANG) == game.pid; },
                    "the game to end", seconds))
        return ending;
    game.pid = -1;
    ending.ended = true;
    ending.exited = WIFEXITED(status);
    ending.code = ending.exited ? WEXITSTATUS(status) : -1;
    ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return ending;
}

std::string text_of(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string stderr_of(const GameProcess &game)
{
    return text_of(game.stderr_path);
}

std::string stdout_of(const GameProcess &game)
{
    return text_of(game.stdout_path);
}

void discard_game(GameProcess &game)
{
    if (game.pid > 0) {
        kill(game.pid, SIGKILL);
        // Waits without a time limit, since SIGKILL cannot be caught or ignored, and leaves no
        // zombie behind.
        waitpid(game.pid, nullptr, 0);
        game.pid = -1;
    }
    for (std::string *path : {&game.stderr_path, &game.stdout_path}) {
        if (!path->empty())
            unlink(path->c_str());
        // An emptied path makes a second discard_game do nothing.
        path->clear();
    }
}

long resident_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    // From "VmRSS:    5120 kB" the loop returns 5120, as stol skips the spaces and stops at the
    // unit. A process that has ended but is not yet reaped has no such line and gives -1.
    return -1;
}
