// Plays a short game with the built game running under valgrind's memcheck
// in a private Xvfb, with the focus moved away from its window and back on
// the way, then quits with Escape: memcheck --log PATH.
//
// Passes when the game shows its moves, exits with code 0 and memcheck finds
// no invalid read or write, no use of an uninitialised value and no memory
// definitely lost. What memcheck says of the graphics driver and the
// libraries is suppressed by tests/reliability/valgrind.supp, which names only
// them.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "running_game.h"
#include "session.h"
#include "valgrind_command.h"
#include "x_display.h"

namespace {

// Under memcheck the game runs some fifty times slower than on its own.
constexpr double START_SECONDS = 180;
constexpr double MOVE_SECONDS = 90;
constexpr double EXIT_SECONDS = 180;
// Pictures are read this far apart, to leave the cores to the game.
constexpr double READ_PAUSE_SECONDS = 0.2;
// A key pressed while the game sets up its keyboard anew may be lost; a
// player presses it again.
constexpr double PRESS_AGAIN_SECONDS = 20;

struct Move {
    Key right, left;
    const char *names;
};

// From the start cells both players first go up one cell, then towards the
// middle two cells; every cell on the way holds a pickup.
const Move FIRST_MOVE = {XK_Up, XK_w, "Up and w"};
const Move SECOND_MOVE = {XK_Left, XK_d, "Left and d"};

const std::regex SUMMARY_LINE("ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:"
                              "|suppressed:|in use at exit");

struct Script {
    GameSession &game;
    int key_presses = 0;

    void press(Key key)
    {
        game.hold(key);
        key_presses++;
    }

    // Holds a key of each player until both scores change.
    void move(const Move &move)
    {
        Scene before = game.scene();
        press(move.right);
        press(move.left);
        auto pressed = std::chrono::steady_clock::now();
        wait_while_running(
            game,
            [&](const Scene &now) {
                if (now.left_score != before.left_score && now.right_score != before.right_score)
                    return true;
                if (seconds_since(pressed) > PRESS_AGAIN_SECONDS) {
                    game.let_go_all();
                    press(move.right);
                    press(move.left);
                    pressed = std::chrono::steady_clock::now();
                }
                return false;
            },
            "both scores to change while " + std::string(move.names) + " were held",
            MOVE_SECONDS);
        game.let_go_all();
    }

    Picture new_picture_after(const Picture &old, const std::string &when)
    {
        return wait_while_running(
                   game, [&](const Scene &s) { return !(s.picture == old); },
                   "a new picture " + when, START_SECONDS)
            .picture;
    }

    // Gives the keyboard focus to the root window, as when another window
    // takes it, which pauses the game, and back to the game's window, where
    // P plays on.
    void focus_away_and_back()
    {
        // The pointer goes where the focus goes, as a person's does: left
        // over the game's window while the root window holds the focus, it
        // would hand that window the keys (X's pointer focus), and the focus
        // given back would come first as a switch out.
        move_pointer(root_window(), 1000, 740);
        give_focus(root_window());
        wait_while_running(game, pause_shown, "\"PAUZA\" once the focus went", START_SECONDS);
        give_focus(game.window());
        key_presses++;
        game.tap(XK_p);
        wait_while_running(
            game, [](const Scene &s) { return !pause_shown(s); }, "the pause gone after P",
            START_SECONDS);
    }

    Ending play()
    {
        // Two different pictures in a row: the frame loop runs.
        new_picture_after(game.scene().picture, "after the first");
        move(FIRST_MOVE);
        // The game sets its keyboard up anew when its window loses the focus.
        focus_away_and_back();
        move(SECOND_MOVE);
        // Space does nothing before the end of a game; the pointer does nothing.
        press(XK_space);
        for (auto [x, y] : {std::pair{100, 100}, {400, 300}, {790, 590}})
            move_pointer(game.window(), x, y);
        game.let_go(XK_space);
        key_presses++;  // Escape
        return quit_with_escape(game, EXIT_SECONDS);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || strcmp(argv[1], "--log") != 0) {
        fprintf(stderr, "usage: %s --log PATH\n", argv[0]);
        return 2;
    }
    const std::string log = argv[2];
    auto started = std::chrono::steady_clock::now();
    Ending ending;
    int key_presses = 0;
    std::string game_stderr;
    try {
        GameStart start;
        start.command_prefix = valgrind_command(log);
        start.window_seconds = START_SECONDS;
        start.first_picture_seconds = START_SECONDS;
        start.read_pause_seconds = READ_PAUSE_SECONDS;
        GameSession game(start);
        Script script{game};
        ending = script.play();
        key_presses = script.key_presses;
        game_stderr = stderr_of(game.process());
    } catch (const std::exception &problem) {
        printf("memcheck: FAILED: %s\n", problem.what());
        return 1;
    }

    const std::string text = text_of(log);
    std::ostringstream code;
    code << ending;
    printf("memcheck: scripted game of %d key presses, %.0f s under valgrind; %s\n",
           key_presses, seconds_since(started), code.str().c_str());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, SUMMARY_LINE))
            printf("%s\n", line.c_str());
    if (ending.exited && ending.code == MEMCHECK_FOUND_ERRORS) {
        printf("memcheck: FAILED: memcheck found errors (full log: %s):\n%s\n", log.c_str(),
               text.c_str());
        return 1;
    }
    if (!ending.exited || ending.code != 0) {
        printf("memcheck: FAILED: the game ended with %s after Escape; its stderr:\n%s\n",
               code.str().c_str(), game_stderr.c_str());
        return 1;
    }
    printf("memcheck: passed\n");
    return 0;
}
