#!/usr/bin/env python3
"""The title bar under a window manager, driven through the X server.

    title_bar_clicks.py <launcher> <work folder>

Starts the game as a player does, on the display in DISPLAY (which must have
a window manager), and presses the mouse with XTest (xdotool): a double click
on the bar maximises the window and a second one restores it; presses further
apart than the double-click time, and a double click below the bar, change
nothing; the caption buttons maximise, restore and minimise; the close button
opens the quit prompt, whose Enter ends the game. Each step waits for the
window's geometry and state as the window manager reports them.
"""

import os
import shutil
import subprocess
import sys
import time

TITLE = "Battle for Quessar"
BAR = 40               # title-bar height, at a UI scale of 1
CAPTIONS = 144         # the three caption buttons at the bar's right end
BUTTON = 48
DOUBLE_CLICK_MS = 2000  # the game's double-click time here (SDL's hint)
HOLD = 0.4             # a press held as long as a player's, so the window
GAP = 0.2              # manager has taken the first press's move before its release
WAIT = 30


class Failure(Exception):
    pass


def x(*arguments):
    return subprocess.run(list(arguments), check=True, capture_output=True, text=True).stdout


def wait_for(what, check):
    deadline = time.monotonic() + WAIT
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


def work_area():
    """The desktop's usable area: x, y, width, height."""
    values = x("xprop", "-root", "-notype", "_NET_WORKAREA").split("=")[1].split(",")
    return tuple(int(v) for v in values[:4])


class GameWindow:
    def __init__(self, window):
        self.id = window

    def geometry(self):
        shell = dict(line.split("=") for line in x("xdotool", "getwindowgeometry", "--shell", self.id).split())
        return int(shell["X"]), int(shell["Y"]), int(shell["WIDTH"]), int(shell["HEIGHT"])

    def states(self):
        return x("xprop", "-id", self.id, "_NET_WM_STATE", "WM_STATE")

    def maximized(self):
        states = self.states()
        return "_NET_WM_STATE_MAXIMIZED_VERT" in states and "_NET_WM_STATE_MAXIMIZED_HORZ" in states

    def iconic(self):
        return "Iconic" in self.states()

    def describe(self):
        try:
            return f"geometry {self.geometry()}, {' '.join(self.states().split())}"
        except subprocess.CalledProcessError as error:
            return f"unreadable ({error.stderr.strip()})"

    def wait_shown(self, what, geometry, maximized):
        def shown():
            return not self.iconic() and self.maximized() == maximized and self.geometry() == geometry
        try:
            wait_for(what, shown)
        except Failure:
            raise Failure(f"{what}: expected {geometry}, maximised {maximized}; the window has {self.describe()}")

    def point_at(self, px, py):
        x("xdotool", "mousemove", "--window", self.id, str(px), str(py))
        time.sleep(0.3)  # the game sees the pointer there before the press

    def press(self):
        x("xdotool", "mousedown", "1")
        time.sleep(HOLD)
        x("xdotool", "mouseup", "1")

    def click(self, px, py):
        self.point_at(px, py)
        self.press()

    def double_click(self, px, py, gap=GAP):
        self.point_at(px, py)
        self.press()
        time.sleep(gap)
        self.press()


def find_window(game):
    def found():
        if game.poll() is not None:
            raise Failure(f"the game ended with code {game.returncode} before its window showed")
        listed = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE], capture_output=True,
                                text=True).stdout.split()
        return listed[0] if listed else None
    return GameWindow(wait_for("the game's window", found))


def check_title_bar(game, folder):
    area = work_area()
    window = find_window(game)
    width, height = 1280, 760  # the default size, which fits the area
    normal = (area[0] + (area[2] - width) // 2, area[1] + (area[3] - height) // 2, width, height)
    window.wait_shown("the new window", normal, False)

    def caption(button, maximized):
        window_width = area[2] if maximized else width
        return window_width - CAPTIONS + BUTTON * button + BUTTON // 2, BAR // 2

    window.double_click(300, BAR // 2)
    window.wait_shown("a double click on the bar", area, True)
    window.double_click(300, BAR // 2)
    window.wait_shown("a second double click on the bar", normal, False)

    window.double_click(600, BAR // 2, gap=DOUBLE_CLICK_MS / 1000 + 0.5)
    window.double_click(600, BAR + 40)
    time.sleep(1.5)
    window.wait_shown("presses too far apart and a double click below the bar", normal, False)

    window.click(*caption(1, False))
    window.wait_shown("the maximise button", area, True)
    window.click(*caption(1, True))
    window.wait_shown("the restore button", normal, False)

    window.click(*caption(0, False))
    wait_for("the minimise button", window.iconic)
    x("xdotool", "windowactivate", "--sync", window.id)
    window.wait_shown("the window activated again", normal, False)

    window.click(*caption(2, False))
    x("xdotool", "key", "Return")
    try:
        code = game.wait(WAIT)
    except subprocess.TimeoutExpired:
        raise Failure("the close button and Enter did not end the game")
    if code != 0:
        raise Failure(f"the game ended with code {code}")
    saved = os.path.join(folder, "data", "Brennolt", "Quessar", "window.ini")
    with open(saved, encoding="ascii") as f:
        settings = f.read()
    if settings != f"{width} {height} 0\n":
        raise Failure(f"window.ini holds {settings!r}")


def main():
    launcher, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    environment = dict(os.environ, HOME=folder, XDG_DATA_HOME=os.path.join(folder, "data"),
                       XDG_CONFIG_HOME=os.path.join(folder, "config"), SDL_VIDEO_DRIVER="x11",
                       SDL_AUDIO_DRIVER="dummy", SDL_RENDER_DRIVER="software",
                       SDL_MOUSE_DOUBLE_CLICK_TIME=str(DOUBLE_CLICK_MS))
    with open(os.path.join(folder, "game.log"), "w") as log:
        game = subprocess.Popen([launcher], env=environment, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        try:
            check_title_bar(game, folder)
        except Failure as failure:
            print(f"Title bar: {failure}", file=sys.stderr)
            return 1
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
    print("Title bar: double clicks and caption buttons passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
