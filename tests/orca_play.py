# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Whole games by keys, heard through Orca, run by orca_check.sh.

Plays as a blind player would, learning the pictures only from what Orca said, and waits after
each turn until Orca has said its news to the end (orca_session.py: Orca, the game, the keys, the
transcript). The game is one of

  easy  one player, easy (the name typed first): the help window's description, "Сначала", a whole
        game, and the records window at its end, which a screen reader's own key does not close;
  hard  one player, harder (rows shift): a whole game, then a new deal ended with "Закончить";
  two   two players: a whole game, its turns and its winner, and the counters' line in review.

It fails unless the transcript holds, in order: every turned tile exactly once, with the place its
tile stood at, as soon as it turned (the second of a pair in a message of its own before "Пара."),
every pair and miss, where the mark went after a pair inside the news and never as a focus of its
own before it, where a shift took the marked tile, the deal's news before the board, the end before
the focus moves, and what each game checks besides; and unless Orca's log is free of content Orca
could not use.

    orca_play.py SCRATCH TESTS_FOLDER [easy | hard | two]
"""

import re
import sys
import time

from orca_session import FOCUSED_TILE, TURNED, Session

scratch, tests = sys.argv[1], sys.argv[2]
mode = sys.argv[3] if len(sys.argv) > 3 else "easy"
NAME = "Orca"
PLAYERS = ("Аня", "Боря")
data_ini = {"easy": "", "hard": "hard=1\n", "two": f"col=1\npl1={PLAYERS[0]}\npl2={PLAYERS[1]}\n"}[mode]
s = Session(scratch, tests, data_ini)
problems = []


def problem(text):
    s.log(f"PROBLEM: {text}")
    problems.append(text)


s.start()

# --- before the game (easy) ---------------------------------------------------------------------

if mode == "easy":
    # The help window: its rules are heard before its keys.
    mark = len(s.lines())
    s.key("F1", "help")
    s.await_said(mark, r"Правила игры")
    s.await_said(mark, r"Клавиши")
    s.quiet()
    heard = s.begun(mark)
    rules = next(i for i, t in enumerate(heard) if "Правила игры" in t)
    keys = next(i for i, t in enumerate(heard) if "Клавиши" in t)
    if keys < rules:
        problem(f"the help window's keys were read before its rules: {heard[:6]}")
    s.key("Escape")
    s.wait(lambda: s.focused() == "Сначала", 20, "the focus did not come back to \"Сначала\"")
    s.quiet()
    # "Сначала" tells what it did.
    mark = len(s.lines())
    s.key("space", "restart")
    s.await_said(mark, r"Приветствие снова с начала\.")
    s.quiet()
    # The name for the records: Tab to the name box, select all, type.
    s.press_until_focused("Tab", lambda f: f == "Имя игрока", 12, "Tab did not reach the name box")
    s.key("ctrl+a")
    s.type(NAME)
    s.quiet()
s.press_until_focused("Tab", lambda f: f == "Играть", 14, "Tab did not reach \"Играть\"")
s.quiet()

# --- a game -------------------------------------------------------------------------------------


class Game:
    """One dealt game: what was picked, heard and seen, for the checks after it."""

    def __init__(self):
        self.picks = []  # (transcript line at the key, card, (row, place) before the key)
        self.moves = []  # (first card, second card, "pair" or "miss")
        self.marked_after = []  # the card marked once a move was heard, and where it stood then
        self.known = {}  # card -> picture, as heard
        self.gone = set()
        self.deal_mark = s.deal()
        self.quiet_deal = len(s.lines())

    def turn(self, card, what):
        """Walks to the card and turns it, as a player who knows the way presses Space as soon as
        the mark is there, then listens to the news to its end: for a move's second tile, the
        misses told after a miss or where the mark went after a pair, and in the harder game the
        row shift that follows every move."""
        s.walk_to(card)
        spot = s.spot(card)
        mark = len(s.lines())
        s.mark_for_failure = mark
        self.picks.append((mark, card, spot))
        s.key("space", what)
        text = s.await_said(mark, rf"Карточка {card}, ряд \d, место \d: [^.]+\.")
        picture = [m.group(4) for m in TURNED.finditer(text) if int(m.group(1)) == card][0]
        self.known[card] = picture
        return mark, picture

    def nearest(self, cards):
        (row, place) = s.spot(s.marked() or 1)

        def far(c):
            r, p = s.spot(c)
            return abs(r - row) + abs(p - place), c
        return min(cards, key=far)

    def finish_move(self, first, second, picture):
        mark, picture2 = self.turn(second, "second")
        pair = picture2 == picture
        last = pair and len(self.gone) == 38
        if pair:
            s.await_said(mark, r"Пара\.")
            if not last:
                s.await_said(mark, r"Отметка на карточке \d+, ряд \d, место \d\.")
        else:
            s.await_said(mark, r"[Пп]ромахов: \d+\.")
        if mode == "hard" and not last:
            s.await_said(mark, r"Ряд \d сдвинут влево на одно место\.")
        s.quiet(0.4)
        if pair:
            self.gone |= {first, second}
        self.moves.append((first, second, "pair" if pair else "miss"))
        at = s.marked() if not last else None
        self.marked_after.append((at, s.spot(at) if at else None))
        s.log(f"{self.moves[-1]} {picture} / {picture2}")

    def play(self, moves=None, after_each=None):
        started = time.monotonic()
        while len(self.gone) < 40 and (moves is None or len(self.moves) < moves):
            if time.monotonic() - started > 560:
                s.fail(f"the game took too long: {len(self.gone) // 2} pairs in {len(self.moves)} moves")
            # A pair known already, else the nearest tile not seen yet; then its partner if known.
            left = [c for c in range(1, 41) if c not in self.gone]
            pictures = {}
            for c in left:
                if c in self.known:
                    pictures.setdefault(self.known[c], []).append(c)
            pair = next((cs for cs in pictures.values() if len(cs) == 2), None)
            unknown = [c for c in left if c not in self.known]
            first = pair[0] if pair else self.nearest(unknown)
            _, picture = self.turn(first, "first")
            partner = [c for c in left if c != first and self.known.get(c) == picture]
            second = partner[0] if partner else self.nearest([c for c in unknown if c != first])
            self.finish_move(first, second, picture)
            if after_each:
                after_each(self)

    # --- what was heard of it --------------------------------------------------------------------

    def check(self):
        lines = s.lines()
        said_between = lambda a, b: [l[2:] for l in lines[a:b] if l.startswith("= ")]
        begun_between = lambda a, b: [l[2:] for l in lines[a:b] if l.startswith("> ")]
        key_lines = sorted(k[3] for k in s.keys)

        def next_key(line):
            return next((k for k in key_lines if k > line), len(lines))

        # The deal: its news first, then the board and the marked tile, once.
        upto = next_key(self.deal_mark)
        heard = begun_between(self.deal_mark, upto)
        news = [i for i, t in enumerate(heard) if "Новая игра, 40 карточек." in t]
        tile1 = [i for i, t in enumerate(heard) if re.match(r"Карточка 1, закрыта нажимаемая кнопка\.", t)]
        if not news or len(tile1) != 1 or tile1[0] < news[0]:
            problem(f"the deal was heard as {heard}")
        if any("Отметка на карточке" in t for t in heard):
            problem(f"the deal told the mark besides its tile: {heard}")
        for i, (mark, card, spot) in enumerate(self.picks):
            upto = self.picks[i + 1][0] if i + 1 < len(self.picks) else len(lines)
            heard = said_between(mark, upto)
            told = [m for t in heard for m in TURNED.finditer(t) if int(m.group(1)) == card]
            if len(told) != 1:
                problem(f"card {card} (pick {i + 1}) was told {len(told)} times: {heard}")
                continue
            if (int(told[0].group(2)), int(told[0].group(3))) != spot:
                problem(f"card {card} was told at row {told[0].group(2)}, place {told[0].group(3)}, "
                        f"its tile stood at {spot}")
            if i % 2 == 0:
                continue
            first, second, verdict = self.moves[i // 2]
            word = "Пара." if verdict == "pair" else "Промах."
            at = [j for j, t in enumerate(heard) if t.strip() == word or t.strip().endswith(" " + word)]
            turned = next(j for j, t in enumerate(heard) if TURNED.search(t) and f"Карточка {card}," in t)
            if not at:
                problem(f"the {verdict} of cards {first}, {second} was not told: {heard}")
                continue
            if verdict != "pair":
                continue
            # The second picture before the pair, in a message of its own; no focus before the
            # pair's news; where the mark went inside it.
            if not turned < at[0]:
                problem(f"the pair {first}, {second} was told before its second picture: {heard}")
            # (The tile just walked to may still be begun as the key comes: it is the key's own.)
            begun = begun_between(mark, upto)
            pair_at = next(j for j, t in enumerate(begun) if "Пара." in t)
            if any((m := FOCUSED_TILE.match(t)) and int(m.group(1)) != card for t in begun[:pair_at]):
                problem(f"a tile's focus was told before the pair {first}, {second}: {begun}")
            marked, _ = self.marked_after[i // 2]
            if marked:
                phrases = [t for t in heard[at[0]:] if "Отметка на карточке" in t]
                if not phrases or f"Отметка на карточке {marked}," not in phrases[0]:
                    problem(f"after the pair {first}, {second} the mark went to {marked}, told: {heard}")
                if any(FOCUSED_TILE.match(t) and t.startswith(f"Карточка {marked},") for t in begun):
                    problem(f"the mark's tile {marked} after the pair {first}, {second} was told twice: {begun}")
            # A shift after it that moved the marked tile says so, with its new place.
        if mode == "hard":
            for i in range(1, len(self.picks), 2):
                mark, card, _ = self.picks[i]
                upto = self.picks[i + 1][0] if i + 1 < len(self.picks) else len(lines)
                heard = said_between(mark, upto)
                shift = next((j for j, t in enumerate(heard) if re.search(r"Ряд \d сдвинут", t)), None)
                if shift is None:
                    continue
                row = int(re.search(r"Ряд (\d)", heard[shift]).group(1))
                marked, spot = self.marked_after[i // 2]
                after = [t for t in heard[shift + 1:] if "Отметка на карточке" in t]
                if marked and spot[0] == row:
                    if not after or f"Отметка на карточке {marked}, ряд {row}, место {spot[1]}." not in after[0]:
                        problem(f"row {row} shifted the marked card {marked} to {spot}, told: {heard[shift:]}")
                elif after:
                    problem(f"row {row} shifted without the marked card {marked}, and told it: {heard[shift:]}")
        total = sum(len(list(TURNED.finditer(t))) for t in said_between(self.deal_mark, len(lines)))
        if total != len(self.picks):
            problem(f"{total} turned tiles were told for {len(self.picks)} turns")

    def transcript(self, moves):
        """What Orca said from the deal on: the deal's line, then one line a move, each from its
        first Space to the next move's (the walk to the next first tile ends it)."""
        lines = s.lines()
        bounds = [self.deal_mark] + [self.picks[2 * m][0] for m in range(min(moves, len(self.moves)) + 1)
                                     if 2 * m < len(self.picks)]
        if len(bounds) < moves + 2:
            bounds.append(len(lines))
        return [" / ".join(l[2:].strip() for l in lines[a:b] if l.startswith("= "))
                for a, b in zip(bounds, bounds[1:])]


