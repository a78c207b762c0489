# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A whole one-player easy game by keys, heard through Orca, run by orca_check.sh.

Starts Orca (orca_run.py) and the game in the session it is given, then plays as a blind player
would: it types a name, deals with Enter on "Играть", walks the board with the arrow keys and
turns tiles with Space, learning the pictures only from what Orca said, and waits after each turn
until Orca has said its news to the end. After the last pair it listens to the records window
and closes it with a key. It fails unless the transcript holds, in order, every turned tile with
its place and picture exactly once, both tiles of every pair, every miss, the end of the game and
the records table with "новый рекорд" at the new place, and unless Orca's debug log is free of
content Orca could not use.

    orca_play.py SCRATCH TESTS_FOLDER
"""

import os
import re
import subprocess
import sys
import time

import pyatspi

scratch, tests = sys.argv[1], sys.argv[2]
transcript = os.path.join(scratch, "speech.txt")
debug_log = os.path.join(scratch, "orca-debug.log")
started = time.monotonic()
NAME = "Orca"
processes = []


def log(text):
    print(f"{time.monotonic() - started:7.2f} {text}", flush=True)


def stop_all():
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def fail(why):
    log(f"FAIL: {why}")
    stop_all()
    sys.exit(1)


# --- what Orca said -------------------------------------------------------------------------------

def lines():
    with open(transcript, encoding="utf-8", errors="replace") as f:
        return [line.rstrip("\n") for line in f]


def said(since=0):
    """The utterances said to their end, from line `since` of the transcript on."""
    return [line[2:] for line in lines()[since:] if line.startswith("= ")]


def wait(condition, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    fail(f"{what} (waited {seconds} s); said since: {said(mark_for_failure)[-8:]}")


mark_for_failure = 0


def quiet(gap=0.6):
    """Orca has said everything it began and has begun nothing new for a moment."""
    def settled():
        before = lines()
        if before and before[-1].startswith("> "):
            return False
        time.sleep(gap)
        return lines() == before
    wait(settled, 60, "Orca did not fall silent")


def await_said(since, pattern, seconds=30):
    def found():
        return [t for t in said(since) if re.search(pattern, t)]
    return wait(found, seconds, f"Orca said nothing matching {pattern!r}")[0]


# --- the game, as the accessibility tree shows it ------------------------------------------------

game = None
app = None


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            a = desktop.getChildAtIndex(i)
            if a is not None and a.get_process_id() == game.pid:
                return a
        except Exception:
            pass
    return None


def walk(node, visit, depth=0):
    if node is None or depth > 10:
        return
    try:
        if visit(node):
            return
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), visit, depth + 1)
    except Exception:
        pass


def focused():
    """The name of what has the focus in the game's active window, as a screen reader reads it."""
    found = []

    def visit(node):
        state = node.getState()
        if state.contains(pyatspi.STATE_FOCUSED) and node.getRole() != pyatspi.ROLE_FRAME:
            found.append(node.name or "")
        return False

    walk(app, visit)
    # The board and its marked tile both say they have the focus: the tile is the one that counts.
    tiles_found = [n for n in found if n.startswith("Карточка ")]
    return tiles_found[0] if tiles_found else (found[-1] if found else "")


tiles = {}  # card number -> its accessible, found once the game is dealt
last_marked = [1]


def find_tiles():
    found = {}

    def visit(node):
        m = re.match(r"Карточка (\d+), ", node.name or "")
        if m:
            found[int(m.group(1))] = node
            return True
        return False

    walk(app, visit)
    tiles.update(found)
    return len(found) == 40


def marked():
    """The card the mark stands on: the tile that has the focus (the last one first, then nearby)."""
    order = sorted(tiles, key=lambda n: abs(n - last_marked[0]))
    for n in order:
        try:
            if tiles[n].getState().contains(pyatspi.STATE_FOCUSED):
                last_marked[0] = n
                return n
        except Exception:
            pass
    return None


keys_pressed = [0]


def key(name):
    keys_pressed[0] += 1
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


def press_until_focused(keyname, predicate, tries, what):
    for _ in range(tries):
        if predicate(focused()):
            return
        before = focused()
        key(keyname)
        wait(lambda: focused() != before, 10, f"{keyname} did not move the focus from {before!r}")
    if not predicate(focused()):
        fail(f"{what}: the focus is on {focused()!r}")


# --- start ----------------------------------------------------------------------------------------

orca = subprocess.Popen(["/usr/bin/python3", os.path.join(tests, "orca_run.py"), debug_log],
                        stdout=open(os.path.join(scratch, "orca.out"), "w"), stderr=subprocess.STDOUT)
processes.append(orca)
# Orca greets once it listens.
wait(lambda: said(), 60, "Orca did not start speaking")
quiet()
log(f"Orca is up: {said()}")

mark_for_failure = len(lines())
game = subprocess.Popen(["./pexilon"], cwd=os.path.join(scratch, "game"))
processes.append(game)
wait(lambda: find_app() and True, 60, "the game did not appear on the accessibility bus")
app = find_app()
wait(lambda: focused() == "Сначала", 60, "the game's focus did not start on \"Сначала\"")
quiet()
log("the game is up")

# The name for the records: Tab to the name box, select all, type.
press_until_focused("Tab", lambda f: f == "Имя игрока", 12, "Tab did not reach the name box")
key("ctrl+a")
subprocess.run(["xdotool", "type", "--delay", "120", NAME], check=True)
quiet()
press_until_focused("Tab", lambda f: f == "Играть", 12, "Tab did not reach \"Играть\"")
quiet()

# --- the game -------------------------------------------------------------------------------------

picks = []  # (line of the transcript when the key was pressed, card number)
known = {}  # card number -> picture, as heard
gone = set()
moves = []  # (first card, second card, "pair" or "miss")

