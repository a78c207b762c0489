#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Where the start-up goes, step by step, in the game and in the bare Qt window of its size: the CPU
# time and page faults of each step, and the instructions of each step and of what it spends them on
# (fonts, the icon, files, media), for the README's performance section.
#
#   bench/startup_profile.sh [--runs N] [BUILD]     (./dev bench profile [--runs N] builds and runs it)
#
# BUILD (default build/) is configured with -DPEXILON_BENCH=ON and holds bench/startup_steps (the
# game's own start-up, pex::runGame, with its steps marked) and bench/bare_steps (bench/bare_window
# with its steps marked). Each program starts N times (default 9) from a fresh folder, the two
# taking turns and the order alternating from round to round, on the X display of DISPLAY or a
# private Xvfb; a step's CPU time is the median of its N starts (min–max beside it). Then each
# starts once under callgrind, which counts the instructions of each step (they do not depend on the
# machine's load) and of the functions a topic is made of:
#   fonts      registering the bundled faces, and finding and loading every font drawn (fontconfig's
#              set-up included, which the bare window pays at its first text)
#   icon       the window icon's pictures, and handing them to the window system
#   files      the data folder, data.ini and score.dat
#   media      resources decoded at start (the buttons' glyphs) and the resource store's set-up
#   ticker's first step   due 70 ms after the window is made: after the first frame on a quiet
#              machine, before it on a busy one and under callgrind
# What a topic costs in milliseconds is estimated from its share of each step's instructions.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=9
if [[ ${1:-} == --runs ]]; then runs=$2; shift 2; fi
build=${1:-$top/build}
game=$build/bench/startup_steps bare=$build/bench/bare_steps
for program in "$game" "$bare"; do
  [[ -x $program ]] || { echo "$program is missing: cmake -B $build -DPEXILON_BENCH=ON && cmake --build $build --target startup_steps bare_steps" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "valgrind is missing (Debian package valgrind; ./dev bench profile installs it)" >&2; exit 2; }

