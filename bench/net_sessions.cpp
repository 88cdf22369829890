// Sessions of an evening between two machines, headless, on the session's
// own clock (tools/session): many sessions of many minutes in a few minutes
// of the machine's time, each in a process of its own, as the clock is the
// program's. (scripts/bench --network-sessions, --network-evening.)
//
//   net_sessions --sessions N --minutes M [--jobs J] [--seed S]
//   net_sessions --hours H [--seed S]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "session.h"

// The connections, as the network benchmark's table has them, and loopback.
struct Connection {
    const char *name;
    RelayImpairment link;
};
// The order matters: session i takes entry i % CONNECTION_COUNT, and main takes entry 2 by its
// number for --hours. In each link the first two numbers are microseconds, as 20000 for 20 ms
// shows, and the third is a fraction, 0.02 for 2%.
static const Connection CONNECTIONS[] = {
    {"loopback", {0, 0, 0, 0}},
    {"20 ms", {20000, 0, 0, 0}},
    {"100 ms, 20 jitter, 2% lost", {100000, 20000, 0.02, 0}},
    {"200 ms, 30 jitter, 5% lost", {200000, 30000, 0.05, 0}},
};
constexpr int CONNECTION_COUNT = sizeof CONNECTIONS / sizeof CONNECTIONS[0];

// A step of the game, in milliseconds, for the lag shown.
constexpr double STEP_SECONDS_MS = 100;

// One session's figures, as a child writes them to its pipe.
struct Figures {
    // An index into CONNECTIONS, by which report sorts the sessions into rows.
    int connection;
    int joined, early, desync, same_game;
    // The length asked for, not a time measured.
    double minutes;
    // Sums over both screens, but for games, which figures_of halves. jumps2 takes in all that is
    // in jumps3.
    long jumps2, jumps3, scores_back, coins_back, ends_unsure, games;
    // In milliseconds, unlike recovery_max, which is in seconds.
    double lag_p50, lag_p99, wait_p50, wait_p99, wait_max;
    double recovery_max;
    long apart_after;
    long log_most, kib_start, kib_end;
};

// Takes a copy, as it has to sort. The index is p times the count, rounded down and held to the
// last value: of 4 values, 0.5 gives index 2, the third, and 1.0 gives the largest.
static double percentile(std::vector<float> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, (size_t)(p * (double)values.size()))];
}

static Figures figures_of(int connection, double minutes, const SessionRecord &r)
{
    Figures f = {};
    f.connection = connection;
    f.joined = r.joined;
    f.early = !r.ended_early.empty();
    f.desync = r.desync;
    f.same_game = r.same_game;
    f.minutes = minutes;
    std::vector<float> lags, waits;
    for (const ScreenWatch &w : r.screens) {
        // Adds the counts at indices 2 to 5, and the next loop those at 3 to 5, so a jump counted
        // at 3 is in both figures.
        for (int i = 2; i < 6; i++)
            f.jumps2 += w.jumps[i];
        for (int i = 3; i < 6; i++)
            f.jumps3 += w.jumps[i];
        f.scores_back += w.scores_back;
        f.coins_back += w.coins_back;
        f.ends_unsure += w.ends_unsure;
        f.games += w.new_games;
        lags.insert(lags.end(), w.lag_steps.begin(), w.lag_steps.end());
        waits.insert(waits.end(), w.own_waits.begin(), w.own_waits.end());
    }
    // Both screens count the same games: 6 and 6 make 12, halved to 6.
    f.games /= 2;
    // Lags come in steps and waits in seconds: a lag of 2 steps becomes 200 ms, a wait of 0.02 s
    // becomes 20 ms. Both screens' samples are pooled before the percentile is taken.
    f.lag_p50 = percentile(lags, 0.5) * STEP_SECONDS_MS;
    f.lag_p99 = percentile(lags, 0.99) * STEP_SECONDS_MS;
    f.wait_p50 = percentile(waits, 0.5) * 1000;
    f.wait_p99 = percentile(waits, 0.99) * 1000;
    f.wait_max = percentile(waits, 1.0) * 1000;
    for (double recovery : r.stall_recovery)
        f.recovery_max = std::max(f.recovery_max, recovery);
    f.apart_after = r.apart_after_recovery;
    f.log_most = (long)r.log_most;
    f.kib_start = r.resident_kib_start;
    f.kib_end = r.resident_kib_end;
    return f;
}

