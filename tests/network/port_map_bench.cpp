// The figures of the host's ask of the router, in the lab of the tests
// (router_lab.h): the time from the start to the mapping made by each way,
// p50 and p99 over many runs; the time the caller waits for the start (the
// window's wait); the time until the host says no router answered; and
// what the host's board says in each case of the lab. A measurement, not
// a test: scripts/bench --port-mapping [RUNS].
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "child_program.h"
#include "router_lab.h"

namespace {

// What one run of the probe program reported. The -1 stands where its output gave no figure, so a
// run that never printed its line cannot pass for a quick one of 0 ms.
struct Probe {
    double answered = -1, start_ms = -1;
    int renewals = 0;
    std::string way, board;
};

// Runs the program once at the place and picks the figures out of its text by search, so the order
// of its lines does not matter. A line that is missing leaves the defaults in Probe.
Probe probe(const RouterLab &lab, const char *program, LabPlace place,
            const std::vector<std::string> &options = {})
{
    std::vector<std::string> command = {program};
    command.insert(command.end(), options.begin(), options.end());
    std::string said;
    lab.run(place, command, &said);
    Probe result;
    // The %31s below leaves the last byte for the terminating zero. If the line is missing the way
    // stays empty, which timings counts as another way than the expected one.
    char way[32] = "";
    const char *line = strstr(said.c_str(), "start_returned_ms=");
    if (line)
        sscanf(line, "start_returned_ms=%lf answered_s=%lf way=%31s", &result.start_ms,
               &result.answered, way);
    result.way = way;
    const char *renewed = strstr(said.c_str(), "renewals=");
    if (renewed)
        sscanf(renewed, "renewals=%d", &result.renewals);
    const char *board = strstr(said.c_str(), "board: ");
    // "board: " is 7 characters; strcspn stops at the newline or at the end of the text, so a last
    // line without a newline is taken whole.
    if (board)
        result.board = std::string(board + 7, strcspn(board + 7, "\n"));
    return result;
}

// The nearest-rank percentile: a value really measured, not one interpolated. It sorts a copy, and
// needs at least one value.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Rounds the rank up, then counts from zero. Of 50 values p 0.5 gives 25.999999, cut to 25,
    // index 24; p 0.99 gives 50.499999, cut to 50, index 49, the longest.
    size_t at = (size_t)(p * (double)values.size() + 0.999999) - 1;
    return values[std::min(at, values.size() - 1)];
}

// One row of the first table. Runs that went another way stay in the percentiles, and their number
// is printed after the row.
void timings(RouterLab &lab, const char *program, const char *name, unsigned answers,
             const char *expected_way, int runs)
{
    lab.answer(answers);
    std::vector<double> answered, start;
    int wrong = 0;
    for (int i = 0; i < runs; i++) {
        Probe p = probe(lab, program, HOME_0);
        if (p.way != expected_way)
            wrong++;
        // The program gives this one in seconds and the start in milliseconds; the table has both
        // in milliseconds.
        answered.push_back(p.answered * 1000);
        start.push_back(p.start_ms);
    }
    printf("| %s | %d | %.1f | %.1f | %.3f | %.3f |%s\n", name, runs, percentile(answered, 0.5),
           percentile(answered, 0.99), percentile(start, 0.5), percentile(start, 0.99),
           wrong ? (" " + std::to_string(wrong) + " runs by another way").c_str() : "");
    fflush(stdout);
}

// One row of the second table, from a single run, with the answer left in seconds.
void diagnosis(RouterLab &lab, const char *program, const char *name, LabPlace place,
               unsigned answers, const std::vector<std::string> &options = {})
{
    lab.answer(answers);
    Probe p = probe(lab, program, place, options);
    printf("| %s | %s | %.2f | %s", name, p.way.c_str(), p.answered, p.board.c_str());
    printf(p.renewals ? " (renewed %d times) |\n" : " |\n", p.renewals);
    fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: port_map_bench PORT_MAP_PROBE [RUNS]\n");
        return 2;
    }
    const char *program = argv[1];
    int runs = argc > 2 ? atoi(argv[2]) : 50;
    RouterLab lab;
    if (!lab.made()) {
        fprintf(stderr, "port_map_bench: no lab: %s\n", lab.why().c_str());
        return 1;
    }
    printf("From the start to the router's answer, ms, over %d runs (p99 of 50 is the longest);\n"
           "the caller's wait for start_port_map, ms (the window's wait):\n\n", runs);
    printf("| way | runs | answer p50 | answer p99 | start's wait p50 | start's wait p99 |\n");
    printf("| --- | --- | --- | --- | --- | --- |\n");
    timings(lab, program, "PCP (all three served)", ANSWER_ALL, "pcp", runs);
    timings(lab, program, "NAT-PMP (PCP dropped, UPnP off)", ANSWER_NAT_PMP, "nat-pmp", runs);
    timings(lab, program, "UPnP-IGD (PCP and NAT-PMP off)", ANSWER_UPNP, "upnp", runs);
    // A fifth of the runs, 10 of 50, as each waits for the host to give up; never under one, since
    // percentile needs a value.
    timings(lab, program, "no router answering: said", 0, "none", std::max(1, runs / 5));
    timings(lab, program, "UPnP found, its control port silent: said", ANSWER_UPNP_SEARCH,
            "none", std::max(1, runs / 10));

    printf("\nWhat the host's board says of the router, case by case:\n\n");
    printf("| case | way | answered, s | the board |\n| --- | --- | --- | --- |\n");
    diagnosis(lab, program, "every way served", HOME_0, ANSWER_ALL);
    diagnosis(lab, program, "NAT-PMP alone", HOME_0, ANSWER_NAT_PMP);
    diagnosis(lab, program, "UPnP-IGD alone", HOME_0, ANSWER_UPNP);
    diagnosis(lab, program, "no router answering", HOME_0, 0);
    diagnosis(lab, program, "behind the provider's shared address", CGN_HOME, ANSWER_ALL);
    // Takes the port for an hour by NAT-PMP, which gets through because the case before left every
    // way answering.
    lab.run(HOME_2, {"natpmpc", "-a", "29190", "29190", "udp", "3600"});
    diagnosis(lab, program, "port held by another machine", HOME_0, ANSWER_ALL);
    diagnosis(lab, program, "port held by another machine, UPnP-IGD alone", HOME_0, ANSWER_UPNP);
    lab.restart_home_router({});  // the other machine's mapping gone
    {
        // The case before left UPnP alone answering, and the first host is started without
        // diagnosis, which would set the ways.
        lab.answer(ANSWER_ALL);
        ChildProgram first([&] {
            std::vector<std::string> command = lab.run_on(HOME_0);
            for (const char *word : {program, "--hold", "5"})
                command.push_back(word);
            return command;
        }());
        // The first host must have its answer before the second asks, or either could get the
        // port.
        first.wait_for_line("board: ", 10);
        diagnosis(lab, program, "a second host in the home", HOME_1, ANSWER_ALL);
    }
    // miniupnpd looks through every port for PCP and NAT-PMP before it
    // refuses, longer than the host asks: its UPnP refuses at once.
    lab.restart_home_router({"deny 0-65535 192.0.2.10/32 0-65535"});
    diagnosis(lab, program, "mapping switched off for this machine, UPnP-IGD alone", HOME_0,
              ANSWER_UPNP);
    // The configuration is written anew, so the deny rule of the case before is gone.
    lab.restart_home_router({"min_lifetime=2", "max_lifetime=4"});
    diagnosis(lab, program, "a lease of 4 s, held 10 s", HOME_0, ANSWER_ALL, {"--hold", "10"});
    return 0;
}