deal_mark = len(lines())
mark_for_failure = deal_mark
key("Return")
await_said(deal_mark, r"Новая игра, 40 карточек\.")
wait(find_tiles, 20, "the board does not hold 40 tiles")
wait(lambda: marked() == 1, 20, "the mark is not on card 1 after the deal")
quiet()

turned = re.compile(r"Карточка (\d+), ряд (\d), место (\d): ([^.]+)\.")


def walk_to(card):
    """The arrows, as a player finds a tile: one key at a time, each heard beginning."""
    for _ in range(40):
        at = marked()
        if at is None:
            fail(f"no tile has the focus: {focused()!r}")
        if at == card:
            return
        row, column = (at - 1) // 8, (at - 1) % 8
        to_row, to_column = (card - 1) // 8, (card - 1) % 8
        if to_row != row:
            k = "Down" if to_row > row else "Up"
        else:
            k = "Right" if to_column > column else "Left"
        key(k)
        wait(lambda: marked() != at, 10, f"{k} did not move the mark from card {at}")
        # A player hears the mark go on before the next key.
        time.sleep(0.1)
    fail(f"the arrows did not reach card {card}")


def turn(card, partner_of=None):
    """Walks to the card and turns it: a player who knows the way presses Space as soon as the mark
    is there, and then listens to the news to its end (Orca says it sentence by sentence, with
    pauses between them that a loaded machine makes long): for a move's second tile, to the misses
    told after a miss, or to where the mark went after a pair."""
    global mark_for_failure
    walk_to(card)
    mark = len(lines())
    mark_for_failure = mark
    picks.append((mark, card))
    key("space")
    text = await_said(mark, rf"Карточка {card}, ряд \d, место \d: [^.]+\.")
    picture = [m.group(4) for m in turned.finditer(text) if int(m.group(1)) == card][0]
    known[card] = picture
    if partner_of is not None:
        if picture != known[partner_of]:
            await_said(mark, r"Промахов: \d+\.")
        elif len(gone) < 38:
            await_said(mark, r"Отметка на карточке \d+, ряд \d, место \d\.")
    quiet(0.3)
    return picture


def nearest(cards):
    at = marked() or 1
    return min(cards, key=lambda c: (abs((c - 1) // 8 - (at - 1) // 8) + abs((c - 1) % 8 - (at - 1) % 8), c))


while len(gone) < 40:
    if time.monotonic() - started > 620:
        fail(f"the game took too long: {len(gone) // 2} pairs in {len(moves)} moves")
    left = [c for c in range(1, 41) if c not in gone]
    pictures = {}
    for c in left:
        if c in known:
            pictures.setdefault(known[c], []).append(c)
    pair = next((cs for cs in pictures.values() if len(cs) == 2), None)
    unknown = [c for c in left if c not in known]
    first = pair[0] if pair else nearest(unknown)
    picture = turn(first)
    partner = [c for c in left if c != first and known.get(c) == picture]
    second = partner[0] if partner else nearest([c for c in unknown if c != first])
    picture2 = turn(second, partner_of=first)
    if picture2 == picture:
        gone |= {first, second}
        moves.append((first, second, "pair"))
        if len(gone) < 40:
            # The mark has gone on to a tile still on the board.
            wait(lambda: marked() not in (None, first, second), 20, "the mark did not leave the pair")
    else:
        moves.append((first, second, "miss"))
    log(f"{moves[-1]} {picture} / {picture2}")

end_mark = picks[-1][0]
await_said(end_mark, r"Игра закончена\.")
records = await_said(end_mark, r"место, новый рекорд", 40)
quiet()
key("Escape")
time.sleep(4)  # back to idle behind it
quiet()
stop_all()

# --- what was heard -------------------------------------------------------------------------------

problems = []
everything = said()
all_lines = lines()
for i, (mark, card) in enumerate(picks):
    upto = picks[i + 1][0] if i + 1 < len(picks) else len(all_lines)
    heard_here = [line[2:] for line in all_lines[mark:upto] if line.startswith("= ")]
    told = [m for t in heard_here for m in turned.finditer(t) if int(m.group(1)) == card]
    if len(told) != 1:
        problems.append(f"card {card} (pick {i + 1}) was told {len(told)} times: {heard_here}")
        continue
    row, place = (card - 1) // 8 + 1, (card - 1) % 8 + 1
    if (int(told[0].group(2)), int(told[0].group(3))) != (row, place):
        problems.append(f"card {card} was told at row {told[0].group(2)}, place {told[0].group(3)}")
    if i % 2 == 1:
        verdict = moves[i // 2][2]
        word = "Пара." if verdict == "pair" else "Промах."
        if not any(word in t for t in heard_here):
            problems.append(f"the {verdict} of cards {moves[i // 2][:2]} was not told: {heard_here}")
total = sum(len(list(turned.finditer(t))) for t in everything)
if total != len(picks):
    problems.append(f"{total} turned tiles were told for {len(picks)} turns")
if not re.search(rf"1 место, новый рекорд: {NAME}, промахов {sum(m[2] == 'miss' for m in moves)}\.", records):
    problems.append(f"the records window did not tell the new record: {records!r}")
with open(debug_log, encoding="utf-8", errors="replace") as f:
    for line in f:
        if "bad content" in line or "Could not process" in line:
            problems.append(f"Orca's debug log: {line.strip()}")
            break

for p in problems:
    log(f"FAIL: {p}")
if problems:
    sys.exit(1)
log(f"PASS: {len(moves)} moves, {sum(m[2] == 'miss' for m in moves)} misses, {keys_pressed[0]} keys "
    f"(and the name typed), {len(everything)} utterances")
