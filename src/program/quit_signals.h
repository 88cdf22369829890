// SIGTERM and SIGINT while the router forwards the host's port: the
// mapping is deleted first, then the signal ends the game as it always
// did (killed by that signal). The signals are taken by a thread of their
// own, so nothing of the frame loop changes.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

struct QuitSignals {
    sigset_t signals;
    std::atomic<bool> done;
    std::thread watcher;
    std::function<void()> before_quitting;
};

// Blocks the signals in the calling thread, so in every thread it starts
// after, and starts the watcher. Call it before any other thread starts.
void watch_quit_signals(QuitSignals *quit, std::function<void()> before_quitting);

// Ends the watcher (within a tenth of a second); a signal that came since
// then ends the program as it would have.
void stop_watching_quit_signals(QuitSignals *quit);