def records_at_the_end(game):
    """The records window comes with the new record; a screen reader's own key (keypad Enter, its
    "where am I") leaves it open, and Escape closes it."""
    end_mark = game.picks[-1][0]
    s.await_said(end_mark, r"Игра закончена\.")
    records = s.await_said(end_mark, r"место, новый рекорд", 40)
    s.quiet()
    s.wait(lambda: s.window_showing("Рекорды"), 10, "the records window is not on the screen")
    s.key("KP_Enter", "where am I")
    time.sleep(1.5)
    s.quiet()
    if not s.window_showing("Рекорды"):
        problem("keypad Enter, the screen reader's own key, closed the records window")
    s.key("Escape", "records")
    s.wait(lambda: not s.window_showing("Рекорды"), 10, "Escape did not close the records window")
    time.sleep(4)  # back to idle behind it
    s.quiet()
    return records


if mode == "easy":
    game = Game()
    game.play()
    records = records_at_the_end(game)
    misses = sum(m[2] == "miss" for m in game.moves)
    if not re.search(rf"1 место, новый рекорд: {NAME}, промахов {misses}\.", records):
        problem(f"the records window did not tell the new record: {records!r}")
    game.check()

elif mode == "hard":
    game = Game()
    game.play()
    s.log("the first ten moves, as Orca said them (a line a move, the deal first):")
    for line in game.transcript(10):
        s.log("    " + line)
    records_at_the_end(game)
    game.check()
    # A new deal, one move, and "Закончить": the end is told before the focus moves, without the
    # board's keys.
    s.press_until_focused("Tab", lambda f: f == "Играть", 14, "Tab did not reach \"Играть\"")
    s.quiet()
    second = Game()
    second.play(moves=1)
    s.press_until_focused("shift+Tab", lambda f: f == "Закончить", 30, "Shift+Tab did not reach \"Закончить\"")
    s.quiet()
    mark = len(s.lines())
    s.key("space", "finish")
    s.await_said(mark, r"Игра закончена")
    time.sleep(1)
    s.quiet()
    heard = s.begun(mark)
    end = next(i for i, t in enumerate(heard) if "Игра закончена" in t)
    if any(re.search(r"(панель|кнопка)\.$", t) for t in heard[:end]):
        problem(f"the focus moved before the end was told: {heard}")
    if any("Стрелки выбирают" in t for t in heard):
        problem(f"the board's keys were read over the ended game: {heard}")
    s.wait(lambda: s.focused() == "Играть", 10, "the focus did not come back to \"Играть\"")

