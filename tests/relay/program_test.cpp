// The relay program as the benchmark and the network tests will run it: its
// command line, the port it prints, what it forwards, its signals and its
// counters at the end. Deadlines only end a test that would hang; the one
// time checked is a lower bound.
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "case_name.h"
#include "tied_child.h"
#include "udp.h"
#include "wait.h"

namespace {

// The relay runs here as a child process, with its stdout and stderr in pipes, and is driven by
// its arguments, signals and UDP datagrams over loopback. start_relay opens a socket for each
// side, starts the program and polls its output until the first line gives the port; relayed then
// sends through it and waits at the far end. A test lets wait_for_end collect the status and the
// last output before it looks at exit_code or counters_of, and finishes with stop_program or
// stop_relay, which release the descriptors.
constexpr double DEADLINE_SECONDS = 60;

// The program running, its output read as it comes.
struct Program {
    pid_t pid;
    int out;   // its stdout and stderr, read without blocking
    int err;
    // All the output so far, never cut down: the first line and the counters are both looked up in
    // it from its start.
    std::string out_text;
    std::string err_text;
    int status;   // as waitpid gives it, once it has ended
    // Set once waitpid has collected the child. From then on the pid may belong to another
    // process, so stop_program must not signal it.
    bool ended;
};

// The caller owns the result and hands it to stop_program once, which collects the child if need
// be and closes both read ends.
Program start_program(const std::vector<std::string> &arguments)
{
    int out[2];
    int err[2];
    // Close-on-exec keeps the pipes' own descriptors out of the program. The copies dup2 makes
    // below do not inherit the flag, so stdout and stderr stay open across execv.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe");
    pid_t pid = fork_tied_child();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The pointers lead into the strings of arguments, which outlive the call to execv. The
        // list must end in a null pointer, and execv leaves the strings unchanged, which is why
        // the casts are harmless.
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(RELAY_PROGRAM));
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        execv(RELAY_PROGRAM, argv.data());
        // Reached only if execv failed. _exit leaves without running the exit handlers or flushing
        // the stdio buffers copied from the test process; 127 matches no exit code expected here.
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Only the read ends stop blocking. The write ends are separate open files, so the program
    // still writes to ordinary blocking pipes.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    return Program{pid, out[0], err[0], "", "", 0, false};
}

// What waits in one pipe, without blocking.
void read_pipe(int fd, std::string *text)
{
    char buffer[4096];
    // At most 1000 reads of 4096 bytes, about 4 MB a call, so a program that writes without pause
    // cannot keep the test here past its deadline.
    for (int i = 0; i < 1000; i++) {
        ssize_t size = read(fd, buffer, sizeof buffer);
        // Zero is the end of the pipe and a negative size mostly means nothing is waiting; either
        // way the caller may simply ask again later.
        if (size <= 0)
            return;
        text->append(buffer, size_t(size));
    }
}

void read_output(Program *program)
{
    read_pipe(program->out, &program->out_text);
    read_pipe(program->err, &program->err_text);
}

// Waits for the program's end and the last of its output.
Waited wait_for_end(Program *program)
{
    Waited ended = wait_until(
        [&] {
            // Read at every poll, because a program blocked on a full pipe would never come to its
            // end.
            read_output(program);
            // With WNOHANG waitpid gives 0 while the child runs and its pid once it has ended, and
            // only then fills in the status.
            program->ended = waitpid(program->pid, &program->status, WNOHANG) == program->pid;
            return program->ended;
        },
        "the relay's end", DEADLINE_SECONDS);
    // Whatever it wrote last is in the pipes now that it has ended.
    read_output(program);
    return ended;
}

void stop_program(Program *program)
{
    if (!program->ended) {
        kill(program->pid, SIGKILL);
        // This wait may block, since SIGKILL cannot be caught or ignored. It also keeps the child
        // from staying behind as a zombie.
        waitpid(program->pid, &program->status, 0);
        program->ended = true;
    }
    close(program->out);
    close(program->err);
}

int exit_code(const Program &program)
{
    // A death by signal reads as in a shell: SIGKILL, signal 9, gives 137. Before the program has
    // ended the status is still its initial 0 and means nothing.
    return WIFEXITED(program.status) ? WEXITSTATUS(program.status) : 128 + WTERMSIG(program.status);
}

