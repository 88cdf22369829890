#!/usr/bin/python3
"""Plays a short game with the built game running under valgrind's memcheck
on a private Xvfb, with the focus moved away from its window and back on the
way, then quits with Escape.

Passes when the game shows its moves, exits with code 0 and memcheck finds no
invalid read or write, no use of an uninitialised value and no memory
definitely lost. What memcheck says of the graphics driver and the libraries
is suppressed by tests/sanitizers/valgrind.supp, which names only them.
"""

import argparse
import re
import sys
import time

# Run from the source tree: no __pycache__ beside the sources.
sys.dont_write_bytecode = True
from xgame import Game, GameError, PrivateDisplay

HERE = __file__.rsplit("/", 1)[0]
SUPPRESSIONS = f"{HERE}/../sanitizers/valgrind.supp"

# Under memcheck the game runs some fifty times slower than on its own.
START_SECONDS = 180
MOVE_SECONDS = 90
EXIT_SECONDS = 180

# Where the two scores stand; each changes when its player takes a pickup.
LEFT_SCORE = (10, 10, 40, 24)
RIGHT_SCORE = (730, 10, 40, 24)

# From the start cells both players first go up one cell, then towards the
# middle two cells; every cell on the way holds a pickup.
FIRST_MOVE = ("Up", "w")
SECOND_MOVE = ("Left", "d")
# A key pressed while the game sets up its keyboard anew may be lost; a
# player presses it again.
PRESS_AGAIN_SECONDS = 20

SUMMARY_LINE = re.compile(r"ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:"
                          r"|suppressed:|in use at exit")


def valgrind_command(binary, log):
    return ["valgrind", "--tool=memcheck", f"--log-file={log}", "--error-exitcode=99",
            "--leak-check=full", "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
            "--track-origins=yes", "--num-callers=40",
            # Mesa unloads its driver when the window closes, before the leak
            # check; this keeps the driver's name in the reports.
            "--keep-debuginfo=yes",
            f"--suppressions={SUPPRESSIONS}", binary]


def scores(game):
    return game.picture(*LEFT_SCORE), game.picture(*RIGHT_SCORE)


def move(game, right_key, left_key):
    """Holds a key of each player until both scores change."""
    before = scores(game)
    game.key_down(right_key)
    game.key_down(left_key)
    started = pressed = time.monotonic()
    while True:
        now = scores(game)
        if now[0] != before[0] and now[1] != before[1]:
            break
        if game.ended():
            raise GameError(f"the game ended with code {game.process.returncode} "
                            f"while {right_key} and {left_key} were held")
        if time.monotonic() > started + MOVE_SECONDS:
            raise GameError(f"holding {right_key} and {left_key} for {MOVE_SECONDS} s "
                            "did not change both scores")
        if time.monotonic() > pressed + PRESS_AGAIN_SECONDS:
            game.release_all_keys()
            game.key_down(right_key)
            game.key_down(left_key)
            pressed = time.monotonic()
        time.sleep(0.2)
    game.release_all_keys()


def play(game):
    """The scripted game; raises GameError when the game does not show it."""
    game.wait_for_window(START_SECONDS)
    # Two different pictures in a row: the frame loop runs.
    game.wait_for_new_picture(game.picture(), START_SECONDS)
    move(game, *FIRST_MOVE)
    # The game sets its keyboard up anew when its window loses the focus.
    game.focus_away_and_back(START_SECONDS)
    move(game, *SECOND_MOVE)
    # Space does nothing before the end of a game; the pointer does nothing.
    game.key_down("space")
    for x, y in ((100, 100), (400, 300), (790, 590)):
        game.move_pointer(x, y)
    game.key_up("space")
    return game.quit_with_escape(EXIT_SECONDS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the built game")
    parser.add_argument("--folder", required=True, help="the folder that holds media/")
    parser.add_argument("--log", default="memcheck.log", help="where memcheck writes")
    args = parser.parse_args()

    started = time.monotonic()
    with PrivateDisplay() as screen, open(args.log + ".stderr", "w") as stderr:
        game = Game(screen, valgrind_command(args.binary, args.log), args.folder, stderr)
        try:
            code = play(game)
        except GameError as problem:
            print(f"memcheck: FAILED: {problem}")
            return 1
        finally:
            game.stop()

    with open(args.log) as log:
        text = log.read()
    print(f"memcheck: scripted game of {game.key_presses} key presses, "
          f"{time.monotonic() - started:.0f} s under valgrind; exit code {code}")
    for line in text.splitlines():
        if SUMMARY_LINE.search(line):
            print(line)
    if code == 99:
        print(f"memcheck: FAILED: memcheck found errors (full log: {args.log}):")
        print(text)
        return 1
    if code != 0:
        print(f"memcheck: FAILED: the game exited with code {code} after Escape; "
              f"its stderr is in {args.log}.stderr")
        return 1
    print("memcheck: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
