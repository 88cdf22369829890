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

GameProcess start_command(const std::vector<std::string> &command, const std::string &folder,
                          const std::string &display, const std::string &path_front,
                          GameSound sound)
{
    if (command.empty())
        throw std::invalid_argument("start_command needs a program to run");
    GameProcess game;
    char path[] = "/tmp/dromelka-stderr-XXXXXX";
    int err = mkstemp(path);
    if (err < 0)
        throw std::runtime_error("cannot make a file for the game's stderr");
    game.stderr_path = path;
    // Made before fork(): the child only calls what is safe there.
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    const auto sound_environment = game_sound_environment(sound);
    const char *old_path = getenv("PATH");
    std::string new_path = path_front + ":" + (old_path ? old_path : "/usr/bin:/bin");
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        if (!path_front.empty())
            setenv("PATH", new_path.c_str(), 1);
        for (const auto &[name, value] : sound_environment)
            setenv(name.c_str(), value.c_str(), 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(err);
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
    siginfo_t end{};
    return waitid(P_PID, pid, &end, WEXITED | WNOHANG | WNOWAIT) == 0 && end.si_pid == pid;
}

Ending wait_for_end(GameProcess &game, double seconds)
{
    Ending ending;
    if (game.pid <= 0)
        return ending;
    int status = 0;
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

void discard_game(GameProcess &game)
{
    if (game.pid > 0) {
        kill(game.pid, SIGKILL);
        waitpid(game.pid, nullptr, 0);
        game.pid = -1;
    }
    if (!game.stderr_path.empty())
        unlink(game.stderr_path.c_str());
    game.stderr_path.clear();
}

long resident_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
