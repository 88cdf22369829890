// Runs the timed game and the floor in turn, round after round, so that a
// drift of the machine hits both alike, and prints medians over the rounds:
// pass rates and their ratio, time from process start to first picture and
// peak resident memory, and for scale the floor with its board unbatched.
//
// Usage: run_rounds [--rounds N] [--seconds S] GAME FLOOR

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "private_sound.h"

// Handed to each program started, so what main sets with setenv before the rounds reaches them
// all.
extern char **environ;

// What one run of a program gave.
struct Run {
    // The rates, processor times and pass times cover the measured window alone; the first picture
    // and the peak memory also take in the start and the warm-up.
    double passes_per_second;
    double cpu_ms_per_pass;   // processor time of all its threads
    double cpu_per_second;    // the same, a second of play: cores kept busy
    double quick_pace;        // passes per second at its tenth-percentile pass time
    double slow_pass_ms;      // its 99th-percentile pass time: paced, picture to picture
    double first_picture_ms;  // from just before the process was started
    double peak_memory_mib;   // the kernel's high-water mark of resident memory
    std::string renderer;
    int pickups_taken;        // the game's only, else -1
    double reaction_p99_ms;   // the game's only: key down to the picture of the step
    double reaction_max_ms;
};

// The same clock that time_passes stamps the first picture with. It is common to all processes of
// the machine, so a reading here can be subtracted from one printed by the child.
static long long monotonic_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Runs one program to its end and turns its printed report into a Run. A program that cannot
// start, exits with an error, reports no passes or prints something else ends the whole benchmark,
// so the medians are always taken over full rounds.
static Run run_program(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    // posix_spawn finds the end of the arguments by this null. The other pointers lead into the
    // strings of command, which outlive the call.
    argv.push_back(NULL);

    int out[2];
    if (pipe(out) != 0) {
        perror("run_rounds: pipe");
        exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);

    pid_t pid;
    // Read before the spawn, so that loading and linking the program count in its time to the
    // first picture.
    long long started = monotonic_ns();
    int error = posix_spawn(&pid, argv[0], &actions, NULL, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process kept its own copy of the write end, the read below would never see the
    // end of the output.
    close(out[1]);
    if (error != 0) {
        fprintf(stderr, "run_rounds: cannot start %s: %s\n", argv[0], strerror(error));
        exit(1);
    }

    std::string report;
    char buffer[4096];
    ssize_t got;
    // Drained before the wait: a child whose report filled the pipe would block in its write while
    // this process waited for it to exit.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, got);
    close(out[0]);
    int status;
    rusage usage;
    // wait4 gives the usage of this child alone; getrusage for children would give the largest
    // peak memory among all those waited for so far.
    wait4(pid, &status, 0, &usage);

    long long first_picture_ns = 0, passes = 0;
    double seconds = 0, cpu_seconds = 0;
    long long quick_pass_ns = 0, slow_pass_ns = 0;
    char renderer[256] = "";
    const char *text = report.c_str();
    const char *line = strstr(text, "first_picture_ns ");
    // The labels must stand in the order time_passes prints them; a space in the format also
    // matches the line breaks between them. The renderer may hold spaces, so it is read to the end
    // of its line, at most 255 characters and the closing zero. No passes would mean a division by
    // zero below.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !line ||
        sscanf(line,
               "first_picture_ns %lld passes %lld seconds %lf cpu_seconds %lf quick_pass_ns "
               "%lld slow_pass_ns %lld renderer %255[^\n]",
               &first_picture_ns, &passes, &seconds, &cpu_seconds, &quick_pass_ns,
               &slow_pass_ns, renderer) != 7 ||
        passes == 0) {
        fprintf(stderr, "run_rounds: %s failed (status %d) and reported:\n%s\n", argv[0], status,
                text);
        exit(1);
    }
    // Looked for apart from the fixed lines, as only some reports have them: without them the
    // pickups stay -1 and the reaction times 0.
    int pickups_taken = -1;
    if (const char *pickups = strstr(text, "pickups_taken "))
        sscanf(pickups, "pickups_taken %d", &pickups_taken);
    double reaction_p99 = 0, reaction_max = 0;
    if (const char *reaction = strstr(text, "reaction_p99_ms "))
        sscanf(reaction, "reaction_p99_ms %lf reaction_max_ms %lf", &reaction_p99, &reaction_max);
    // For example 600 passes in 3 s with 1.5 s of processor time give 200 passes a second, 2.5 ms
    // a pass and 0.5 of a core. Linux gives ru_maxrss in KiB, hence the 1024.
    return Run{passes / seconds, 1000 * cpu_seconds / passes, cpu_seconds / seconds,
               1e9 / quick_pass_ns, slow_pass_ns / 1e6, (first_picture_ns - started) / 1e6,
               usage.ru_maxrss / 1024.0, renderer, pickups_taken, reaction_p99, reaction_max};
}

