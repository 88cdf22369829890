#include "pass_timing.h"

// Plain C library only: the timed programs link no more than the game does.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <allegro5/allegro.h>
#include <allegro5/allegro_opengl.h>

// Under callgrind (scripts/bench --instructions) only the measured window
// is counted. The requests cost a few instructions when run natively.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

// The first passes build the driver's shaders and upload the textures; they
// are counted in the first picture, not in the pass rate.
constexpr double WARM_UP_SECONDS = 0.5;
constexpr double DEFAULT_SECONDS = 3.0;

static long long clock_ns(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

static long long monotonic_ns()
{
    return clock_ns(CLOCK_MONOTONIC);
}

static double measured_seconds(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "--seconds") == 0)
            return atof(argv[i + 1]);
    return DEFAULT_SECONDS;
}

bool has_option(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return true;
    return false;
}

bool covers_the_screen(ALLEGRO_DISPLAY *display)
{
    ALLEGRO_MONITOR_INFO monitor;
    if (!al_get_monitor_info(0, &monitor))
        return false;
    int width = al_get_display_width(display), height = al_get_display_height(display);
    if (width == monitor.x2 - monitor.x1 && height == monitor.y2 - monitor.y1)
        return true;
    fprintf(stderr, "not in full screen: the window is %dx%d on a %dx%d screen\n", width, height,
            monitor.x2 - monitor.x1, monitor.y2 - monitor.y1);
    return false;
}

static int by_length(const void *a, const void *b)
{
    long long x = *(const long long *)a, y = *(const long long *)b;
    return (x > y) - (x < y);
}

int time_passes(int argc, char **argv, Pass pass, Wait wait, void *context)
{
    long long window_ns = (long long)(measured_seconds(argc, argv) * 1e9);
    if (!has_option(argc, argv, "--paced"))
        wait = NULL;
    if (!pass(context))
        return 1;
    // CLOCK_MONOTONIC is the machine's, so run_rounds can set this against
    // the moment it started the process.
    long long first_picture = monotonic_ns();

    long long start = first_picture + (long long)(WARM_UP_SECONDS * 1e9);
    while (monotonic_ns() < start) {
        if (wait)
            wait(context);
        if (!pass(context))
            return 1;
    }

    // Processor time of all the process's threads, the driver's rasterisers
    // too.
    long long cpu_start = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
    CALLGRIND_START_INSTRUMENTATION;
    // The quickest passes are those that no other program held up: a low
    // percentile of the pass times moves far less than the rate when the
    // machine is busy. Paced, a pass time is the time from one picture to
    // the next, the wait included.
    long long capacity = 1 << 14, passes = 0;
    long long *pass_times = (long long *)malloc(capacity * sizeof *pass_times);
    long long now = monotonic_ns();
    while (now < start + window_ns) {
        if (wait)
            wait(context);
        if (!pass(context))
            return 1;
        long long before = now;
        now = monotonic_ns();
        if (passes == capacity) {
            capacity *= 2;
            pass_times = (long long *)realloc(pass_times, capacity * sizeof *pass_times);
        }
        pass_times[passes++] = now - before;
    }
    CALLGRIND_STOP_INSTRUMENTATION;

    long long cpu = clock_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_start;

    qsort(pass_times, passes, sizeof *pass_times, by_length);
    // Asked through Allegro, so that the programs link nothing the game does not.
    typedef const GLubyte *(*GetString)(GLenum);
    GetString get_string = (GetString)al_get_opengl_proc_address("glGetString");
    const char *renderer = get_string ? (const char *)get_string(GL_RENDERER) : NULL;
    printf("first_picture_ns %lld\n", first_picture);
    printf("passes %lld\n", passes);
    printf("seconds %.6f\n", (now - start) / 1e9);
    printf("cpu_seconds %.6f\n", cpu / 1e9);
    printf("quick_pass_ns %lld\n", passes ? pass_times[passes / 10] : 0);
    printf("slow_pass_ns %lld\n", passes ? pass_times[passes * 99 / 100] : 0);
    printf("renderer %s\n", renderer ? renderer : "unknown");
    free(pass_times);
    return 0;
}
