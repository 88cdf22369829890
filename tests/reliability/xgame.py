"""The built game on a private Xvfb, played as a person plays it: keys and
pointer through XTEST, the window's picture read back from the X server, the
process's resident memory read from /proc."""

import hashlib
import os
import select
import subprocess
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

WINDOW_WIDTH = 800
WINDOW_HEIGHT = 600

RIGHT_PLAYER_KEYS = ("Right", "Left", "Down", "Up")
LEFT_PLAYER_KEYS = ("d", "a", "s", "w")


class GameError(Exception):
    """What went wrong, said in a person's words."""


class PrivateDisplay:
    """An Xvfb of our own, so that no key press ever reaches a desktop."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        # Xvfb writes its display number once it takes connections.
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                self.server.kill()
                raise GameError("Xvfb did not report a display within 20 seconds")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise GameError("Xvfb ended before it reported a display")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.x = xdisplay.Display(self.name)
        return self

    def __exit__(self, *exc):
        self.x.close()
        self.server.terminate()
        self.server.wait()


class Game:
    """The game's process and window on a PrivateDisplay."""

    def __init__(self, screen, command, folder, stderr):
        self.x = screen.x
        self.root = self.x.screen().root
        env = dict(os.environ, DISPLAY=screen.name)
        self.process = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=stderr)
        self.window = None
        self.held = set()
        self.key_presses = 0

    def ended(self):
        return self.process.poll() is not None

    def wait_for_window(self, seconds):
        """Finds the mapped top-level window whose _NET_WM_PID is the game's."""
        pid_atom = self.x.intern_atom("_NET_WM_PID")
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.ended():
                raise GameError(f"the game ended with code {self.process.returncode} "
                                "before its window showed")
            for child in self.root.query_tree().children:
                prop = child.get_full_property(pid_atom, X.AnyPropertyType)
                if (prop and prop.value[0] == self.process.pid
                        and child.get_attributes().map_state == X.IsViewable):
                    self.window = child
                    self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
                    self.x.sync()
                    return
            time.sleep(0.1)
        raise GameError(f"no window of the game showed within {seconds} seconds")

    def focus_away_and_back(self, seconds):
        """Gives the keyboard focus to the root window, as when another window
        takes it, and back to the game's window; each time waits for three new
        pictures, by which the game has taken the news from its queue."""
        for window in (self.root, self.window):
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            self.x.sync()
            picture = self.picture()
            for _ in range(3):
                picture = self.wait_for_new_picture(picture, seconds)

    def picture(self, x=0, y=0, width=WINDOW_WIDTH, height=WINDOW_HEIGHT):
        """A digest of the window's pixels, or of a part of them, as they are
        on screen now."""
        image = self.window.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        return hashlib.blake2b(image.data, digest_size=16).digest()

    def wait_for_new_picture(self, old, seconds):
        """Waits until the window shows something else than old; returns it."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.ended():
                raise GameError(f"the game ended with code {self.process.returncode}")
            new = self.picture()
            if new != old:
                return new
            time.sleep(0.05)
        raise GameError(f"the window showed the same picture for {seconds} seconds")

    def _keycode(self, name):
        return self.x.keysym_to_keycode(XK.string_to_keysym(name))

    def key_down(self, name):
        xtest.fake_input(self.x, X.KeyPress, self._keycode(name))
        self.x.sync()
        self.held.add(name)
        self.key_presses += 1

    def key_up(self, name):
        xtest.fake_input(self.x, X.KeyRelease, self._keycode(name))
        self.x.sync()
        self.held.discard(name)

    def release_all_keys(self):
        for name in list(self.held):
            self.key_up(name)

    def move_pointer(self, x, y):
        """Moves the pointer to (x, y) of the window."""
        origin = self.window.translate_coords(self.root, 0, 0)
        xtest.fake_input(self.x, X.MotionNotify, x=x - origin.x, y=y - origin.y)
        self.x.sync()

    def resident_kib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise GameError("the game's memory cannot be read")

    def quit_with_escape(self, seconds):
        """Escape as a player presses it; returns the exit code."""
        self.release_all_keys()
        self.key_down("Escape")
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise GameError(f"the game was still running {seconds} seconds after Escape")
        finally:
            self.key_up("Escape")

    def stop(self):
        """Ends the game if it still runs (a check that failed half way)."""
        if not self.ended():
            self.process.kill()
            self.process.wait()