static Figures play_one(int index, double minutes, uint64_t seed)
{
    int connection = index % CONNECTION_COUNT;
    RelayImpairment link = CONNECTIONS[connection].link;
    // Gives each session a seed of its own: --seed 1 and index 5 make 7924. Runs with neighbouring
    // seeds share none while they have at most 7919 sessions.
    link.seed = seed * 7919 + (uint64_t)index;
    SessionRecord record = play_session(evening_plan(minutes * 60, link, link.seed, true));
    return figures_of(connection, minutes, record);
}

// The sessions i with i % jobs == job, in a child; their figures down the pipe.
static void run_share(int job, int jobs, int sessions, double minutes, uint64_t seed, int out)
{
    // With 3 jobs, job 1 plays sessions 1, 4, 7 and so on, so the shares need no talk between the
    // children.
    for (int i = job; i < sessions; i += jobs) {
        Figures f = play_one(i, minutes, seed);
        // The struct goes down the pipe as raw bytes, so it must hold plain values only: a string
        // or a vector in it would reach the parent as a useless pointer.
        if (write(out, &f, sizeof f) != (ssize_t)sizeof f)
            _exit(1);
    }
    // _exit leaves without flushing the output buffers copied by fork, which could print the
    // parent's text twice. As this function does not return, the child never goes on with the loop
    // in run_all.
    _exit(0);
}

static std::vector<Figures> run_all(int sessions, double minutes, int jobs, uint64_t seed)
{
    std::vector<int> pipes;
    for (int job = 0; job < jobs; job++) {
        int ends[2];
        // The shares of the jobs not started are then not played, and main sees the shortfall in
        // the number of figures.
        if (pipe(ends) != 0)
            break;
        pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            // Each child's own games and messages stay out of the report.
            if (!freopen("/dev/null", "w", stderr))
                _exit(1);
            run_share(job, jobs, sessions, minutes, seed, ends[1]);
        }
        // The parent must give up its writing end, or the read loop below would never see the end
        // of the pipe. Closing it before the next fork also keeps later children from inheriting
        // it.
        close(ends[1]);
        pipes.push_back(ends[0]);
    }
    std::vector<Figures> all;
    // The pipes are emptied one after another. A child whose turn has not come can go on until its
    // pipe is full and then waits in write, so nothing is lost; the figures come out grouped by
    // job, not in order of session.
    for (int fd : pipes) {
        Figures f;
        while (read(fd, &f, sizeof f) == (ssize_t)sizeof f)
            all.push_back(f);
        close(fd);
    }
    // Collects the ended children until none is left. Their exit codes are dropped, as a failed
    // child shows by its missing figures.
    while (wait(nullptr) > 0) {
    }
    return all;
}

