#!/usr/bin/env python3
"""One virtual X display for all the windowed tests of a test run.

    virtual_display.py start <folder> [--window-manager] [--screen WxHxD]
    virtual_display.py run <folder> <command> [<argument>...]
    virtual_display.py stop <folder>

start leaves a keeper process behind that owns an Xvfb server (and, with
--window-manager, an openbox beside it) and writes the display's name to
<folder>/display once clients can connect. The server picks a free display
number itself (-displayfd), so runs never race for one. run starts a command
on that display. stop ends the keeper, which ends what it started.

The keeper also watches the process that called start (the test runner): when
that process is gone, interrupted or killed, the keeper stops the server too,
so no display outlives its run. A start while the folder's keeper still runs
does nothing, as a repeated fixture test needs.
"""

import argparse
import os
import select
import signal
import subprocess
import sys
import time

KEEPER = os.path.basename(__file__)
START_SECONDS = 60
STOP_SECONDS = 15


def read_text(path):
    try:
        with open(path, encoding="ascii") as f:
            return f.read().strip()
    except OSError:
        return ""


def write_text(path, text):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write(text + "\n")
    os.replace(temporary, path)


def read_pid(path):
    text = read_text(path)
    return int(text) if text.isdigit() else 0


def running_program(pid):
    """The command line of a process, empty when there is none."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def alive(pid, program=""):
    """Whether the process runs, and, given a program, runs that program
    (a pid left in a file may belong to another process by now)."""
    if pid <= 0 or (program and program not in running_program(pid)):
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A zombie has finished; only its parent has not looked yet.
    return not read_text(f"/proc/{pid}/stat").rpartition(")")[2].startswith(" Z")


class Stop(Exception):
    """A signal asked the keeper to stop."""


def end_process(process, seconds=5):
    """SIGTERM, then SIGKILL when it has not gone within the time."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Keeper:
    """The process that owns the server for the run."""

    def __init__(self, folder, owner, screen, window_manager):
        self.folder = folder
        self.owner = owner
        self.screen = screen
        self.window_manager = window_manager
        self.server = None
        self.manager = None

    def path(self, name):
        return os.path.join(self.folder, name)

    def start_server(self):
        reader, writer = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=[writer], stdin=subprocess.DEVNULL)
        os.close(writer)
        write_text(self.path("processes"), str(self.server.pid))
        number = b""
        deadline = time.monotonic() + START_SECONDS
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([reader], [], [], left)[0]:
                raise RuntimeError("Xvfb did not report its display in time")
            chunk = os.read(reader, 16)
            if not chunk:
                raise RuntimeError(f"Xvfb ended with code {self.server.wait()} before it was ready")
            number += chunk
        os.close(reader)
        return ":" + number.decode("ascii").strip()

    def start_window_manager(self, display):
        environment = dict(os.environ, DISPLAY=display)
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=environment, stdin=subprocess.DEVNULL)
        write_text(self.path("processes"), f"{self.server.pid} {self.manager.pid}")
        # The manager is ready once it has announced itself on the root window.
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if self.manager.poll() is not None:
                raise RuntimeError(f"openbox ended with code {self.manager.returncode} before it was ready")
            check = subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"], env=environment,
                                   capture_output=True, text=True)
            if "window id" in check.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("openbox did not take over the display in time")

    def stop_children(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN)
        for process in (self.manager, self.server):
            if process is not None:
                end_process(process)
        for name in ("display", "processes", "keeper"):
            try:
                os.remove(self.path(name))
            except FileNotFoundError:
                pass

    @staticmethod
    def on_signal(number, frame):
        raise Stop()

    def run(self, ready):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, self.on_signal)
        try:
            try:
                owner = os.pidfd_open(self.owner)
                display = self.start_server()
                if self.window_manager:
                    self.start_window_manager(display)
                write_text(self.path("display"), display)
                os.write(ready, b"ok\n")
            except Exception as error:  # the starter prints it and fails its test
                os.write(ready, f"{error or type(error).__name__}\n".encode())
                return
            finally:
                os.close(ready)
            watched = [owner, os.pidfd_open(self.server.pid)]
            if self.manager is not None:
                watched.append(os.pidfd_open(self.manager.pid))
            select.select(watched, [], [])  # until the owner, the server or the manager has gone
        except Stop:
            pass
        finally:
            self.stop_children()