// The address of "listening ADDRESS" on the first line, once it is there.
bool listening_address(Program *program, Address *address)
{
    read_output(program);
    size_t end = program->out_text.find('\n');
    if (end == std::string::npos)
        return false;
    std::string line = program->out_text.substr(0, end);
    std::string error;
    // rfind from position 0 asks whether the line begins with the word, and 10 is the length of
    // "listening " with its space.
    return line.rfind("listening ", 0) == 0 && parse_address(line.substr(10), address, &error);
}

// The "name value" lines after the first.
std::map<std::string, uint64_t> counters_of(const std::string &out)
{
    std::map<std::string, uint64_t> counters;
    // Starting at the first newline skips the line with the address.
    size_t start = out.find('\n');
    while (start != std::string::npos && start + 1 < out.size()) {
        // A last line without a newline gives npos here; substr then stops at the end of the text,
        // and the loop ends as start becomes npos.
        size_t end = out.find('\n', start + 1);
        std::string line = out.substr(start + 1, end - start - 1);
        size_t space = line.find(' ');
        if (space != std::string::npos)
            counters[line.substr(0, space)] = std::stoull(line.substr(space + 1));
        start = end;
    }
    return counters;
}

// Started against a target of the test's, its port read from the first line.
struct Running {
    UdpEnd target;
    UdpEnd client;
    Program program;
    // Where clients send to. The relay is told to listen on port 0, so the real port is known only
    // from its output.
    Address front;
};