else:  # two
    game = Game()
    reviewed = []

    def review_the_counters(g):
        """After the first miss, the screen reader's review goes up from the board's first row to
        the counters' lines: each counter's word is read once. Its keys move and turn nothing."""
        if reviewed or g.moves[-1][2] != "miss" or s.spot(s.marked())[0] != 1:
            return
        at = s.marked()
        for line, word in (("misses", "промахов"), ("hits", "попаданий")):
            mark = len(s.lines())
            s.key("KP_Home", "review previous line")
            text = s.await_said(mark, word)
            s.quiet()
            reviewed.append(text)
            if text.lower().count(word) != 2 or not all(p in text for p in PLAYERS):
                problem(f"the {line}' line was read as {text!r}")
        if s.marked() != at or any(TURNED.search(t) for t in s.said(mark)):
            problem("the review keys moved or turned something on the board")
        # Back to the board: its focus leaves the review.
        s.key("shift+Tab")
        s.key("Tab")
        s.wait(lambda: s.marked() == at, 10, "the board did not take the focus back")
        s.quiet()

    game.play(after_each=review_the_counters)
    end_mark = game.picks[-1][0]
    end = s.await_said(end_mark, r"Игра закончена\.")
    s.quiet()
    ending = " ".join(s.said(end_mark))
    if not re.search(rf"Игра закончена\.\s+(Победитель: ({PLAYERS[0]}|{PLAYERS[1]})\.|Ничья!!!)", ending):
        problem(f"the end did not tell the winner: {ending!r}")
    turns = sum("Ходит" in t for t in s.said(game.deal_mark))
    if turns < sum(m[2] == "miss" for m in game.moves):
        problem(f"{turns} turns were told for {sum(m[2] == 'miss' for m in game.moves)} misses")
    if not reviewed:
        problem("the counters' line was never reviewed")
    game.check()
    time.sleep(4)
    s.quiet()

s.stop_all()

with open(s.debug_log, encoding="utf-8", errors="replace") as f:
    for line in f:
        if "bad content" in line or "Could not process" in line:
            problems.append(f"Orca's debug log: {line.strip()}")
            break

for p in problems:
    s.log(f"FAIL: {p}")
if problems:
    sys.exit(1)
moves = game.moves
s.log(f"PASS ({mode}): {len(moves)} moves, {sum(m[2] == 'miss' for m in moves)} misses, {len(s.keys)} keys, "
      f"{len(s.said())} utterances")
