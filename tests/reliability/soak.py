#!/usr/bin/python3
"""Random play of the built game on a private Xvfb for a given time.

Both players press and release their keys at random, often several at once,
Space comes now and then and the pointer wanders over the window. Every half
second the window's picture is read back and every second the game's resident
memory (VmRSS). Fails when the game dies, when its picture stands still for
too long while keys are pressed, when its memory grows after the warm-up by
more than the limit, or when Escape does not end it with code 0.
"""

import argparse
import random
import statistics
import sys
import time

# Run from the source tree: no __pycache__ beside the sources.
sys.dont_write_bytecode = True
from xgame import (LEFT_PLAYER_KEYS, RIGHT_PLAYER_KEYS, WINDOW_HEIGHT, WINDOW_WIDTH, Game,
                   GameError, PrivateDisplay)

TICK = 0.05
PICTURE_EVERY = 0.5
MEMORY_EVERY = 1.0
# Memory figures are medians of this many samples, so that one sample taken
# while the driver briefly holds a buffer more does not count as growth.
MEDIAN_OF = 5


class Figures:
    def __init__(self):
        self.presses = {"right player": 0, "left player": 0, "Space": 0}
        self.most_held = 0
        self.pointer_moves = 0
        self.pictures = 0
        self.picture_changes = 0
        self.longest_still = 0.0
        self.memory = []  # (seconds since start, KiB)


def press_random_keys(game, rng, keys, figures, who):
    """One player's hand: lets go of keys, or presses one more."""
    held = [key for key in keys if key in game.held]
    if held and rng.random() < 0.4:
        for key in rng.sample(held, rng.randint(1, len(held))):
            game.key_up(key)
    elif len(held) < 3:
        game.key_down(rng.choice([key for key in keys if key not in held]))
        figures.presses[who] += 1


def play(game, rng, seconds, still_limit, figures):
    game.wait_for_window(60)
    started = time.monotonic()
    next_picture = next_memory = started
    last_picture, last_change = None, started
    x, y = WINDOW_WIDTH // 2, WINDOW_HEIGHT // 2
    space_until = None
    while (now := time.monotonic()) < started + seconds:
        if game.ended():
            raise GameError(f"the game ended by itself with code {game.process.returncode} "
                            f"after {now - started:.1f} s of play")
        for keys, who in ((RIGHT_PLAYER_KEYS, "right player"), (LEFT_PLAYER_KEYS, "left player")):
            if rng.random() < 0.3:
                press_random_keys(game, rng, keys, figures, who)
        if space_until is None and rng.random() < 0.02:
            game.key_down("space")
            figures.presses["Space"] += 1
            space_until = now + rng.uniform(0.05, 0.3)
        elif space_until is not None and now >= space_until:
            game.key_up("space")
            space_until = None
        figures.most_held = max(figures.most_held, len(game.held))

        x = min(max(x + rng.randint(-40, 40), 0), WINDOW_WIDTH - 1)
        y = min(max(y + rng.randint(-40, 40), 0), WINDOW_HEIGHT - 1)
        game.move_pointer(x, y)
        figures.pointer_moves += 1

        if now >= next_picture:
            picture = game.picture()
            figures.pictures += 1
            if picture != last_picture:
                figures.picture_changes += 1
                last_picture, last_change = picture, now
            figures.longest_still = max(figures.longest_still, now - last_change)
            if now - last_change > still_limit:
                raise GameError(f"the window showed the same picture for {now - last_change:.1f} s "
                                f"while keys were pressed (after {now - started:.0f} s of play)")
            next_picture += PICTURE_EVERY
        if now >= next_memory:
            figures.memory.append((now - started, game.resident_kib()))
            next_memory += MEMORY_EVERY
        time.sleep(TICK)
    return game.quit_with_escape(30)


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def judge_memory(figures, warm_up, limit_mib):
    """Prints the memory figures; returns the problem, if any."""
    samples = figures.memory
    warm = [kib for t, kib in samples if t <= warm_up][-MEDIAN_OF:]
    after = [kib for t, kib in samples if t > warm_up]
    if len(warm) < MEDIAN_OF or len(after) < MEDIAN_OF:
        return f"too few memory samples ({len(samples)}) for a warm-up of {warm_up:.0f} s"
    start = samples[0][1]
    at_warm_up = statistics.median(warm)
    end = statistics.median(after[-MEDIAN_OF:])
    peak = max(kib for t, kib in samples)
    growth = end - at_warm_up
    print(f"  resident memory: start {mib(start)}, after warm-up ({warm_up:.0f} s) "
          f"{mib(at_warm_up)}, end {mib(end)}, peak {mib(peak)}; "
          f"{len(samples)} samples")
    print(f"  growth after warm-up: {growth / 1024:+.1f} MiB (limit {limit_mib:.1f} MiB)")
    if growth > limit_mib * 1024:
        return (f"resident memory grew by {growth / 1024:.1f} MiB after the warm-up, "
                f"more than {limit_mib:.1f} MiB")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the built game")
    parser.add_argument("--folder", required=True, help="the folder that holds media/")
    parser.add_argument("--seconds", type=float, default=60, help="how long to play")
    parser.add_argument("--seed", type=int, help="replays the random play of an earlier run")
    parser.add_argument("--warm-up", type=float,
                        help="seconds before memory counts (default: a quarter of the run, "
                             "at most 60)")
    parser.add_argument("--growth-limit", type=float, default=2.0,
                        help="MiB that memory may grow after the warm-up")
    parser.add_argument("--still-limit", type=float, default=5.0,
                        help="seconds the picture may stand still")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 32)
    warm_up = args.warm_up if args.warm_up is not None else min(60.0, args.seconds / 4)
    rng = random.Random(seed)
    figures = Figures()

    print(f"soak: {args.seconds:.0f} s of random play, seed {seed}")
    with PrivateDisplay() as screen:
        game = Game(screen, [args.binary], args.folder, stderr=None)
        try:
            code = play(game, rng, args.seconds, args.still_limit, figures)
        except GameError as problem:
            code, failure = None, str(problem)
        finally:
            game.stop()

    total = sum(figures.presses.values())
    print(f"  key presses: {total} ({', '.join(f'{who} {n}' for who, n in figures.presses.items())}"
          f"); at most {figures.most_held} keys held at once")
    print(f"  pointer moves: {figures.pointer_moves}")
    print(f"  pictures read: {figures.pictures}, of which changed: {figures.picture_changes}; "
          f"longest still: {figures.longest_still:.1f} s (limit {args.still_limit:.1f} s)")
    if code is not None:
        print(f"  exit code after Escape: {code}")
        failure = judge_memory(figures, warm_up, args.growth_limit)
        if failure is None and code != 0:
            failure = f"the game exited with code {code} after Escape"
    if failure:
        print(f"soak: FAILED: {failure} (replay with --seed {seed})")
        return 1
    print("soak: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
