/*
 * Turns an end of the game in mid-play into an exception carrying its stderr, so that a wait for a
 * picture stops early, while an end after Escape is returned for the caller to judge.
 */
#include "running_game.h"

#include <chrono>
#include <sstream>

#include "game_process.h"
#include "x_display.h"

namespace {

std::string said(const Ending &ending)
{
    return (std::ostringstream() << ending).str();
}

}  // namespace

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void check_running(GameSession &game, const std::string &when)
{
    // A pid of 0 or less passes unchecked.
    if (game.process().pid > 0 && has_ended(game.process().pid)) {
        // The end is already known here, so zero seconds are enough to collect it.
        Ending ending = game.wait_for_end(0);
        throw GameError("the game ended (" + said(ending) + ") " + when + "; its stderr: " +
                        stderr_of(game.process()));
    }
}

Scene wait_while_running(GameSession &game, const std::function<bool(const Scene &)> &done,
                         const std::string &what, double seconds)
{
    return game.wait_for(
        [&](const Scene &now) {
            // Comes before done, so an ended game throws even if its last picture would do.
            check_running(game, "while waiting for " + what);
            return done(now);
        },
        what, seconds);
}

Ending quit_with_escape(GameSession &game, double seconds)
{
    game.let_go_all();
    game.hold(XK_Escape);
    Ending ending = game.wait_for_end(seconds);
    // Ahead of the throw, so that Escape is let go after a timeout too.
    game.let_go(XK_Escape);
    // A crash or a nonzero code does not throw here. The message cuts fractions: 2.5 reads as 2 s.
    if (!ending.ended)
        throw GameError("the game was still running " + std::to_string(int(seconds)) +
                        " s after Escape");
    return ending;
}
