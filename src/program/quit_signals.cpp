#include "program/quit_signals.h"

#include <pthread.h>

#include <ctime>

// How often the watcher looks whether the game ended without a signal.
constexpr long LOOK_NANOSECONDS = 100 * 1000 * 1000;

static void watch(QuitSignals *quit)
{
    const timespec look = {0, LOOK_NANOSECONDS};
    while (!quit->done) {
        int signal = sigtimedwait(&quit->signals, NULL, &look);
        if (signal <= 0)
            continue;
        quit->before_quitting();
        // The signal's own end: its default action, in this thread, where
        // it is no longer blocked.
        struct sigaction plain = {};
        plain.sa_handler = SIG_DFL;
        sigaction(signal, &plain, NULL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        pthread_sigmask(SIG_UNBLOCK, &one, NULL);
        raise(signal);
    }
}

void watch_quit_signals(QuitSignals *quit, std::function<void()> before_quitting)
{
    sigemptyset(&quit->signals);
    sigaddset(&quit->signals, SIGTERM);
    sigaddset(&quit->signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &quit->signals, NULL);
    quit->done = false;
    quit->before_quitting = std::move(before_quitting);
    quit->watcher = std::thread(watch, quit);
}

void stop_watching_quit_signals(QuitSignals *quit)
{
    if (!quit->watcher.joinable())
        return;
    quit->done = true;
    quit->watcher.join();
    pthread_sigmask(SIG_UNBLOCK, &quit->signals, NULL);
}