def start(folder, screen, window_manager):
    os.makedirs(folder, exist_ok=True)
    keeper_file = os.path.join(folder, "keeper")
    if alive(read_pid(keeper_file), KEEPER) and read_text(os.path.join(folder, "display")):
        print(f"virtual display {read_text(os.path.join(folder, 'display'))} already runs")
        return 0
    stop(folder)
    owner = os.getppid()
    reader, writer = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(reader)
        os.setsid()
        log = os.open(os.path.join(folder, "keeper.log"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(log, 1)
        os.dup2(log, 2)
        write_text(keeper_file, str(os.getpid()))
        try:
            Keeper(folder, owner, screen, window_manager).run(writer)
        finally:
            os._exit(0)
    os.close(writer)
    answer = b""
    deadline = time.monotonic() + START_SECONDS + 5
    while not answer.endswith(b"\n") and time.monotonic() < deadline:
        if not select.select([reader], [], [], max(deadline - time.monotonic(), 0))[0]:
            break
        chunk = os.read(reader, 256)
        if not chunk:
            break
        answer += chunk
    os.close(reader)
    if answer != b"ok\n":
        print(f"virtual display did not start: {answer.decode(errors='replace').strip() or 'no answer'}",
              file=sys.stderr)
        stop(folder)
        return 1
    print(f"virtual display {read_text(os.path.join(folder, 'display'))} started")
    return 0


def wait_gone(pid, seconds, program):
    deadline = time.monotonic() + seconds
    while alive(pid, program) and time.monotonic() < deadline:
        time.sleep(0.05)
    return not alive(pid, program)


def stop(folder):
    keeper = read_pid(os.path.join(folder, "keeper"))
    if alive(keeper, KEEPER):
        os.kill(keeper, signal.SIGTERM)
        if not wait_gone(keeper, STOP_SECONDS, KEEPER):
            os.kill(keeper, signal.SIGKILL)
            wait_gone(keeper, STOP_SECONDS, KEEPER)
    # Whatever a killed keeper left behind goes too.
    for pid in read_text(os.path.join(folder, "processes")).split():
        for program in ("Xvfb", "openbox"):
            if pid.isdigit() and alive(int(pid), program):
                os.kill(int(pid), signal.SIGKILL)
                wait_gone(int(pid), STOP_SECONDS, program)
    for name in ("display", "processes", "keeper"):
        try:
            os.remove(os.path.join(folder, name))
        except FileNotFoundError:
            pass
    return 0


def run(folder, command):
    display = read_text(os.path.join(folder, "display"))
    if not display:
        print(f"No virtual display in {folder}: its fixture has not started it", file=sys.stderr)
        return 1
    environment = dict(os.environ, DISPLAY=display)
    # The command must reach this server even from a desktop session.
    environment.pop("WAYLAND_DISPLAY", None)
    os.execvpe(command[0], command, environment)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="action", required=True)
    starting = commands.add_parser("start")
    starting.add_argument("folder")
    starting.add_argument("--window-manager", action="store_true")
    starting.add_argument("--screen", default="1280x1024x24")
    running = commands.add_parser("run")
    running.add_argument("folder")
    running.add_argument("command", nargs=argparse.REMAINDER)
    stopping = commands.add_parser("stop")
    stopping.add_argument("folder")
    arguments = parser.parse_args()
    folder = os.path.abspath(arguments.folder)
    if arguments.action == "start":
        return start(folder, arguments.screen, arguments.window_manager)
    if arguments.action == "run":
        if not arguments.command:
            parser.error("run needs a command")
        return run(folder, arguments.command)
    return stop(folder)


if __name__ == "__main__":
    sys.exit(main())
