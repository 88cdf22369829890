// Runs a program that leaks on purpose (leaks/) under valgrind with the
// options and suppressions of the memcheck test, in a private Xvfb, and
// checks that the leaks of our own code are reported while the one made the
// way Mesa's GLX makes it is suppressed:
// suppressions_test --binary LEAKS --log PATH.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "private_display.h"
#include "tied_child.h"
#include "valgrind_command.h"

namespace {

const char *const OURS[] = {"leak_from_our_code", "shm_image_from_our_code"};
const char *const SUPPRESSED = "mesa-glx-shared-image";

// The exit code of the program under valgrind; -1 when it did not exit.
int run(std::vector<std::string> command)
{
    std::vector<char *> words;
    for (std::string &word : command)
        words.push_back(word.data());
    words.push_back(nullptr);
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        execvp(words[0], words.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each "definitely lost" record of the log with the stack under it.
std::vector<std::string> definitely_lost(const std::string &log)
{
    static const std::regex FRAME("^==[0-9]+==\\s+(at|by) ");
    std::vector<std::string> records;
    std::ifstream in(log);
    std::string line;
    bool more = static_cast<bool>(std::getline(in, line));
    while (more) {
        if (line.find("definitely lost in loss record") == std::string::npos) {
            more = static_cast<bool>(std::getline(in, line));
            continue;
        }
        std::string record = line + "\n";
        int frames = 0;
        while ((more = static_cast<bool>(std::getline(in, line))) &&
               std::regex_search(line, FRAME)) {
            record += line + "\n";
            frames++;
        }
        if (frames > 0)
            records.push_back(record);
    }
    return records;
}

bool suppression_used(const std::string &log, const std::string &name)
{
    const std::regex used("used_suppression:\\s+[0-9]+ " + name + "\\b");
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, used))
            return true;
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5 || strcmp(argv[1], "--binary") != 0 || strcmp(argv[3], "--log") != 0) {
        fprintf(stderr, "usage: %s --binary LEAKS --log PATH\n", argv[0]);
        return 2;
    }
    const std::string binary = argv[2], log = argv[4];
    // The program opens its X connection through DISPLAY.
    use_private_display();

    std::vector<std::string> command = valgrind_command(log);
    command.insert(command.begin() + 1, "-v");  // lists the suppressions used
    command.push_back(binary);
    const int code = run(command);
    const std::vector<std::string> lost = definitely_lost(log);

    std::vector<std::string> problems;
    if (code != MEMCHECK_FOUND_ERRORS)
        problems.push_back("valgrind exited with " + std::to_string(code) +
                           ", not with its error code " + std::to_string(MEMCHECK_FOUND_ERRORS));
    for (const char *name : OURS) {
        bool reported = false;
        for (const std::string &record : lost)
            reported = reported || record.find(name) != std::string::npos;
        if (!reported)
            problems.push_back(std::string("the leak in ") + name + " was not reported");
    }
    bool glx_reported = false;
    for (const std::string &record : lost)
        glx_reported = glx_reported || record.find("stand_in_glx_image") != std::string::npos;
    if (glx_reported)
        problems.push_back("the leak made through libGLX_mesa was reported");
    if (!suppression_used(log, SUPPRESSED))
        problems.push_back(std::string("the suppression ") + SUPPRESSED + " was not used");
    if (lost.size() != std::size(OURS))
        problems.push_back(std::to_string(lost.size()) + " leaks reported, " +
                           std::to_string(std::size(OURS)) + " expected");

    for (const std::string &problem : problems)
        printf("suppressions: FAILED: %s\n", problem.c_str());
    if (!problems.empty()) {
        printf("(full log: %s)\n", log.c_str());
        return 1;
    }
    printf("suppressions: our leaks reported, the GLX image suppressed\n");
    return 0;
}
