// The built game started as a player starts it: from a folder, on a display,
// with its stderr kept for the checks.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "private_sound.h"
#include "tied_child.h"

struct GameProcess {
    pid_t pid = -1;
    std::string stderr_path;
    std::string stdout_path;
};

// What a game's environment gets beside DISPLAY and PATH, name and value.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts the built game with folder as its working directory. display is
// the DISPLAY it gets; an empty one leaves DISPLAY unset. Its sound goes to
// the test's private server, or nowhere (private_sound.h).
GameProcess start_game(const std::string &folder, const std::string &display,
                       GameSound sound = SOUND_PRIVATE);
// The same for any command, its first word looked up in PATH, with the
// folder path_front put before PATH when it is not empty: how a desktop runs
// an entry's Exec line. A command that runs the game through another
// program, such as valgrind, gives that program's process id.
GameProcess start_command(const std::vector<std::string> &command, const std::string &folder,
                          const std::string &display, const std::string &path_front = "",
                          GameSound sound = SOUND_PRIVATE);
// The same with the environment of a game on another machine of the test
// (machine.h) in place of the sound's.
GameProcess start_command(const std::vector<std::string> &command, const std::string &folder,
                          const std::string &display, const std::string &path_front,
                          const Environment &environment);

struct Ending {
    bool ended = false;     // false: still running when the wait gave up
    bool exited = false;    // ended by returning or exit(), not by a signal
    int code = -1;          // exit code when exited
    int signal = 0;         // the signal that ended it otherwise
};
std::ostream &operator<<(std::ostream &out, const Ending &ending);

// Whether the process has ended, without reaping it.
bool has_ended(pid_t pid);

// Waits for the game to end, for at most the given seconds.
Ending wait_for_end(GameProcess &game, double seconds);

std::string stderr_of(const GameProcess &game);
std::string stdout_of(const GameProcess &game);

// The whole text of a file; empty when it cannot be read.
std::string text_of(const std::string &path);

// The process's resident memory (VmRSS) in KiB; -1 when it cannot be read.
long resident_kib(pid_t pid);

// Ends the game if it still runs (a test that failed half way) and removes
// its stderr and stdout files.
void discard_game(GameProcess &game);
