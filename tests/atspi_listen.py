# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A short hard game heard as a screen reader hears it, run by atspi_check.sh.

The game is started on the accessibility bus of the session this runs in; the keys go to it through
the X server, as a player's would. Only what arrives as AT-SPI events is checked: the texts a screen
reader would speak from them. Prints every event it heard, and exits non-zero naming what was missing.

    atspi_listen.py GAME_FOLDER
"""

import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

folder = sys.argv[1]
game = None
heard = []  # (kind, role, text), in the order of arrival
started = time.monotonic()


def text_of(event):
    """What a screen reader takes to speak from an event: a string, never an object."""
    if isinstance(event.any_data, str) and event.any_data:
        return event.any_data
    try:
        return event.source.name or ""
    except Exception:
        return ""


# How long after a notification's event its name is read, as Orca reads it: when it gets to the event,
# which on a busy machine, or behind a long utterance, is this much later.
READ_DELAY_MS = 700


def on_event(event):
    kind = event.type
    if kind.startswith("object:state-changed:") and not event.detail1:
        return  # a state lost is not spoken
    try:
        role = event.source.getRoleName()
    except Exception:
        role = "?"
    if role == "notification" and kind in ("object:state-changed:showing", "object:announcement"):
        # Orca speaks the notification's name as it is when it gets to the event, not the text the
        # event carried: a notification renamed meanwhile is heard with its later text.
        entry = [kind, role, None]
        heard.append(entry)
        source = event.source

        def read_late():
            try:
                entry[2] = source.name or ""
            except Exception:
                entry[2] = ""
            print(f"{time.monotonic() - started:6.2f} {kind} [{role}] {entry[2]}", flush=True)
            return False

        GLib.timeout_add(READ_DELAY_MS, read_late)
        return
    if kind.startswith("object:children-changed"):
        text = ""
        try:
            child = event.any_data
            text = f"{child.getRoleName()} {child.name!r}" if child is not None else ""
        except Exception:
            pass
    else:
        text = text_of(event)
    heard.append([kind, role, text])
    print(f"{time.monotonic() - started:6.2f} {kind} [{role}] {text}", flush=True)


for kind in ("object:announcement", "object:state-changed:showing", "object:state-changed:focused",
             "object:property-change:accessible-name", "object:children-changed", "focus:",
             "window:activate", "window:create"):
    pyatspi.Registry.registerEventListener(on_event, kind)

context = GLib.MainContext.default()


def pump(seconds, until=lambda: False):
    """Runs the event loop until the condition holds or the time is up; true if it held."""
    end = time.monotonic() + seconds
    while not until():
        left = end - time.monotonic()
        if left <= 0:
            return False
        # Wakes the loop at least every 100 ms to look at the condition again.
        fired = []
        source = GLib.timeout_add(min(100, int(left * 1000) + 1), lambda: fired.append(1) and False)
        context.iteration(True)
        if not fired:
            GLib.source_remove(source)
    return True


def fail(why):
    print(f"FAIL: {why}", file=sys.stderr, flush=True)
    if game is not None:
        game.kill()
        game.wait()
    sys.exit(1)


def spoken():
    """The notifications' texts: what the game says on top of the focus, each once as it appears."""
    return spoken_since(0)


def spoken_since(mark):
    return [text for kind, role, text in heard[mark:]
            if role == "notification" and kind in ("object:state-changed:showing", "object:announcement")
            and text is not None]


def await_spoken(mark, pattern, seconds=20):
    found = []

    def match():
        found[:] = [t for t in spoken_since(mark) if re.search(pattern, t)]
        return bool(found)

    if not pump(seconds, match):
        fail(f"no spoken text matched {pattern!r} in {seconds} s; spoken since: {spoken_since(mark)}")
    return found[0]


game = subprocess.Popen(["./pexilon"], cwd=folder)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == game.pid:
                return app
        except Exception:
            pass
    return None


app = None


def app_there():
    global app
    app = find_app()
    return app is not None


if not pump(30, app_there):
    fail("the game did not appear on the accessibility bus")

xdotool_window = None


