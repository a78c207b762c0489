#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game ends when asked, whatever its sound does: run by CTest as quit_check.py GAME.

On a private Xvfb with openbox as the window manager, the real game is started with a sound that
cannot be had, "Играть" and a tile are clicked (the sound library and the device are being got
ready, the tile's sound waits for them), and the game is told to end: by Ctrl+Q, and by the close
box (openbox's Alt+F4, which sends the window manager's close message). Two sounds that cannot be
had:

  - a sound server that takes the connection and never answers (a socket of this script's own
    named by PULSE_SERVER; SDL's own choice of driver, as a player has it);
  - an ALSA device whose open never returns (ALSA's file plugin writing into a FIFO nobody reads).

From the key on, the window must be gone from the screen first, while the program still runs, and
the process ended, with exit code 0, each within one second of the program's own time: the wall-clock time less the time its main
thread stood ready to run while other processes had the CPU, so that a loaded machine does not
fail it. Exit code 77 (skipped) when a tool is missing.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


for tool, package in (("Xvfb", "xvfb"), ("openbox", "openbox"), ("xdotool", "xdotool"), ("xwininfo", "x11-utils")):
    if not shutil.which(tool):
        skip(f"{tool} is missing: ./dev test installs it (Debian package {package})")

game = sys.argv[1]
scratch = tempfile.mkdtemp(prefix="pexilon-quit-")
children = []


def start(args, **kw):
    p = subprocess.Popen(args, **kw)
    children.append(p)
    return p


def cleanup():
    for p in reversed(children):
        if p.poll() is None:
            p.kill()
            p.wait()
    shutil.rmtree(scratch, ignore_errors=True)


def x(*args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)


def viewable(window):
    r = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True)
    return "IsViewable" in r.stdout


def run_delay_ns(pid):
    """How long the process's main thread has stood ready to run for a CPU, or None."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[1])
    except (OSError, IndexError, ValueError):
        return None


class SilentServer:
    """Takes connections on a socket and never says a word."""

    def __init__(self, path):
        self.accepted = []
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(16)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.accepted.append(connection)


def blocked_in_open(pid):
    """True when a thread of the process sleeps in the kernel opening a FIFO."""
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/wchan") as f:
                if f.read() in ("wait_for_partner", "fifo_open"):
                    return True
        except OSError:
            pass
    return False


def play_and_quit(name, sound_env, how, stuck):
    folder = os.path.join(scratch, name.replace(" ", "-"))
    os.mkdir(folder)
    shutil.copy(game, os.path.join(folder, "pexilon"))
    game_env = dict(env, HOME=folder, XDG_DATA_HOME=os.path.join(folder, "data"))
    for variable in ("SDL_AUDIODRIVER", "AUDIODEV", "PULSE_SERVER", "QT_QPA_PLATFORM"):
        game_env.pop(variable, None)
    game_env.update(sound_env)
    log = open(os.path.join(folder, "console"), "w")
    p = start([os.path.join(folder, "pexilon")], cwd=folder, env=game_env, stdout=log, stderr=log)
    found = x("search", "--sync", "--onlyvisible", "--pid", str(p.pid), "--name", "^Pexilon$")
    if found.returncode != 0:
        fail(f"{name}: no window of the game appeared")
    window = found.stdout.split()[0]
    x("windowactivate", "--sync", window)
    # "Играть" (by its key, which deals only from the idle screen, so that it can be pressed again),
    # then the first tile: its sound waits for the device that is being opened. A loaded machine (or
    # the sanitizer build) may miss either while the window comes up: both are given again now and
    # then, which does nothing once the game is dealt and the tile face up.
    waited = time.monotonic()
    clicked = None
    while not stuck(p.pid):
        now = time.monotonic()
        if now - waited > 60:
            fail(f"{name}: the sound did not get stuck as meant")
        if clicked is None or now - clicked > 2:
            x("key", "ctrl+n")
            time.sleep(0.3)
            x("mousemove", "--window", window, "37", "206", "click", "1")
            clicked = now
        time.sleep(0.05)
    time.sleep(0.3)
    if p.poll() is not None or not viewable(window):
        fail(f"{name}: the game is not on the screen before it is asked to end")

    x("windowactivate", "--sync", window)
    delay_at_key = run_delay_ns(p.pid)
    asked = time.monotonic()
    x("key", "ctrl+q" if how == "Ctrl+Q" else "alt+F4")
    last_delay = delay_at_key
    gone = ended = None
    went_first = False  # the window was seen off the screen while the program still ran
    while time.monotonic() - asked < 60:
        d = run_delay_ns(p.pid)
        if d is not None:
            last_delay = d
        now = time.monotonic()
        if p.poll() is not None:
            ended = now, last_delay
            break
        if gone is None and not viewable(window):
            gone = now, last_delay
            went_first = p.poll() is None
        time.sleep(0.005)
    if ended is None:
        p.kill()
        p.wait()
        fail(f"{name}, {how}: still running 60 s after it was asked to end")

    def own_ms(moment):
        at, delay = moment
        waited = (delay - delay_at_key) if delay is not None and delay_at_key is not None else 0
        return (at - asked) * 1000 - waited / 1e6, (at - asked) * 1000

    gone = gone or ended
    print(f"{name}, {how}: window gone after {own_ms(gone)[0]:.0f} ms of its own "
          f"({own_ms(gone)[1]:.0f} ms on the wall clock), process ended after {own_ms(ended)[0]:.0f} ms "
          f"({own_ms(ended)[1]:.0f} ms)")
    if p.returncode != 0:
        fail(f"{name}, {how}: exit code {p.returncode}")
    if not went_first:
        fail(f"{name}, {how}: the window stayed on the screen until the program had ended")
    if own_ms(gone)[0] >= 1000:
        fail(f"{name}, {how}: the window stayed on the screen for {own_ms(gone)[0]:.0f} ms")
    if own_ms(ended)[0] >= 1000:
        fail(f"{name}, {how}: the program ended {own_ms(ended)[0]:.0f} ms after it was asked to")


try:
    env = dict(os.environ)
    read_fd, write_fd = os.pipe()
    xvfb = start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                 pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = os.read(read_fd, 64).decode().strip()
    if not number:
        fail("Xvfb did not start")
    env["DISPLAY"] = ":" + number
    env.pop("WAYLAND_DISPLAY", None)
    start(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)

    server = SilentServer(os.path.join(scratch, "pulse"))
    fifo = os.path.join(scratch, "fifo")
    os.mkfifo(fifo)
    sounds = [
        ("a sound server that never answers", {"PULSE_SERVER": "unix:" + os.path.join(scratch, "pulse")},
         lambda pid: len(server.accepted) > 0),
        ("an ALSA device whose open never returns", {"SDL_AUDIODRIVER": "alsa", "AUDIODEV": f"file:'{fifo}',raw"},
         blocked_in_open),
    ]
    for name, sound_env, stuck in sounds:
        for how in ("Ctrl+Q", "the close box"):
            server.accepted.clear()
            play_and_quit(name + (" 1" if how == "Ctrl+Q" else " 2"), sound_env, how, stuck)
    print("PASS")
finally:
    cleanup()