::testing::AssertionResult start_relay(Running *running, std::vector<std::string> options)
{
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
    // target must be open before the program starts, as its address goes on the command line.
    running->target = open_udp_end("127.0.0.1:0");
    running->client = open_udp_end("127.0.0.1:0");
    if (running->target.fd < 0 || running->client.fd < 0)
        return testing::AssertionFailure() << "no UDP socket for the test";
    std::vector<std::string> arguments = {"--listen", "127.0.0.1:0", "--to",
                                          address_text(running->target.address)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    running->program = start_program(arguments);
    Waited listening = wait_until([&] { return listening_address(&running->program, &running->front); },
                                  "the line the relay listens on", DEADLINE_SECONDS);
    // A relay that refuses its options never prints the line, so its stderr is added to say why.
    if (!listening)
        return testing::AssertionFailure() << listening.failure << "; stderr: " << running->program.err_text;
    return testing::AssertionSuccess();
}

void stop_relay(Running *running)
{
    stop_program(&running->program);
    close_udp_end(&running->client);
    close_udp_end(&running->target);
}

// Sends a datagram and waits for it at the other end; the sender's address
// as it came.
::testing::AssertionResult relayed(const UdpEnd &from, const Address &to, const UdpEnd &at,
                                   const std::string &datagram, Address *sender = nullptr)
{
    // Sent once and never again, so a datagram the relay drops shows up as a missed deadline.
    if (!send_datagram(from, to, datagram))
        return testing::AssertionFailure() << "could not send '" << datagram << "'";
    std::string received;
    Waited arrived = wait_until([&] { return receive_datagram(at, &received, sender); },
                                "'" + datagram + "' through the relay", DEADLINE_SECONDS);
    if (!arrived)
        return testing::AssertionFailure() << arrived.failure;
    // The first datagram to arrive must be the one just sent; a second copy of an earlier one,
    // still waiting in the socket, would fail the next call.
    if (received != datagram)
        return testing::AssertionFailure() << "'" << received << "' came for '" << datagram << "'";
    return testing::AssertionSuccess();
}

TEST(RelayProgram, HelpGoesToStdoutWithExitZero)
{
    Program program = start_program({"--help"});
    Waited ended = wait_for_end(&program);
    ASSERT_TRUE(ended) << ended.failure;
    EXPECT_EQ(exit_code(program), 0);
    EXPECT_EQ(program.err_text, "");
    for (const char *option : {"--listen", "--to", "--seconds", "--round-trip", "--jitter", "--loss",
                               "--duplicate", "--reorder", "--outage", "--on-demand-outage", "--seed"})
        EXPECT_NE(program.out_text.find(option), std::string::npos) << option;
    stop_program(&program);
}

struct Wrong {
    const char *name;
    std::vector<std::string> arguments;
    // In the table 2 stands for a command line that is wrong in itself, and 1 for a well-formed
    // one whose target is not allowed.
    int code;
    const char *named;   // what stderr must name
};

class RelayProgramWrong : public testing::TestWithParam<Wrong> {};

TEST_P(RelayProgramWrong, IsNamedOnStderrAndEndsAtOnce)
{
    Program program = start_program(GetParam().arguments);
    Waited ended = wait_for_end(&program);
    ASSERT_TRUE(ended) << ended.failure;
    EXPECT_EQ(exit_code(program), GetParam().code) << program.err_text;
    EXPECT_NE(program.err_text.find(GetParam().named), std::string::npos) << program.err_text;
    // No "listening" line may come out: the arguments are refused before the relay announces
    // itself.
    EXPECT_EQ(program.out_text, "");
    stop_program(&program);
}

// Complete in itself, so that each case built on it is wrong in one way only. With one second to
// run, a relay that took the bad option by mistake would soon end and fail on its exit code
// instead of hanging.
const std::vector<std::string> GOOD = {"--listen", "127.0.0.1:0", "--to", "127.0.0.1:9",
                                       "--seconds", "1"};

std::vector<std::string> good_and(std::vector<std::string> more)
{
    std::vector<std::string> arguments = GOOD;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// NoValue puts its option last, so that nothing follows to be taken as the value. ZeroSeconds
// gives --seconds a second time, after the good one. Cases that lack an option or change an
// address are written out in full.
INSTANTIATE_TEST_SUITE_P(
    Options, RelayProgramWrong,
    testing::Values(Wrong{"UnknownOption", good_and({"--bogus"}), 2, "--bogus"},
                    Wrong{"StrayArgument", good_and({"stray"}), 2, "stray"},
                    Wrong{"LossAboveOne", good_and({"--loss", "1.5"}), 2, "1.5"},
                    Wrong{"NegativeJitter", good_and({"--jitter", "-3"}), 2, "-3"},
                    Wrong{"OutageWithoutLength", good_and({"--outage", "3"}), 2, "--outage"},
                    Wrong{"SeedNotANumber", good_and({"--seed", "x"}), 2, "x"},
                    Wrong{"NoValue", good_and({"--round-trip"}), 2, "--round-trip"},
                    Wrong{"NamedAddress",
                          {"--listen", "localhost:0", "--to", "127.0.0.1:9", "--seconds", "1"}, 2,
                          "localhost"},
                    Wrong{"NoTarget", {"--listen", "127.0.0.1:0", "--seconds", "1"}, 2, "--to"},
                    Wrong{"NoSeconds", {"--listen", "127.0.0.1:0", "--to", "127.0.0.1:9"}, 2,
                          "--seconds"},
                    Wrong{"ZeroSeconds", good_and({"--seconds", "0"}), 2, "--seconds"},
                    Wrong{"TargetOffThisMachine",
                          {"--listen", "127.0.0.1:0", "--to", "10.0.0.1:9", "--seconds", "1"}, 1,
                          "10.0.0.1:9"}),
    CaseName());

TEST(RelayProgram, ForwardsBothWaysAndCountsWhatItDidWhenTerminated)
{
    Running running{};
    // 600 seconds is far beyond what the test needs, so that it is the signal that ends the relay.
    ASSERT_TRUE(start_relay(&running, {"--seconds", "600", "--round-trip", "20"}));
    const int DATAGRAMS = 3;
    for (int i = 0; i < DATAGRAMS; i++) {
        Address source{};
        std::string there = "there " + std::to_string(i);
        ASSERT_TRUE(relayed(running.client, running.front, running.target, there, &source));
        // The relay reaches the target from a port other than the one it listens on. A reply sent
        // to that port has to find its way back to the client.
        EXPECT_NE(address_port(source), address_port(running.front));
        ASSERT_TRUE(relayed(running.target, source, running.client, "back " + std::to_string(i)));
    }
    kill(running.program.pid, SIGTERM);
    Waited ended = wait_for_end(&running.program);
    ASSERT_TRUE(ended) << ended.failure;
    EXPECT_EQ(exit_code(running.program), 0) << running.program.err_text;

    std::map<std::string, uint64_t> counters = counters_of(running.program.out_text);
    for (const char *direction : {"upstream", "downstream"}) {
        std::string prefix = std::string(direction) + "_";
        EXPECT_EQ(counters[prefix + "packets_in"], uint64_t(DATAGRAMS)) << direction;
        EXPECT_EQ(counters[prefix + "packets_forwarded"], uint64_t(DATAGRAMS)) << direction;
        // Compared with each other because the lengths differ by direction: three times "there 0"
        // is 21 bytes, three times "back 0" is 18.
        EXPECT_EQ(counters[prefix + "bytes_forwarded"], counters[prefix + "bytes_in"]) << direction;
        // count, not the index operator, which would add a missing counter as 0 and hide that it
        // was never printed.
        EXPECT_EQ(counters.count(prefix + "dropped_by_outage"), 1u) << direction;
    }
    EXPECT_EQ(counters.count("dropped_by_client_limit"), 1u);
    stop_relay(&running);
}

TEST(RelayProgram, EndsByItselfAfterItsSecondsWithItsCounters)
{
    // Taken before the program starts, so the span measured covers the relay's whole run and
    // cannot be shorter than it.
    auto started = std::chrono::steady_clock::now();
    Running running{};
    ASSERT_TRUE(start_relay(&running, {"--seconds", "1.5"}));
    Waited ended = wait_for_end(&running.program);
    ASSERT_TRUE(ended) << ended.failure;
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
    EXPECT_EQ(exit_code(running.program), 0) << running.program.err_text;
    std::map<std::string, uint64_t> counters = counters_of(running.program.out_text);
    // Checked before any lookup by index, which could add an entry. A counter added to or removed
    // from the output changes this number.
    EXPECT_EQ(counters.size(), 21u) << running.program.out_text;
    EXPECT_EQ(counters["upstream_packets_in"], 0u);
    stop_relay(&running);
}

TEST(RelayProgram, Sigusr1StartsAnOutageThatDropsUntilItEnds)
{
    Running running{};
    ASSERT_TRUE(start_relay(&running, {"--seconds", "600", "--on-demand-outage", "3"}));
    Address source{};
    // Besides showing that the relay works, this learns the address to which the target must send
    // its datagram during the outage.
    ASSERT_TRUE(relayed(running.client, running.front, running.target, "before", &source));

    kill(running.program.pid, SIGUSR1);
    // A signal is handled at some later moment, so without waiting for the note "during" could
    // slip through before the outage began.
    Waited noted = wait_until(
        [&] {
            read_output(&running.program);
            return running.program.err_text.find("outage of 3 s") != std::string::npos;
        },
        "the relay's note of the outage", DEADLINE_SECONDS);
    ASSERT_TRUE(noted) << noted.failure;

    // Sent straight after the note, well within the three seconds; then one
    // a tenth of a second until one gets through, after the outage.
    ASSERT_TRUE(send_datagram(running.client, running.front, "during"));
    ASSERT_TRUE(send_datagram(running.target, source, "during, back"));
    std::vector<std::string> at_target;
    Waited through = wait_until(
        [&] {
            std::string bytes;
            // The target is emptied before another "after" is sent, so the loop stops at the first
            // poll that finds something there.
            while (at_target.size() < 1000 && receive_datagram(running.target, &bytes))
                at_target.push_back(bytes);
            if (!at_target.empty())
                return true;
            send_datagram(running.client, running.front, "after");
            return false;
        },
        "a datagram through after the outage", DEADLINE_SECONDS, 0.1);
    ASSERT_TRUE(through) << through.failure;
    // "during" was sent ahead of each "after", so had it been delayed and not dropped, it would
    // show up here.
    for (const std::string &datagram : at_target)
        EXPECT_EQ(datagram, "after");
    std::string at_client;
    // One look without waiting is enough, as the outage has run its three seconds since that reply
    // was sent.
    EXPECT_FALSE(receive_datagram(running.client, &at_client)) << at_client;

    kill(running.program.pid, SIGTERM);
    Waited ended = wait_for_end(&running.program);
    ASSERT_TRUE(ended) << ended.failure;
    EXPECT_EQ(exit_code(running.program), 0) << running.program.err_text;
    std::map<std::string, uint64_t> counters = counters_of(running.program.out_text);
    // Exactly one went downstream in the outage. Upstream the number depends on how many "after"
    // datagrams were sent before it ended, so only a minimum is sure.
    EXPECT_EQ(counters["downstream_dropped_by_outage"], 1u);
    EXPECT_GE(counters["upstream_dropped_by_outage"], 1u);
    // With no loss asked for, an upstream packet is either forwarded, as "before" was, or dropped
    // by the outage, and the two must add up.
    EXPECT_EQ(counters["upstream_packets_in"],
              counters["upstream_packets_forwarded"] + counters["upstream_dropped_by_outage"]);
    stop_relay(&running);
}

} // namespace
