// The game's command line, on the real binary and without any display:
// the help and the version on stdout with exit code 0, a wrong option or
// argument named on stderr with a pointer to --help and exit code 2, all
// before any window is asked for.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_process.h"

namespace {

struct Answer {
    int code = -1;
    std::string out, err;
};

// The built game with these arguments, DISPLAY unset, from a folder without
// media: whatever it says, it says before needing either. The prefix's
// words run it (as "unshare --net" does, in a network of its own).
Answer run_game(const std::vector<std::string> &arguments, const std::string &prefix = "")
{
    char folder[] = "/tmp/dromelka-cli-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    std::string out = std::string(folder) + "/out", err = std::string(folder) + "/err";
    std::string command = "cd '" + std::string(folder) + "' && " + prefix + " env -u DISPLAY '" +
                          std::string(DROMELKA_BINARY) + "'";
    for (const std::string &argument : arguments)
        command += " '" + argument + "'";
    command += " >'" + out + "' 2>'" + err + "'";
    int status = std::system(command.c_str());
    Answer run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text_of(out), text_of(err)};
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
    return run;
}

struct Call {
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> out;  // pieces stdout holds; none: empty
    std::vector<std::string> err;  // pieces stderr holds; none: empty
};

const Call CALLS[] = {
    {{"--help"}, 0,
     {"Usage: dromelka", "--computer SIDE", "--level LEVEL", "easy", "normal", "hard", "auto",
      "--host", "--join", "--port N", "29190", "--no-port-mapping", "UPnP-IGD, NAT-PMP, PCP",
      "--unpaced", "--help", "--version"},
     {}},
    {{"--unpaced", "--help"}, 0, {"Usage: dromelka"}, {}},
    {{"--version"}, 0, {"dromelka " DROMELKA_VERSION "\n"}, {}},
    {{"--unpace"}, 2, {}, {"'--unpace'", "dromelka --help"}},
    {{"-h"}, 2, {}, {"'-h'", "dromelka --help"}},
    {{"left"}, 2, {}, {"'left'", "dromelka --help"}},
    {{"--unpaced", "extra"}, 2, {}, {"'extra'", "dromelka --help"}},
    {{"--computer"}, 2, {}, {"'--computer'", "dromelka --help"}},
    {{"--computer", "middle"}, 2, {}, {"'middle'", "left, right or both", "dromelka --help"}},
    {{"--computer=up"}, 2, {}, {"'up'", "left, right or both"}},
    {{"--computer", "right", "--level", "expert"}, 2, {},
     {"'expert'", "easy, normal, hard or auto"}},
    {{"--computer", "both", "--level"}, 2, {}, {"'--level'", "dromelka --help"}},
    {{"--level", "hard"}, 2, {}, {"--computer", "dromelka --help"}},
    {{"--computer", "right", "--help"}, 0, {"Usage: dromelka"}, {}},
    {{"--host", "--join"}, 2, {}, {"'--join'", "not both"}},
    {{"--port", "80000", "--host"}, 2, {}, {"'80000'", "1 to 65535"}},
    {{"--port", "4000"}, 2, {}, {"--host or --join"}},
    {{"--join", "--no-port-mapping"}, 2, {}, {"'--host'", "host's"}},
    {{"--host", "--computer", "left"}, 2, {}, {"right side", "--computer right"}},
    {{"--join", "--computer", "both"}, 2, {}, {"left side", "--computer left"}},
    // Addresses and ports the game cannot use, and options that clash.
    {{"--help"}, 0, {"IPv4 only"}, {}},
    {{"--join", "::1"}, 2, {}, {"'::1'", "IPv4 only"}},
    {{"--join", "[::1]:29190"}, 2, {}, {"'[::1]:29190'", "IPv4 only"}},
    {{"--join=fe80::1"}, 2, {}, {"'fe80::1'", "IPv4 only"}},
    {{"--join", "127.0.0.1:99999"}, 2, {}, {"the port is a number from 1 to 65535, not '99999'"}},
    {{"--join", "127.0.0.1:0"}, 2, {}, {"the port is a number from 1 to 65535, not '0'"}},
    {{"--port", "99999", "--join"}, 2, {}, {"the port is a number from 1 to 65535, not '99999'"}},
    {{"--port", "0", "--host"}, 2, {}, {"the port is a number from 1 to 65535, not '0'"}},
    {{"--port", "+29190", "--host"}, 2, {}, {"not '+29190'"}},
    {{"--port", " 29190", "--host"}, 2, {}, {"not ' 29190'"}},
    {{"--port", "", "--host"}, 2, {}, {"not ''"}},
    {{"--join", "127.0.0.1:"}, 2, {}, {"'127.0.0.1:'", "port after the colon is missing"}},
    {{"--join", "127.0.0.1:+5"}, 2, {}, {"not '+5'"}},
    {{"--join", ":4000"}, 2, {}, {"':4000'", "no host"}},
    {{"--host", "--host"}, 2, {}, {"hosted once", "'--host' and '--host'"}},
    {{"--join", "A", "--join", "B"}, 2, {}, {"one address", "'--join A' and '--join B'"}},
    {{"--join", "--join=B"}, 2, {}, {"one address", "'--join' and '--join B'"}},
    {{"--host", "--port", "1", "--port", "2"}, 2, {}, {"one port", "'--port 1' and '--port 2'"}},
    {{"--join", "h:4000", "--port", "5000"}, 2, {}, {"one port", "'--join h:4000' and '--port 5000'"}},
    {{"--port=5000", "--join=h:4000"}, 2, {}, {"one port", "'--join h:4000' and '--port 5000'"}},
};

