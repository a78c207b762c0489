# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""How long a key waits for its first useful word through Orca: a measuring tool, not a test.

Reads what orca_check.sh keeps in PEXILON_ORCA_KEEP (the transcript with the time each utterance
began and ended, and every key pressed with its time and what it was for) and prints, for each kind
of key, the median time from the key to the moment its first useful word is said: an utterance's
beginning plus the time the voice takes for what comes before the word in it (the voice's pace,
PEXILON_SPEAK_MS_PER_CHAR, 12 ms a character by default, as orca_check.sh sets it). A word in an
utterance cut off before it does not count.

  first pick        the picture of the tile turned
  pair: picture     the second tile's picture     pair: Пара.   the word "Пара."
  miss: Промах.     the word "Промах."            shift         "Ряд N сдвинут"
  finish            "Игра закончена" after Space on "Закончить"
  deal              "Новая игра" after the key that deals

    python3 orca_latency.py KEPT_FOLDER...
"""

import json
import os
import re
import statistics
import sys

MS_PER_CHAR = int(os.environ.get("PEXILON_SPEAK_MS_PER_CHAR", "12")) / 1000
PICTURE = r"Карточка \d+, ряд \d, место \d: ([^.]+)"


def load(folder):
    with open(os.path.join(folder, "keys.json"), encoding="utf-8") as f:
        keys = json.load(f)
    utterances = []  # [began, ended or None, text]
    with open(os.path.join(folder, "speech.times"), encoding="utf-8", errors="replace") as f:
        for line in f:
            at, kind, text = line.rstrip("\n").split(" ", 2)
            if kind == ">":
                utterances.append([float(at), None, text])
                continue
            for u in reversed(utterances):
                if u[2] == text and u[1] is None:
                    u[1] = float(at)
                    break
    return keys, utterances


def heard_at(utterances, since, until, pattern):
    """When the word the pattern finds (its first group) is said, in the first utterance begun in
    [since, until) that holds it and was not cut off before it."""
    for i, (began, ended, text) in enumerate(utterances):
        if began < since or (until is not None and began >= until):
            continue
        m = re.search(pattern, text)
        if not m:
            continue
        word = began + MS_PER_CHAR * m.start(1)
        cut = ended is None and i + 1 < len(utterances) and utterances[i + 1][0] < word
        if not cut:
            return word
    return None


def measure(folder, into):
    keys, utterances = load(folder)
    for i, (at, _, what, _) in enumerate(keys):
        until = keys[i + 1][0] if i + 1 < len(keys) else None

        def add(kind, pattern):
            word = heard_at(utterances, at, until, pattern)
            if word is not None:
                into.setdefault(kind, []).append(word - at)
            return word

        if what == "first":
            add("first pick", PICTURE)
        elif what == "second":
            if heard_at(utterances, at, until, r"(Пара\.)") is not None:
                add("pair: picture", PICTURE)
                add("pair: Пара.", r"(Пара\.)")
            else:
                add("miss: Промах.", r"(Промах\.)")
            add("shift", r"(Ряд \d сдвинут)")
        elif what == "finish":
            add("finish", r"(Игра закончена)")
        elif what == "deal":
            add("deal", r"(Новая игра)")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    found = {}
    for folder in sys.argv[1:]:
        measure(folder, found)
    for kind in ("first pick", "pair: picture", "pair: Пара.", "miss: Промах.", "shift", "finish", "deal"):
        times = found.get(kind, [])
        if times:
            print(f"{kind:15} {statistics.median(times):5.2f} s median of {len(times):3}"
                  f" (from {min(times):.2f} to {max(times):.2f} s)")


if __name__ == "__main__":
    main()