scratch=$(mktemp -d -t pexilon-profile.XXXXXX)
xvfb=
cleanup() { [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true; rm -rf "$scratch"; }
trap cleanup EXIT
if [[ -z ${DISPLAY:-} ]]; then
  mkfifo "$scratch/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/displayfd" 2>/dev/null &
  xvfb=$!
  read -r -t 20 number <"$scratch/displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$number
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$scratch/times" "$scratch/callgrind"

# One start from a fresh folder (no data.ini, no score.dat, as a new player's); the marks go to OUT.
start() {
  local program=$1 out=$2 dir
  dir=$(mktemp -d "$scratch/run.XXXXXX")
  cp "$program" "$dir/"
  (cd "$dir" && shift 2 && timeout 300 "$@" "./$(basename "$program")") >"$out" 2>"$out.log" ||
    { echo "$(basename "$program") failed: $(cat "$out.log")" >&2; exit 1; }
  rm -rf "$dir"
}

echo "timing $runs starts of each on DISPLAY=$DISPLAY ..." >&2
start "$bare" "$scratch/warm-up" && start "$game" "$scratch/warm-up" # the libraries into the page cache
for ((round = 1; round <= runs; round++)); do
  if ((round % 2)); then order=(bare game); else order=(game bare); fi
  for name in "${order[@]}"; do
    program=$bare; [[ $name == game ]] && program=$game
    start "$program" "$scratch/times/$name.$round"
  done
done
echo "counting instructions under callgrind (a minute or two) ..." >&2
for name in bare game; do
  program=$bare; [[ $name == game ]] && program=$game
  start "$program" "$scratch/callgrind/$name.marks" valgrind --tool=callgrind \
    --callgrind-out-file="$scratch/callgrind/$name.out" '--dump-before=bench::stepEnds*'
  for part in "$scratch/callgrind/$name".out.*; do
    callgrind_annotate --inclusive=yes --threshold=100 "$part" >"$part.txt" 2>/dev/null
  done
done

python3 - "$scratch" "$runs" <<'PYEOF'
import glob, os, re, statistics, sys

scratch, runs = sys.argv[1], int(sys.argv[2])
TOPICS = {
    "fonts": ["QFontDatabase::addApplicationFontFromData(", "QFontDatabasePrivate::load("],
    "icon": ["pex::res::giveWindowIcon(", "pex::res::mainIcon(", "QXcbWindow::setWindowIcon("],
    "files": ["pex::Settings::read(", "pex::RecordBook::load("],
    "media": ["pex::res::glyph(", "qRegisterResourceData("],
    "ticker's first step": ["pex::SecretPanel::step("],
}
LINE = re.compile(r"^\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+[^:\s]*:(.+?)(?: \[[^\]]*\])?$")

def marks(path):
    out = []
    for line in open(path):
        if line.startswith("step "):
            name, cpu, faults = line[5:].rstrip("\n").split("\t")
            out.append((name, float(cpu), int(faults)))
    return out

def steps_of(name):
    """Per step: the CPU ms and page faults of every start, as lists."""
    table = {}
    order = []
    for path in sorted(glob.glob(os.path.join(scratch, "times", name + ".*"))):
        if path.endswith(".log"):
            continue
        before = (0.0, 0)
        for step, cpu, faults in marks(path):
            if step not in table:
                table[step] = ([], [])
                order.append(step)
            table[step][0].append(cpu - before[0])
            table[step][1].append(faults - before[1])
            before = (cpu, faults)
    return order, table

def counts_of(name):
    """Per step: its instructions and those of each topic."""
    steps = [m[0] for m in marks(os.path.join(scratch, "callgrind", name + ".marks"))]
    parts = sorted(glob.glob(os.path.join(scratch, "callgrind", name + ".out.*[0-9]")),
                   key=lambda p: int(p.rsplit(".", 1)[1]))
    out = {}
    for step, part in zip(steps, parts):
        total = 0
        for line in open(part):
            if line.startswith("summary:"):
                total = int(line.split()[1])
        topics = dict.fromkeys(TOPICS, 0)
        for line in open(part + ".txt"):
            m = LINE.match(line)
            if not m or "'" in m.group(2).split("(")[0]:
                continue
            for topic, functions in TOPICS.items():
                if any(m.group(2).startswith(f) for f in functions):
                    topics[topic] += int(m.group(1).replace(",", ""))
        out[step] = (total, topics)
    return out

def med(values):
    return statistics.median(values) if values else float("nan")

bare_order, bare = steps_of("bare")
game_order, game = steps_of("game")
bare_counts, game_counts = counts_of("bare"), counts_of("game")
order = game_order + [s for s in bare_order if s not in game_order]

def cell(table, step, i, fmt):
    if step not in table:
        return "–"
    v = table[step][i]
    return (fmt % med(v)) + " (" + (fmt % min(v)) + "–" + (fmt % max(v)) + ")"

print(f"CPU time and page faults by step: median (min–max) of {runs} starts each; instructions from one start "
      "under callgrind, in millions.\n")
print("| step | bare window, ms | game, ms | game − bare, ms | page faults, bare / game | instructions, bare / game |")
print("|---|---|---|---|---|---|")
totals = {"bare": [0, 0, 0], "game": [0, 0, 0]}
for step in order:
    b = med(bare[step][0]) if step in bare else 0.0
    g = med(game[step][0]) if step in game else 0.0
    bf = med(bare[step][1]) if step in bare else 0
    gf = med(game[step][1]) if step in game else 0
    bi = bare_counts.get(step, (0, {}))[0] / 1e6
    gi = game_counts.get(step, (0, {}))[0] / 1e6
    for who, ms, faults, instr in (("bare", b, bf, bi), ("game", g, gf, gi)):
        totals[who][0] += ms; totals[who][1] += faults; totals[who][2] += instr
    print(f"| {step} | {cell(bare, step, 0, '%.1f')} | {cell(game, step, 0, '%.1f')} | {g - b:+.1f} | "
          f"{bf:.0f} / {gf:.0f} | {bi:.1f} / {gi:.1f} |")
tb, tg = totals["bare"], totals["game"]
first = lambda table: [sum(v) for v in zip(*[table[s][0] for s in table])]
fb, fg = med(first(bare)), med(first(game))
print(f"| to the first frame | {fb:.1f} | {fg:.1f} | {fg - fb:+.1f} ({fg / fb:.2f}×) | {tb[1]:.0f} / {tg[1]:.0f} | "
      f"{tb[2]:.1f} / {tg[2]:.1f} |")

print("\nWhat the steps spend it on: instructions in millions, and the milliseconds estimated from each "
      "step's share.\n")
print("| topic | bare window | game | game − bare |")
print("|---|---|---|---|")
def topic_cost(table, counts, topic):
    ms = instr = 0.0
    for step, (total, topics) in counts.items():
        if total and step in table:
            ms += med(table[step][0]) * topics[topic] / total
            instr += topics[topic] / 1e6
    return ms, instr
rest = {"bare": [0.0, 0.0], "game": [0.0, 0.0]}
for topic in TOPICS:
    bm, bi = topic_cost(bare, bare_counts, topic)
    gm, gi = topic_cost(game, game_counts, topic)
    print(f"| {topic} | {bm:.1f} ms, {bi:.1f} M | {gm:.1f} ms, {gi:.1f} M | {gm - bm:+.1f} ms, {gi - bi:+.1f} M |")
    rest["bare"][0] += bm; rest["bare"][1] += bi; rest["game"][0] += gm; rest["game"][1] += gi
bm, bi = tb[0] - rest["bare"][0], tb[2] - rest["bare"][1]
gm, gi = tg[0] - rest["game"][0], tg[2] - rest["game"][1]
print(f"| everything else (loading, Qt, controls, text, painting) | {bm:.1f} ms, {bi:.1f} M | {gm:.1f} ms, {gi:.1f} M | "
      f"{gm - bm:+.1f} ms, {gi - bi:+.1f} M |")
PYEOF
