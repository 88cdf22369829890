/*
 * Plays a list of games on several worker threads and gathers the results one at a time. The
 * workers share one Pool: each takes the next plan through an atomic counter, plays it with no
 * lock held, then takes the lock to fold the record, count the game and perhaps print progress.
 * The calling thread only starts the workers and waits for them.
 */
#include "net_pool.h"

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "network/link.h"

// How often, in games ended, the run says how far it got.
constexpr int PROGRESS_STEPS = 10;

struct Pool {
    const std::vector<GamePlan> *plans;
    GameKind kind;
    std::atomic<size_t> next;
    std::mutex lock;    // over the tally and the progress
    const Fold *fold;
    const Tally *overall;
    size_t ended;
    const char *name;
    double started;
};

static void say_progress(const Pool *pool)
{
    size_t total = pool->plans->size();
    // At least 1, or a run of fewer than ten games would divide by zero below. With 25 games the
    // step is 2: it prints at 2, 4 and so on to 24, then at 25 as the total.
    size_t step = total / PROGRESS_STEPS > 0 ? total / PROGRESS_STEPS : 1;
    if (pool->ended % step != 0 && pool->ended != total)
        return;
    const Tally *tally = pool->overall;
    printf("  %s: %zu/%zu games, %.0f s; %d desynced, %d unfinished; resident %.1f MiB, heap in "
           "use %.1f MiB\n",
           pool->name, pool->ended, total, link_seconds() - pool->started, tally->desyncs,
           tally->games - tally->finished, resident_mib(), heap_in_use_mib());
    fflush(stdout);
}

static void work(Pool *pool)
{
    for (;;) {
        size_t index = pool->next++;
        if (index >= pool->plans->size())
            return;
        const GamePlan &plan = (*pool->plans)[index];
        GameRecord record = pool->kind == OVER_THE_NETWORK ? play_network_game(plan)
                                                           : play_local_game(plan);
        std::lock_guard<std::mutex> held(pool->lock);
        (*pool->fold)(&record);
        pool->ended++;
        say_progress(pool);
    }
}

void play_games(const std::vector<GamePlan> &plans, GameKind kind, int at_once, const Fold &fold,
                const Tally *overall, const char *name)
{
    Pool pool;
    pool.plans = &plans;
    pool.kind = kind;
    pool.next = 0;
    pool.fold = &fold;
    pool.overall = overall;
    pool.ended = 0;
    pool.name = name;
    pool.started = link_seconds();
    std::vector<std::thread> workers;
    for (int i = 0; i < at_once && i < (int)plans.size(); i++)
        workers.emplace_back(work, &pool);
    // The pool is on this stack and points at the caller's plans and fold, so no worker may
    // outlast the call.
    for (std::thread &worker : workers)
        worker.join();
}

double heap_in_use_mib()
{
    struct mallinfo2 info = mallinfo2();
    // Blocks the allocator maps singly are counted apart from its arenas, hence the sum.
    return double(info.uordblks + info.hblkhd) / (1024 * 1024);
}

double resident_mib()
{
    FILE *status = fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    while (fgets(line, sizeof line, status))
        if (strncmp(line, "VmRSS:", 6) == 0)
            kib = atof(line + 6);
    fclose(status);
    return kib / 1024;
}
