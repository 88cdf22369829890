/*
 * Polls a condition against a deadline on the steady clock, which changes of the system time do
 * not move.
 */
#include "wait.h"

#include <chrono>
#include <thread>

Waited wait_until(const std::function<bool()> &done, const std::string &what, double seconds,
                  double pause_seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done())
            return Waited{true, ""};
        // Looked at only between calls of done, so a slow call can overrun it.
        if (std::chrono::steady_clock::now() >= deadline)
            return Waited{false, what + " within " + std::to_string(int(seconds)) + " s"};
        std::this_thread::sleep_for(std::chrono::duration<double>(pause_seconds));
    }
}
