// A program a network test runs beside the games, the relay or the test
// peer: a child tied to the test (tied_child.h), its standard output read
// line by line as it comes, its errors kept in a file for the failure
// messages. The destructor ends it if it still runs.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "game_process.h"

class ChildProgram {
public:
    explicit ChildProgram(const std::vector<std::string> &command);
    ~ChildProgram();
    ChildProgram(const ChildProgram &) = delete;
    ChildProgram &operator=(const ChildProgram &) = delete;

    pid_t pid() const { return pid_; }

    // The first line that begins with the prefix, once it came, waiting for
    // it at most the given seconds; empty when it did not come.
    std::string wait_for_line(const std::string &prefix, double seconds);
    // Every whole line so far.
    const std::vector<std::string> &lines();
    std::string errors() const;

    void send_signal(int signal);
    // Waits for its end at most the given seconds, and reads what it
    // wrote up to its end.
    Ending wait_for_end(double seconds);

private:
    void read_what_came();

    pid_t pid_ = -1;
    int output_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::string errors_path_;
};
