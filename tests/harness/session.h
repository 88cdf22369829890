// One run of the built game in the private display, from the project root,
// with the helpers a test needs to play it: pictures read as scenes, waits
// for what a picture should show, and keys held and let go.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_process.h"
#include "machine.h"
#include "scene.h"
#include "x_display.h"

// Thrown when the game did not show what a test waited for; GoogleTest
// reports its message, which says what was expected and where the judged
// picture was saved.
struct NotShown : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Generous limits for waits on the game: they only end a test that would
// otherwise hang, and judge nothing about speed.
constexpr double WINDOW_SECONDS = 30;
constexpr double SHOW_SECONDS = 15;
// The animation shows one frame of seven for each 0.1 s step of the game's
// clock, so frames counted between two pictures read further apart than this
// may have gone round the strip: a busy machine may hold the test up that
// long, and such a gap proves nothing about the game's pace.
constexpr double FRAME_COUNT_GAP_SECONDS = 0.5;

// Who gives the game's window the keyboard: the test, on a bare X server
// where nobody else would, or the window manager of a desktop.
enum FocusBy { FOCUS_BY_TEST, FOCUS_BY_WINDOW_MANAGER };

// How a session starts the game and how long it waits for it.
struct GameStart {
    std::string folder = DROMELKA_SOURCE_DIR;
    FocusBy focus = FOCUS_BY_TEST;
    // What starts the game, its first word looked up in PATH: the built game
    // unless told, or for one the command of its menu entry, with the
    // folder path_front (such as an install's bin/) before PATH.
    std::vector<std::string> command = {DROMELKA_BINARY};
    std::string path_front;
    // Runs the command through another program, such as valgrind.
    std::vector<std::string> command_prefix;
    // A sound server of the test's own, or none (private_sound.h).
    GameSound sound = SOUND_PRIVATE;
    // The machine the game runs on, for a game over the network between
    // machines of the test (machine.h): its X server, its sound server when
    // the game has one, its HOME. None: the test process's own.
    const Machine *machine = nullptr;
    double window_seconds = WINDOW_SECONDS;
    double first_picture_seconds = SHOW_SECONDS;
    // Between two pictures read in a wait: short, unless the game (under
    // valgrind) needs the cores more than the test needs quick answers.
    double read_pause_seconds = 0.005;
};

class GameSession {
public:
    // Starts the game from the folder (the project root unless told) and
    // waits for its window and its first picture with both players.
    explicit GameSession(const std::string &folder = DROMELKA_SOURCE_DIR,
                         FocusBy focus = FOCUS_BY_TEST);
    explicit GameSession(const GameStart &start);
    ~GameSession();
    GameSession(const GameSession &) = delete;
    GameSession &operator=(const GameSession &) = delete;

    WindowId window() const { return window_; }
    GameProcess &process() { return game_; }
    // The test's connection to the X server the game shows on.
    XConnection x() const { return x_; }

    Scene scene();
    // Reads pictures until done holds for one; fails the test with what,
    // the last scene and its saved picture when none does in time.
    Scene wait_for(const std::function<bool(const Scene &)> &done, const std::string &what,
                   double seconds = SHOW_SECONDS);
    // Fails the test with what, the scene and its saved picture.
    [[noreturn]] void fail(const Scene &scene, const std::string &what);
    // The same unless the scene shows what it should.
    void expect(const Scene &scene, bool shown, const std::string &what)
    {
        if (!shown)
            fail(scene, what);
    }

    // Waits until the animation has moved on by the given number of frames:
    // the game's own clock, which steps the players at the same pace.
    Scene wait_frames(int frames);

    void hold(Key key);
    void let_go(Key key);
    void let_go_all();
    // Down and up again after the given time, as a quick finger does.
    void tap(Key key, double down_seconds = 0.02);

    Ending wait_for_end(double seconds = SHOW_SECONDS);

private:
    GameProcess game_;
    XConnection x_;
    WindowId window_ = NO_WINDOW;
    double read_pause_seconds_;
    std::vector<Key> held_;
};

// "Suite.Test" of the test running now, for the names of saved pictures.
std::string current_test_name();

// The cell of a player as (row, column), for comparisons.
bool stands_at(const PlayerSeen &player, int row, int column);