std::string shown(const std::vector<std::string> &arguments)
{
    std::string text = "dromelka";
    for (const std::string &argument : arguments)
        text += " " + argument;
    return text;
}

TEST(CommandLine, EachCallAnswersBeforeAnyWindow)
{
    for (const Call &call : CALLS) {
        SCOPED_TRACE(shown(call.arguments));
        Answer run = run_game(call.arguments);
        EXPECT_EQ(run.code, call.code) << run.err;
        if (call.out.empty()) {
            EXPECT_EQ(run.out, "");
        }
        for (const std::string &piece : call.out)
            EXPECT_NE(run.out.find(piece), std::string::npos) << run.out;
        if (call.err.empty()) {
            EXPECT_EQ(run.err, "");
        }
        for (const std::string &piece : call.err)
            EXPECT_NE(run.err.find(piece), std::string::npos) << run.err;
    }
}

// A name no machine has: the game says so. The name is looked up in a
// network namespace of the test's own, which has no network at all, so no
// question goes to the machine's name servers.
TEST(CommandLine, AHostNameNotFoundIsSaid)
{
    if (geteuid() != 0 || std::system("unshare --net true 2>/dev/null") != 0)
        GTEST_SKIP() << "a network namespace of the test's own needs root and unshare";
    for (const char *address : {"no-such-host.invalid", "no-such-host.invalid:4000"}) {
        SCOPED_TRACE(address);
        Answer run = run_game({"--join", address}, "unshare --net");
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_NE(run.err.find("the host 'no-such-host.invalid' was not found"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("no address to join"), std::string::npos) << run.err;
    }
}

// Good options let the game go on to start: without a display it stops
// there, as it would without any option.
TEST(CommandLine, GoodOptionsGoOnToTheWindow)
{
    const std::vector<std::string> good[] = {
        {"--unpaced"},
        {"--computer", "right"},
        {"--computer=left", "--level=easy"},
        {"--computer", "right", "--level", "auto"},
        {"--level", "hard", "--computer", "both", "--unpaced"},
    };
    for (const std::vector<std::string> &arguments : good) {
        SCOPED_TRACE(shown(arguments));
        Answer run = run_game(arguments);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("cannot open the 800x600 window"), std::string::npos) << run.err;
    }
}

}  // namespace