def window_there():
    global xdotool_window
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(game.pid), "--name", "^Pexilon$"],
                         capture_output=True, text=True).stdout.split()
    xdotool_window = out[0] if out else None
    return xdotool_window is not None


if not pump(30, window_there):
    fail("no window of the game appeared")


# Seconds to let pass before each key or pick (default none): a pace at which a screen reader, Orca
# for one, finishes speaking before the next move interrupts it.
pace = float(os.environ.get("PEXILON_ATSPI_PACE", "0"))


def key(name):
    """A key pressed as a player presses it, on the game's main window."""
    pump(pace)
    print(f"------ key {name}", flush=True)
    subprocess.run(["xdotool", "windowfocus", "--sync", xdotool_window], check=False,
                   stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def tiles():
    """The board's tiles by card number, read from the tree: {number: accessible}."""
    found = {}

    def walk(node, depth):
        if depth > 8 or node is None:
            return
        try:
            name = node.name or ""
            m = re.match(r"Карточка (\d+), ", name)
            if m:
                found[int(m.group(1))] = node
                return
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i), depth + 1)
        except Exception:
            pass

    walk(app, 0)
    return found


turned_pattern = r"Карточка (\d+), ряд (\d), место (\d): ([^.]+)\."


def check_place(text):
    """The row and place told of a tile are where it stands on the screen, also after rows moved.

    Only for the first tile of a move: after the second the board soon moves a row or removes a pair.
    """
    for m in re.finditer(turned_pattern, text):
        number, row, place = int(m.group(1)), int(m.group(2)), int(m.group(3))
        where = {}
        for n, tile in tiles().items():
            try:
                if tile.getState().contains(pyatspi.STATE_SHOWING):
                    box = tile.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    where[n] = (box.x, box.y)
            except Exception:
                pass
        if number not in where:
            fail(f"card {number} was told turned but is not on the screen: {text!r}")
        rows = sorted({y for x, y in where.values()})
        columns = sorted({x for x, y in where.values()})
        if len(columns) != 8:
            fail(f"the tiles stand in {len(columns)} columns, not 8: {sorted(where.values())}")
        x, y = where[number]
        if (rows.index(y) + 1, columns.index(x) + 1) != (row, place):
            fail(f"{text!r}, but card {number} stands in row {rows.index(y) + 1}, "
                 f"place {columns.index(x) + 1}")


def told_once(mark, number):
    """Each move tells a turned tile once, however many events carry the text."""
    times = sum(len(re.findall(rf"Карточка {number}, ряд", t)) for t in spoken_since(mark))
    if times != 1:
        fail(f"card {number} was told {times} times in one move: {spoken_since(mark)}")


def pictures_in(texts):
    """Every tile told as turned: [(number, picture)]."""
    out = []
    for t in texts:
        for m in re.finditer(turned_pattern, t):
            out.append((int(m.group(1)), m.group(4)))
    return out


# --- a new game by keys; the focus goes to the board --------------------------------------------
mark = len(heard)
key("ctrl+n")
await_spoken(mark, r"Новая игра, 40 карточек\.")


def board_focused():
    return any(kind in ("focus:", "object:state-changed:focused") and text == "Игровое поле"
               for kind, role, text in heard[mark:])


if not pump(10, board_focused):
    fail("no focus event named the board \"Игровое поле\" after the deal")
if not pump(10, lambda: len(tiles()) == 40):
    fail(f"the tree holds {len(tiles())} tiles, not 40")

# --- two tiles turned by keys: each spoken with its picture ---------------------------------------
known = {}  # card number -> picture, as heard
pairs = misses = 0


def turn_by_key(keys):
    mark = len(heard)
    for k in keys:
        key(k)
    return mark, await_spoken(mark, r"Карточка \d+, ряд \d, место \d: [^.\s][^.]*\.")


mark1, first = turn_by_key(["space"])
check_place(first)
(number1, picture1), = pictures_in([first])
known[number1] = picture1
mark2, second = turn_by_key(["Right", "space"])
told = pictures_in(spoken_since(mark2))
if not told or told[-1][0] == number1:
    fail(f"the second tile was not told: {spoken_since(mark2)}")
