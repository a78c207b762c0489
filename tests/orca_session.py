# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game played by keys and heard through Orca, for the games of orca_play.py.

A Session starts Orca (orca_run.py) and the game in the session it is run in (orca_check.sh makes
it: Xvfb, openbox, D-Bus, AT-SPI, a speech-dispatcher that writes a transcript), presses keys as a
player does through the X server, and reads two things: what Orca said (the transcript, "> " when
an utterance begins, "= " when it was said to its end, and beside it the same with the time of
each) and what the accessibility tree shows (which tile has the focus, where a tile stands now).
Every key pressed is kept with its time and what it was for, in keys.json in the scratch folder, so
that orca_latency.py can tell how long each key waited for its first useful word.
"""

import json
import os
import re
import subprocess
import sys
import time

import pyatspi

# A tile turned up, as the news tells it.
TURNED = re.compile(r"Карточка (\d+), ряд (\d), место (\d): ([^.]+)\.")
# A tile as the focus tells it (Orca adds the role).
FOCUSED_TILE = re.compile(r"^Карточка (\d+), [^.]+ нажимаемая кнопка\.$")


class Session:
    def __init__(self, scratch, tests, data_ini=""):
        self.scratch, self.tests = scratch, tests
        self.transcript = os.path.join(scratch, "speech.txt")
        self.debug_log = os.path.join(scratch, "orca-debug.log")
        self.started = time.monotonic()
        self.processes = []
        self.keys = []  # [wall time, key, what for, transcript line when pressed]
        self.mark_for_failure = 0
        self.game = None
        self.app = None
        self.tiles = {}  # card number -> its accessible, found once the game is dealt
        self.last_marked = 1
        if data_ini:
            with open(os.path.join(scratch, "game", "data.ini"), "wb") as f:
                f.write(("[sets]\r\n" + data_ini.replace("\n", "\r\n")).encode("cp1251"))

    # --- the run --------------------------------------------------------------------------------

    def log(self, text):
        print(f"{time.monotonic() - self.started:7.2f} {text}", flush=True)

    def stop_all(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        with open(os.path.join(self.scratch, "keys.json"), "w", encoding="utf-8") as f:
            json.dump(self.keys, f, ensure_ascii=False)

    def fail(self, why):
        self.log(f"FAIL: {why}")
        self.stop_all()
        sys.exit(1)

    def start(self):
        """Orca, then the game: back once the game's focus is on its first button and Orca is quiet."""
        orca = subprocess.Popen(["/usr/bin/python3", os.path.join(self.tests, "orca_run.py"), self.debug_log],
                                stdout=open(os.path.join(self.scratch, "orca.out"), "w"),
                                stderr=subprocess.STDOUT)
        self.processes.append(orca)
        # Orca greets once it listens.
        self.wait(lambda: self.said(), 60, "Orca did not start speaking")
        self.quiet()
        self.log(f"Orca is up: {self.said()}")
        self.mark_for_failure = len(self.lines())
        self.game = subprocess.Popen(["./pexilon"], cwd=os.path.join(self.scratch, "game"))
        self.processes.append(self.game)
        self.wait(lambda: self.find_app() and True, 60, "the game did not appear on the accessibility bus")
        self.app = self.find_app()
        self.wait(lambda: self.focused() == "Сначала", 60, "the game's focus did not start on \"Сначала\"")
        self.quiet()
        self.log("the game is up")

    # --- what Orca said -------------------------------------------------------------------------

    def lines(self):
        with open(self.transcript, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def said(self, since=0, upto=None):
        """The utterances said to their end, from line `since` of the transcript on."""
        return [line[2:] for line in self.lines()[since:upto] if line.startswith("= ")]

    def begun(self, since=0, upto=None):
        """The utterances begun, said to their end or not, from line `since` on."""
        return [line[2:] for line in self.lines()[since:upto] if line.startswith("> ")]

    def wait(self, condition, seconds, what):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            result = condition()
            if result:
                return result
            time.sleep(0.05)
        self.fail(f"{what} (waited {seconds} s); said since: {self.said(self.mark_for_failure)[-8:]}")

    def quiet(self, gap=0.6):
        """Orca has said everything it began and has begun nothing new for a moment."""
        def settled():
            before = self.lines()
            if before and before[-1].startswith("> "):
                return False
            time.sleep(gap)
            return self.lines() == before
        self.wait(settled, 60, "Orca did not fall silent")

    def await_said(self, since, pattern, seconds=30):
        def found():
            return [t for t in self.said(since) if re.search(pattern, t)]
        return self.wait(found, seconds, f"Orca said nothing matching {pattern!r}")[0]

    # --- the game, as the accessibility tree shows it -------------------------------------------

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                a = desktop.getChildAtIndex(i)
                if a is not None and a.get_process_id() == self.game.pid:
                    return a
            except Exception:
                pass
        return None

    @staticmethod
    def walk(node, visit, depth=0):
        if node is None or depth > 10:
            return
        try:
            if visit(node):
                return
            for i in range(node.childCount):
                Session.walk(node.getChildAtIndex(i), visit, depth + 1)
        except Exception:
            pass

    def focused(self):
        """The name of what has the focus in the game's active window, as a screen reader reads it."""
        found = []

        def visit(node):
            state = node.getState()
            if state.contains(pyatspi.STATE_FOCUSED) and node.getRole() != pyatspi.ROLE_FRAME:
                found.append(node.name or "")
            return False

        self.walk(self.app, visit)
        # The board and its marked tile both say they have the focus: the tile is the one that counts.
        tiles_found = [n for n in found if n.startswith("Карточка ")]
        return tiles_found[0] if tiles_found else (found[-1] if found else "")

    def window_showing(self, name):
        """Whether a window of the game with this name is on the screen."""
        found = []

        def visit(node):
            if node.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW) \
               and node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
                found.append(node)
            return node.getRole() not in (pyatspi.ROLE_APPLICATION,)

        try:
            for i in range(self.app.childCount):
                visit(self.app.getChildAtIndex(i))
        except Exception:
            pass
        return bool(found)

    def find_tiles(self):
        found = {}

        def visit(node):
            m = re.match(r"Карточка (\d+), ", node.name or "")
            if m:
                found[int(m.group(1))] = node
                return True
            return False

        self.tiles = {}
        self.walk(self.app, visit)
        self.tiles.update(found)
        return len(found) == 40

    def marked(self):
        """The card the mark stands on: the tile that has the focus (the last one first, then nearby)."""
        order = sorted(self.tiles, key=lambda n: abs(n - self.last_marked))
        for n in order:
            try:
                if self.tiles[n].getState().contains(pyatspi.STATE_FOCUSED):
                    self.last_marked = n
                    return n
            except Exception:
                pass
        return None

    def spot(self, card):
        """Where a card stands now (row, place from 1), as its tile says: a row shift moves it."""
        m = re.match(r"ряд (\d), место (\d)", self.tiles[card].description or "")
        if not m:
            self.fail(f"card {card} does not say where it stands: {self.tiles[card].description!r}")
        return int(m.group(1)), int(m.group(2))

    # --- keys -----------------------------------------------------------------------------------

    def key(self, name, what=None):
        self.keys.append([time.time(), name, what, len(self.lines())])
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "120", text], check=True)

    def press_until_focused(self, keyname, predicate, tries, what):
        for _ in range(tries):
            if predicate(self.focused()):
                return
            before = self.focused()
            self.key(keyname)
            self.wait(lambda: self.focused() != before, 10, f"{keyname} did not move the focus from {before!r}")
        if not predicate(self.focused()):
            self.fail(f"{what}: the focus is on {self.focused()!r}")

    def deal(self, key="Return"):
        """Deals from "Играть" and waits for the board; returns the transcript line of the key."""
        mark = len(self.lines())
        self.mark_for_failure = mark
        self.key(key, "deal")
        self.await_said(mark, r"Новая игра, 40 карточек\.")
        self.wait(self.find_tiles, 20, "the board does not hold 40 tiles")
        self.wait(lambda: self.marked() == 1, 20, "the mark is not on card 1 after the deal")
        self.quiet()
        return mark

    def walk_to(self, card):
        """The arrows, as a player finds a tile: one key at a time, each heard beginning."""
        for _ in range(60):
            at = self.marked()
            if at is None:
                self.fail(f"no tile has the focus: {self.focused()!r}")
            if at == card:
                return
            (row, place), (to_row, to_place) = self.spot(at), self.spot(card)
            if to_row != row:
                k = "Down" if to_row > row else "Up"
            else:
                k = "Right" if to_place > place else "Left"
            self.key(k, "walk")
            self.wait(lambda: self.marked() != at, 10, f"{k} did not move the mark from card {at}")
            # A player hears the mark go on before the next key.
            time.sleep(0.1)
        self.fail(f"the arrows did not reach card {card}")