// The program or option, then the words.
static std::vector<std::string> with(const std::string &first, const std::vector<std::string> &words)
{
    std::vector<std::string> all = {first};
    all.insert(all.end(), words.begin(), words.end());
    return all;
}

// Sorts its own copy. An even count takes the mean of the middle two: 1, 2, 4, 9 gives 3. It needs
// at least one value, which main ensures by refusing fewer than one round.
static double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    int rounds = 9;
    // Kept as text, since it is only printed and passed on to the programs, which parse it
    // themselves.
    std::string seconds = "3";
    std::vector<std::string> programs;
    bool full_screen = false;
    // An option that lacks its value is taken for a program: after GAME and FLOOR, a last --rounds
    // makes three, and the usage is printed.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--full-screen") == 0)
            full_screen = true;
        else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = atoi(argv[++i]);
        else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = argv[++i];
        else
            programs.push_back(argv[i]);
    }
    // atoi gives 0 for a word that is no number, so that is refused here too.
    if (programs.size() != 2 || rounds < 1) {
        fprintf(stderr, "usage: run_rounds [--rounds N] [--seconds S] [--full-screen] GAME FLOOR\n");
        return 2;
    }
    const std::string &game = programs[0], &floor = programs[1];
    // One private sound server for every run of the game, started before
    // the first so that no run's first picture waits for it.
    for (const auto &[name, value] : game_sound_environment(SOUND_PRIVATE))
        setenv(name.c_str(), value.c_str(), 1);

    std::vector<double> game_rate, floor_rate, ratio, unbatched_rate, game_cpu, floor_cpu;
    std::vector<double> pickups, game_quick, floor_quick, quick_ratio;
    std::vector<double> game_first, floor_first, game_memory, floor_memory;
    std::vector<double> game_cpu_second, paced_rate, paced_floor_rate, paced_cpu, paced_floor_cpu;
    std::vector<double> paced_cpu_ratio, paced_flat_ratio, paced_slow, paced_floor_slow;
    std::vector<double> reaction_p99, reaction_max, paused_cpu;
    std::string renderer;
    printf("%d rounds, each: game, floor, floor with the board unbatched, flat out; game and "
           "floor paced; the game paced and paused; %s s of passes each after 0.5 s of "
           "warm-up%s\n",
           rounds, seconds.c_str(), full_screen ? "; in full screen" : "");
    printf("round   game p/s  floor p/s  ratio   unbatched p/s   first picture ms "
           "game/floor   peak MiB game/floor   paced p/s game/floor   paced CPU/s game/floor\n");
    for (int round = 1; round <= rounds; round++) {
        std::vector<std::string> timed = {"--seconds", seconds};
        if (full_screen)
            timed.push_back("--full-screen");
        // One at a time, as run_program returns only when its program has ended: the runs do not
        // compete with each other for the processor.
        Run a = run_program(with(game, timed));
        Run b = run_program(with(floor, timed));
        Run c = run_program(with(floor, with("--unbatched", timed)));
        // The inner call puts its option before the timing words, the outer one the program before
        // both: GAME --paced --seconds 3.
        Run d = run_program(with(game, with("--paced", timed)));
        Run e = run_program(with(floor, with("--paced", timed)));
        Run f = run_program(with(game, with("--paced", with("--paused", timed))));
        paused_cpu.push_back(f.cpu_per_second);
        game_cpu_second.push_back(a.cpu_per_second);
        paced_rate.push_back(d.passes_per_second);
        paced_floor_rate.push_back(e.passes_per_second);
        paced_cpu.push_back(d.cpu_per_second);
        paced_floor_cpu.push_back(e.cpu_per_second);
        paced_cpu_ratio.push_back(d.cpu_per_second / e.cpu_per_second);
        paced_flat_ratio.push_back(d.cpu_per_second / a.cpu_per_second);
        paced_slow.push_back(d.slow_pass_ms);
        paced_floor_slow.push_back(e.slow_pass_ms);
        reaction_p99.push_back(d.reaction_p99_ms);
        reaction_max.push_back(d.reaction_max_ms);
        game_rate.push_back(a.passes_per_second);
        floor_rate.push_back(b.passes_per_second);
        // Divided within the round, where both runs met much the same machine: if it slows to
        // half, 2000 / 2100 and 1000 / 1050 both give 0.952.
        ratio.push_back(a.passes_per_second / b.passes_per_second);
        unbatched_rate.push_back(c.passes_per_second);
        game_cpu.push_back(a.cpu_ms_per_pass);
        floor_cpu.push_back(b.cpu_ms_per_pass);
        pickups.push_back(a.pickups_taken);
        game_quick.push_back(a.quick_pace);
        floor_quick.push_back(b.quick_pace);
        quick_ratio.push_back(a.quick_pace / b.quick_pace);
        game_first.push_back(a.first_picture_ms);
        floor_first.push_back(b.first_picture_ms);
        game_memory.push_back(a.peak_memory_mib);
        floor_memory.push_back(b.peak_memory_mib);
        // Overwritten each round, so the name printed is that of the last round's floor.
        renderer = b.renderer;
        printf("%5d %10.1f %10.1f %6.3f %15.1f %10.1f /%6.1f %14.1f /%5.1f %12.2f /%6.2f %12.3f /%6.3f\n",
               round, a.passes_per_second, b.passes_per_second, ratio.back(), c.passes_per_second,
               a.first_picture_ms, b.first_picture_ms, a.peak_memory_mib, b.peak_memory_mib,
               d.passes_per_second, e.passes_per_second, d.cpu_per_second, e.cpu_per_second);
        // Output to a file or a pipe is held back in a buffer; this shows each round as it ends.
        fflush(stdout);
    }

    // Here the medians are divided, not the rounds, so the two values may come from different
    // rounds.
    double first_ratio = median(game_first) / median(floor_first);
    double memory_ratio = median(game_memory) / median(floor_memory);
    printf("\nmedians over %d rounds (renderer: %s); the scripted players took %.0f "
           "pickups a run\n",
           rounds, renderer.c_str(), median(pickups));
    printf("                        game      floor   game/floor  goal\n");
    // Full screen adds one enlarged copy of the picture a pass to both.
    double goal = full_screen ? 0.9 : 0.95;
    printf("passes per second %10.1f %10.1f %10.3f    >= %.2f %s\n", median(game_rate),
           median(floor_rate), median(ratio), goal, median(ratio) >= goal ? "met" : "MISSED");
    printf("  at quick pace   %10.1f %10.1f %10.3f    (1 / 10th-percentile pass time)\n",
           median(game_quick), median(floor_quick), median(quick_ratio));
    // From passes a second to milliseconds a pass: 2000 a second is 0.5 ms.
    printf("pass time, ms     %10.3f %10.3f\n", 1000 / median(game_rate),
           1000 / median(floor_rate));
    printf("CPU a pass, ms    %10.3f %10.3f %10.3f    (all threads)\n",
           median(game_cpu), median(floor_cpu), median(game_cpu) / median(floor_cpu));
    printf("first picture, ms %10.1f %10.1f %10.3f    <= 1.3  %s\n", median(game_first),
           median(floor_first), first_ratio, first_ratio <= 1.3 ? "met" : "MISSED");
    // Other work on the machine mostly delays a start, so the shortest one is the least disturbed.
    // It is shown for comparison and has no goal.
    double game_quickest = *std::min_element(game_first.begin(), game_first.end());
    double floor_quickest = *std::min_element(floor_first.begin(), floor_first.end());
    printf("  quickest run    %10.1f %10.1f %10.3f\n", game_quickest, floor_quickest,
           game_quickest / floor_quickest);
    printf("peak memory, MiB  %10.1f %10.1f %10.3f    <= 1.2  %s\n", median(game_memory),
           median(floor_memory), memory_ratio, memory_ratio <= 1.2 ? "met" : "MISSED");
    printf("\npaced to the screen, one picture a refresh (%s):\n",
           "60 a second where the display says none, as Xvfb");
    printf("                        game      floor   game/floor  goal\n");
    // The goals below are set for 60 refreshes a second, 16.67 ms each, whatever the display
    // reports; the rate may be from 59.4 to 60.6.
    double rate = median(paced_rate), refresh_ms = 1000.0 / 60;
    printf("pictures a second %10.2f %10.2f %10.3f    60 within 1%% %s\n", rate,
           median(paced_floor_rate), rate / median(paced_floor_rate),
           std::abs(rate - 60) <= 0.6 ? "met" : "MISSED");
    // The third column is the median of the rounds' ratios, so it need not equal the first column
    // divided by the second.
    printf("CPU a second      %10.3f %10.3f %10.3f    <= 1.1  %s   (all threads; 1.0 is a core)\n",
           median(paced_cpu), median(paced_floor_cpu), median(paced_cpu_ratio),
           median(paced_cpu_ratio) <= 1.1 ? "met" : "MISSED");
    // In this row the second column is the game flat out, not the floor.
    printf("  against flat out %9.3f %10.3f %10.3f    (the game paced / the game flat out)\n",
           median(paced_cpu), median(game_cpu_second), median(paced_flat_ratio));
    double paused = median(paused_cpu), playing = median(paced_cpu);
    printf("  paused          %10.3f            %10.3f    <= 0.1 of playing %s\n", paused,
           paused / playing, paused <= 0.1 * playing ? "met" : "MISSED");
    // The bound is 20.83 ms. A missed refresh makes an interval of about 33 ms, so a run's figure
    // goes over it once more than about one pass in a hundred misses.
    printf("interval p99, ms  %10.2f %10.2f               <= %.2f (refresh + 25%%) %s\n",
           median(paced_slow), median(paced_floor_slow), 1.25 * refresh_ms,
           median(paced_slow) <= 1.25 * refresh_ms ? "met" : "MISSED");
    // 100 ms for the step and 16.67 for the refresh make 116.7. The p99 is a median over the
    // rounds, but the goal is held against the longest of all, so one late picture in one round
    // misses it.
    double bound = 100 + refresh_ms;
    printf("key to picture, ms: p99 %.1f, the longest %.1f over the rounds    <= %.1f (a step "
           "and a refresh) %s\n",
           median(reaction_p99), *std::max_element(reaction_max.begin(), reaction_max.end()),
           bound, *std::max_element(reaction_max.begin(), reaction_max.end()) <= bound ? "met" : "MISSED");
    printf("for scale, the floor with its 300 tile draws unbatched: %.1f passes/s, %.3f ms a "
           "pass (%.1fx the batched floor's)\n",
           median(unbatched_rate), 1000 / median(unbatched_rate),
           median(floor_rate) / median(unbatched_rate));
    // A missed goal shows only in the text: the exit code is 0 once all rounds have run.
    return 0;
}