number2, picture2 = told[-1]
known[number2] = picture2
if picture1 == picture2:
    await_spoken(mark2, r"Пара\.")
    pairs += 1
else:
    await_spoken(mark2, r"Промах\. Промахов: 1\.")
    misses += 1
# Hard: a row moves after every move, and is told.
await_spoken(mark2, r"Ряд [1-5] сдвинут влево на одно место\.")
told_once(mark1, number1)
told_once(mark2, number2)

# --- then moves until a pair and a miss have both been heard; tiles are picked by the tree's action,
# the way a screen reader's "activate" does, from what was heard of their pictures ------------------


def closed():
    return [n for n, t in tiles().items() if t.name.endswith(", закрыта")]


def press(number):
    pump(pace)
    tile = tiles().get(number)
    if tile is None:
        fail(f"card {number} is not in the tree")
    mark = len(heard)
    print(f"------ activate card {number}", flush=True)
    action = tile.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "Нажать", "click"):
            action.doAction(i)
            break
    else:
        action.doAction(0)
    return mark


while pairs == 0 or misses == 0:
    if time.monotonic() - started > 45 + 20 * pace:
        fail(f"no pair and miss within 45 s (pairs {pairs}, misses {misses})")
    down = closed()
    unknown = [n for n in down if n not in known]
    # Input is off while a row moves: wait until every closed tile can be read and the board is calm.
    first_number = unknown[0]
    m = press(first_number)
    text = await_spoken(m, rf"Карточка {first_number}, ряд \d, место \d: [^.\s][^.]*\.")
    check_place(text)
    first_mark = m
    picture = pictures_in([text])[-1][1]
    partner = [n for n, p in known.items() if p == picture and n in down and n != first_number]
    known[first_number] = picture
    if partner:
        second_number = partner[0]
    else:
        second_number = [n for n in unknown if n != first_number][0]
    m = press(second_number)
    await_spoken(m, rf"Карточка {second_number}, ряд \d, место \d: [^.\s][^.]*\.")
    picture2 = pictures_in(spoken_since(m))[-1][1]
    known[second_number] = picture2
    if picture2 == picture:
        await_spoken(m, r"Пара\. Осталось пар: 19\.")
        pairs += 1
    else:
        await_spoken(m, rf"Промах\. Промахов: {misses + 1}\.")
        misses += 1
    await_spoken(m, r"Ряд [1-5] сдвинут влево на одно место\.")
    told_once(first_mark, first_number)
    told_once(m, second_number)
    # The shift is told once the row stands still; the next pick waits for the board's input.
    pump(0.3)

# --- the records window reads its table, as its description after its title ---------------------
mark = len(heard)
key("ctrl+h")
records_window = []


def records_up():
    for entry in heard[mark:]:
        if entry[0] == "window:activate" and entry[1] == "dialog" and entry[2] == "Рекорды":
            return True
    return False


if not pump(20, records_up):
    fail("the records window did not come up as the active dialog \"Рекорды\"")
dialog = None
desktop_app = find_app()
for i in range(desktop_app.childCount):
    child = desktop_app.getChildAtIndex(i)
    if child is not None and child.name == "Рекорды":
        dialog = child
if dialog is None:
    fail("the records window is not in the tree")
records = dialog.description or ""
if not re.match(r"Усложнено, Игры\. 1 место: .+, промахов \d+\.", records):
    fail(f"the records' table was not its description: {records!r}")
pump(1.5)
if any("Рекорды" in t for t in spoken_since(mark)):
    fail(f"a notification said the records window's title again: {spoken_since(mark)}")
key("Escape")
pump(0.5)

game.terminate()
game.wait(10)

# Every notification carried a text, never an empty name or an object.
for text in spoken():
    if not text.strip() or text == "Сообщения игры":
        fail(f"a notification without a text was sent: {text!r}")
print(f"PASS in {time.monotonic() - started:.1f} s: {len(spoken())} texts spoken, "
      f"{pairs} pair(s), {misses} miss(es), records read", flush=True)