static void report(const std::vector<Figures> &all, int sessions, double minutes)
{
    printf("%zu of %d sessions of %.0f minutes of play each reported\n", all.size(), sessions, minutes);
    printf("| connection | sessions | games | desyncs | ended early | not the same game | jumps of 2+ a minute | "
           "of 3+ | scores taken back | coins put back | ends before sure | other player shown late p50 / p99 | "
           "own step's wait p50 / p99 / most | after a 3 s stall, in step within | then apart at most |\n");
    printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    for (int c = 0; c < CONNECTION_COUNT; c++) {
        long n = 0, games = 0, desyncs = 0, early = 0, differ = 0, j2 = 0, j3 = 0, back = 0, coins = 0,
             unsure = 0, apart = 0;
        double play = 0, recovery = 0;
        std::vector<float> lag50, lag99, w50, w99, wmax;
        for (const Figures &f : all) {
            if (f.connection != c)
                continue;
            n++;
            games += f.games;
            desyncs += f.desync;
            // A session that never joined counts here as well, once even if both are true.
            early += f.early || !f.joined;
            differ += !f.same_game;
            j2 += f.jumps2;
            j3 += f.jumps3;
            back += f.scores_back;
            coins += f.coins_back;
            unsure += f.ends_unsure;
            play += f.minutes * 2;   // both screens
            recovery = std::max(recovery, f.recovery_max);
            apart = std::max(apart, f.apart_after);
            // The row's figures are percentiles of the sessions' own percentiles, not of all
            // samples together. Up to 100 sessions, the 0.99 one is the worst session's.
            lag50.push_back((float)f.lag_p50);
            lag99.push_back((float)f.lag_p99);
            w50.push_back((float)f.wait_p50);
            w99.push_back((float)f.wait_p99);
            wmax.push_back((float)f.wait_max);
        }
        if (n == 0)
            continue;
        // Jumps are divided by screen-minutes: 4 jumps in 2 sessions of 20 minutes are 4 / 80,
        // printed as 0.050.
        printf("| %s | %ld | %ld | %ld | %ld | %ld | %.3f | %.3f | %ld | %ld | %ld | %.0f / %.0f ms | "
               "%.0f / %.0f / %.0f ms | %.2f s | %ld step%s |\n",
               CONNECTIONS[c].name, n, games, desyncs, early, differ, j2 / play, j3 / play, back, coins,
               unsure, percentile(lag50, 0.5), percentile(lag99, 0.99), percentile(w50, 0.5),
               percentile(w99, 0.99), percentile(wmax, 1.0), recovery, apart, apart == 1 ? "" : "s");
    }
}

// The first match wins, and a name with nothing after it gives the default. atof turns text that
// is no number into 0.
static double number_after(int argc, char **argv, const char *name, double otherwise)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return atof(argv[i + 1]);
    return otherwise;
}

int main(int argc, char **argv)
{
    uint64_t seed = (uint64_t)number_after(argc, argv, "--seed", 1);
    double hours = number_after(argc, argv, "--hours", 0);
    // The long session runs in this process, with no child, and --sessions, --minutes and --jobs
    // are not looked at.
    if (hours > 0) {
        RelayImpairment link = CONNECTIONS[2].link;
        link.seed = seed;
        SessionRecord r = play_session(evening_plan(hours * 3600, link, seed, true));
        Figures f = figures_of(2, hours * 60, r);
        // The benchmark's own samples of the lag and the waits grow with
        // the session; the game's part is what is left.
        size_t samples = 0;
        // Capacity, not size, is what the vectors take up in memory.
        for (const ScreenWatch &w : r.screens)
            samples += (w.lag_steps.capacity() + w.own_waits.capacity()) * sizeof(float);
        printf("a session of %.1f hours of play over %s: %ld games, steps %ld and %ld, desync %d, "
               "ended early %d (%s), the same game at the end %d, the log at most %ld steps; "
               "resident memory %ld KiB once joined, %ld KiB at the end; the heap in use %ld KiB "
               "and %ld KiB, of which the benchmark's own samples %zu KiB at the end\n",
               hours, CONNECTIONS[2].name, f.games, r.steps[HOST], r.steps[JOINER], f.desync, f.early,
               r.ended_early.c_str(), f.same_game, f.log_most, f.kib_start, f.kib_end, r.heap_kib_start, r.heap_kib_end, samples / 1024);
        return f.desync || f.early || !f.same_game;
    }
    int sessions = (int)number_after(argc, argv, "--sessions", 200);
    double minutes = number_after(argc, argv, "--minutes", 20);
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // Leaves one core free but starts at least one job, also where the number of cores is unknown
    // and sysconf gives -1.
    int jobs = (int)number_after(argc, argv, "--jobs", (double)std::max(1L, cores - 1));
    std::vector<Figures> all = run_all(sessions, minutes, std::min(jobs, sessions), seed);
    report(all, sessions, minutes);
    // A session whose figures never arrived fails the run just as a bad one does; the exit status
    // is 0 only if all are in and good.
    bool bad = (int)all.size() != sessions;
    for (const Figures &f : all)
        bad |= f.desync || f.early || !f.same_game || !f.joined;
    return bad;
}
