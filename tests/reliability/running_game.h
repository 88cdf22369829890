// The game played for a while by a program rather than a test: checks that
// it still runs between the moves, and its end through Escape.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

#include "session.h"

// What went wrong, said in a person's words.
struct GameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Seconds on the steady clock since start.
double seconds_since(std::chrono::steady_clock::time_point start);

// Throws a GameError that says how the game ended, if it has, and when.
void check_running(GameSession &game, const std::string &when);

// Reads pictures until done holds for one; fails with what when none does
// in the given seconds, or when the game ends first.
Scene wait_while_running(GameSession &game, const std::function<bool(const Scene &)> &done,
                         const std::string &what, double seconds);

// Lets go of every key, presses Escape as a player does and waits for the
// game to end; throws a GameError when it still runs after the given
// seconds.
Ending quit_with_escape(GameSession &game, double seconds);
