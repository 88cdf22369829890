/*
 * Reads the calling thread's own CPU clock as seconds; time asleep adds nothing.
 */
#include "thread_clock.h"

#include <time.h>

double thread_cpu_seconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
