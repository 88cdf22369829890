/*
 * Starts the game, finds its window and then drives it through an X connection, turning captures
 * into scenes. Waits for a picture go through wait_for, which polls scene() and hands the last
 * scene to fail when time runs out; fail throws NotShown with the saved picture's name and the
 * game's stderr. Keys pressed with hold are kept in held_ until they are let go, so that the
 * destructor can release what a test left down.
 */
#include "session.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "fitted_picture.h"
#include "wait.h"
#include "x_display.h"

std::string current_test_name()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    // No test is current outside a running one, for example while a suite is set up.
    if (!info)
        return "e2e";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which a file name cannot hold:
    // "Sizes/Board.Fits/0" becomes "Sizes_Board.Fits_0".
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

namespace {

GameStart start_from(const std::string &folder, FocusBy focus)
{
    GameStart start;
    start.folder = folder;
    start.focus = focus;
    return start;
}

}  // namespace

GameSession::GameSession(const std::string &folder, FocusBy focus)
    : GameSession(start_from(folder, focus))
{
}

// The connection and the display the game is started on are chosen by the same condition, so that
// keys and captures go to the server the game shows on.
GameSession::GameSession(const GameStart &start)
    : x_(start.machine ? start.machine->x() : test_connection()),
      read_pause_seconds_(start.read_pause_seconds)
{
    start_allegro();
    // The prefix goes first, so that {"valgrind"} and {"game"} run as "valgrind game".
    std::vector<std::string> command = start.command_prefix;
    command.insert(command.end(), start.command.begin(), start.command.end());
    if (start.machine)
        game_ = start_command(command, start.folder, start.machine->display(), start.path_front,
                              start.machine->game_environment(start.sound));
    else
        game_ = start_command(command, start.folder, private_display_name(), start.path_front,
                              start.sound);
    try {
        window_ = find_window_of(game_.pid, start.window_seconds, x_);
        if (window_ == NO_WINDOW) {
            // A short wait, so that the message can tell a game that ended from one that runs
            // without a window.
            Ending ending = wait_for_end(1);
            throw NotShown("the game's window did not appear (the game: " +
                           (std::ostringstream() << ending).str() + "; its stderr: " +
                           stderr_of(game_) + ")");
        }
        // The pointer over the window, which then has the keyboard.
        if (start.focus == FOCUS_BY_TEST)
            point_into(window_, 400, 300, x_);
        wait_for([](const Scene &s) { return s.right.found && s.left.found; },
                 "the first picture with both players", start.first_picture_seconds);
    } catch (...) {
        discard_game(game_);  // no destructor runs for a half-made session
        throw;
    }
}

GameSession::~GameSession()
{
    // Keys go up before the game is discarded, so that none stays down on a display that may
    // outlive it.
    for (Key key : held_)
        release_key(key, x_);
    discard_game(game_);
}

Scene GameSession::scene()
{
    // Stamped before the capture: the reading may take a while on a busy
    // machine, and what counts is when the window showed the picture.
    auto taken = std::chrono::steady_clock::now().time_since_epoch();
    Scene scene = read_scene(picture_in(capture(window_, x_)));
    scene.taken = std::chrono::duration<double>(taken).count();
    return scene;
}

void GameSession::fail(const Scene &scene, const std::string &what)
{
    std::string saved = keep_failure_picture(scene.picture, current_test_name());
    // What the game said of itself so far tells why, more often than not.
    std::string said = stderr_of(game_);
    throw NotShown("expected " + what + "; the picture shows " + describe(scene) +
                   " (picture saved as " + saved + ")" +
                   (said.empty() ? "" : "; the game's stderr so far:\n" + said));
}

Scene GameSession::wait_for(const std::function<bool(const Scene &)> &done,
                            const std::string &what, double seconds)
{
    Scene now;
    // The pause leaves the game and the X server room to draw on a small
    // machine.
    Waited shown = wait_until(
        [&] {
            now = scene();
            // `now` lives outside the condition, so the scene judged last is the one returned or
            // reported.
            return done(now);
        },
        what, seconds, read_pause_seconds_);
    if (!shown)
        fail(now, shown.failure);
    return now;
}

Scene GameSession::wait_frames(int frames)
{
    Scene now = wait_for([](const Scene &s) { return s.right.found; }, "the right player");
    int last = now.right.frame;
    for (int seen = 0; seen < frames;) {
        now = wait_for([last](const Scene &s) { return s.right.found && s.right.frame != last; },
                       "the right player's animation to move on from frame " +
                           std::to_string(last));
        // The strip wraps round: with seven frames, going from 5 to 1 counts (1 - 5 + 7) % 7 = 3.
        // A full turn between two pictures goes unnoticed, and the last step may carry the count
        // past `frames`.
        seen += (now.right.frame - last + ANIMATION_FRAMES) % ANIMATION_FRAMES;
        last = now.right.frame;
    }
    return now;
}

void GameSession::hold(Key key)
{
    press_key(key, x_);
    held_.push_back(key);
}

void GameSession::let_go(Key key)
{
    release_key(key, x_);
    // Removes every entry of the key, so one call undoes repeated holds.
    held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
}

// Not entered in held_, as the key is up again before the call returns.
void GameSession::tap(Key key, double down_seconds)
{
    press_key(key, x_);
    std::this_thread::sleep_for(std::chrono::duration<double>(down_seconds));
    release_key(key, x_);
}

void GameSession::let_go_all()
{
    // Ends because each let_go takes at least the last entry out of held_.
    while (!held_.empty())
        let_go(held_.back());
}

Ending GameSession::wait_for_end(double seconds)
{
    // The :: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    return ::wait_for_end(game_, seconds);
}

bool stands_at(const PlayerSeen &player, int row, int column)
{
    return player.found && player.row == row && player.column == column;
}
