#include "session_clock.h"

#include <enet/enet.h>

#include <atomic>

// The one clock of the program: a session's join runs in two threads, which
// both read it.
static std::atomic<int64_t> now_us{1000 * 1000 * 1000};

int64_t session_us()
{
    return now_us.load();
}

double session_seconds()
{
    return (double)now_us.load() / 1e6;
}

void set_session_us(int64_t us)
{
    now_us.store(us);
}

// The network's clock, as the game's code calls it (-Wl,--wrap).
extern "C" double __wrap__Z12link_secondsv()
{
    return session_seconds();
}

// The library's clock: its retries, timeouts and round trips. The library
// calls it through its own table of symbols, which this definition comes
// before.
extern "C" enet_uint32 enet_time_get(void)
{
    return (enet_uint32)(now_us.load() / 1000);
}

extern "C" void enet_time_set(enet_uint32)
{
}
