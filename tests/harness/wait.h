// Waiting for what the game, the X server or another program does in its
// own time. Every wait of the tests goes through here; its deadline only
// ends a test that would otherwise hang, and judges nothing about speed.
#pragma once

#include <functional>
#include <string>

// How a wait came out: whether the condition held in time, and if not, what
// was awaited and for how long, in words for a failure message.
struct Waited {
    bool held = false;
    std::string failure;  // "<what> within N s"; empty when it held
    explicit operator bool() const { return held; }
};

// Asks done until it holds, pause_seconds apart, for at most the given
// seconds; asks at least once, also when seconds is 0.
Waited wait_until(const std::function<bool()> &done, const std::string &what, double seconds,
                  double pause_seconds = 0.01);
