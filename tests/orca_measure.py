# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Games played through Orca for measuring, not for checking: a player for orca_check.sh (PLAY).

Plays DEALS harder one-player games (rows shift) of MOVES moves each, as orca_play.py does, and
ends each with "Закончить"; it checks nothing beyond what it needs to go on, so that it plays an
older build of the game as well. Keep what it heard with PEXILON_ORCA_KEEP and read the times with
orca_latency.py:

    PLAY=tests/orca_measure.py PEXILON_ORCA_KEEP=/tmp/kept tests/orca_check.sh GAME
    python3 tests/orca_latency.py /tmp/kept

PEXILON_MEASURE_DEALS (default 3) and PEXILON_MEASURE_MOVES (default 12) set the games' number and
length.
"""

import os
import sys
import time

from orca_session import TURNED, Session

deals = int(os.environ.get("PEXILON_MEASURE_DEALS", "3"))
moves = int(os.environ.get("PEXILON_MEASURE_MOVES", "12"))
s = Session(sys.argv[1], sys.argv[2], "hard=1\n")
s.start()
s.press_until_focused("Tab", lambda f: f == "Играть", 14, "Tab did not reach \"Играть\"")
s.quiet()


def turn(card, what, known):
    s.walk_to(card)
    mark = len(s.lines())
    s.key("space", what)
    text = s.await_said(mark, rf"Карточка {card}, ряд \d, место \d: [^.]+\.")
    known[card] = [m.group(4) for m in TURNED.finditer(text) if int(m.group(1)) == card][0]
    return mark


def nearest(cards):
    row, place = s.spot(s.marked() or 1)
    return min(cards, key=lambda c: (abs(s.spot(c)[0] - row) + abs(s.spot(c)[1] - place), c))


for _ in range(deals):
    s.deal()
    known, gone = {}, set()
    for _ in range(moves):
        left = [c for c in range(1, 41) if c not in gone]
        pictures = {}
        for c in left:
            if c in known:
                pictures.setdefault(known[c], []).append(c)
        pair = next((cs for cs in pictures.values() if len(cs) == 2), None)
        unknown = [c for c in left if c not in known]
        first = pair[0] if pair else nearest(unknown)
        turn(first, "first", known)
        s.quiet(0.3)
        partner = [c for c in left if c != first and known.get(c) == known[first]]
        second = partner[0] if partner else nearest([c for c in unknown if c != first])
        mark = turn(second, "second", known)
        s.await_said(mark, r"Промах\.|Пара\.")
        s.await_said(mark, r"Ряд \d сдвинут")
        s.quiet(0.8)
        if known[second] == known[first]:
            gone |= {first, second}
        s.log(f"{first} {second} {known[first]} / {known[second]}")
    s.press_until_focused("shift+Tab", lambda f: f == "Закончить", 30, "Shift+Tab did not reach \"Закончить\"")
    s.quiet(0.8)
    mark = len(s.lines())
    s.key("space", "finish")
    s.await_said(mark, r"Игра закончена")
    time.sleep(4)
    s.quiet()
    s.wait(lambda: s.focused() == "Играть", 10, "the focus did not come back to \"Играть\"")
s.stop_all()
s.log("done")
