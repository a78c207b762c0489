#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Where the start-up goes, step by step, in the game beside its two yardsticks, the bare Qt window
# of its size and the plain form (its idle screen built from a Designer form, bench/plain_form.cpp):
# the CPU time and page faults of each step, and the instructions of each step and of what it spends
# them on (fonts, pictures, files, media), for the README's performance section.
#
#   bench/startup_profile.sh [--runs N] [BUILD]     (./dev bench profile [--runs N] builds and runs it)
#
# BUILD (default build/) is configured with -DPEXILON_BENCH=ON and holds bench/startup_steps (the
# game's own start-up, pex::runGame, with its steps marked), bench/bare_steps and bench/plain_steps
# (bench/bare_window and bench/plain_form with their steps marked). Each program starts N times
# (default 9) from a fresh folder, the three taking turns and the order rotating from round to
# round, on the X display of DISPLAY or a private Xvfb; a step's CPU time is the median of its N
# starts (min–max beside it). Then each starts once under callgrind, which counts the instructions
# of each step (they do not depend on the machine's load) and of the functions a topic is made of:
#   fonts      registering the bundled faces, and finding and loading every font drawn (fontconfig's
#              set-up included, which the bare window pays at its first text)
#   pictures   the window icon's and the buttons' pictures (the plain form decodes their PNG files),
#              and handing the icon to the window system
#   files      the data folder, data.ini and score.dat
#   media      the resource store's set-up
#   ticker's first step   due 70 ms after the window is made: after the first frame on a quiet
#              machine, before it on a busy one and under callgrind
# What a topic costs in milliseconds is estimated from its share of each step's instructions.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=9
if [[ ${1:-} == --runs ]]; then runs=$2; shift 2; fi
build=${1:-$top/build}
names=(bare plain game)
declare -A programs=([bare]=$build/bench/bare_steps [plain]=$build/bench/plain_steps [game]=$build/bench/startup_steps)
for name in "${names[@]}"; do
  [[ -x ${programs[$name]} ]] || { echo "${programs[$name]} is missing: cmake -B $build -DPEXILON_BENCH=ON && cmake --build $build --target startup_steps bare_steps plain_steps" >&2; exit 2; }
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
for name in "${names[@]}"; do start "${programs[$name]}" "$scratch/warm-up"; done # the libraries into the page cache
for ((round = 1; round <= runs; round++)); do
  for ((k = 0; k < ${#names[@]}; k++)); do
    name=${names[$(((k + round) % ${#names[@]}))]}
    start "${programs[$name]}" "$scratch/times/$name.$round"
  done
done
echo "counting instructions under callgrind (a minute or two) ..." >&2
for name in "${names[@]}"; do
  program=${programs[$name]}
  start "$program" "$scratch/callgrind/$name.marks" valgrind --tool=callgrind \
    --callgrind-out-file="$scratch/callgrind/$name.out" '--dump-before=bench::stepEnds*'
  for part in "$scratch/callgrind/$name".out.*; do
    callgrind_annotate --inclusive=yes --threshold=100 "$part" >"$part.txt" 2>/dev/null
  done
done

python3 - "$scratch" "$runs" <<'PYEOF'
import glob, os, re, statistics, sys

scratch, runs = sys.argv[1], int(sys.argv[2])
PROGRAMS = [("bare", "bare window"), ("plain", "plain form"), ("game", "game")]
TOPICS = {
    "fonts": ["QFontDatabase::addApplicationFont(", "QFontDatabase::addApplicationFontFromData(",
              "QFontDatabasePrivate::load("],
    "pictures": ["pex::res::giveWindowIcon(", "pex::res::mainIcon(", "pex::res::glyph(",
                 "QIcon::addFile(", "QXcbWindow::setWindowIcon("],
    "files": ["pex::Settings::read(", "pex::RecordBook::load("],
    "media": ["qRegisterResourceData("],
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

times, counts, order = {}, {}, []
for name, _ in PROGRAMS:
    steps, times[name] = steps_of(name)
    counts[name] = counts_of(name)
    order += [s for s in steps if s not in order]
# The game's order of steps first: the yardsticks have no set-up of their own to speak of.
game_order = steps_of("game")[0]
order = game_order + [s for s in order if s not in game_order]

def cell(table, step, i, fmt):
    if step not in table:
        return "–"
    v = table[step][i]
    return (fmt % med(v)) + " (" + (fmt % min(v)) + "–" + (fmt % max(v)) + ")"

names = [n for n, _ in PROGRAMS]
print(f"CPU time and page faults by step: median (min–max) of {runs} starts each; instructions from one start "
      "under callgrind, in millions.\n")
print("| step | " + " | ".join(label + ", ms" for _, label in PROGRAMS) + " | game − plain, ms | page faults, "
      + " / ".join(names) + " | instructions, " + " / ".join(names) + " |")
print("|---|" + "---|" * (len(PROGRAMS) + 3))
totals = {n: [0.0, 0, 0.0] for n in names}
for step in order:
    ms, faults, instr = {}, {}, {}
    for n in names:
        ms[n] = med(times[n][step][0]) if step in times[n] else 0.0
        faults[n] = med(times[n][step][1]) if step in times[n] else 0
        instr[n] = counts[n].get(step, (0, {}))[0] / 1e6
        totals[n][0] += ms[n]; totals[n][1] += faults[n]; totals[n][2] += instr[n]
    print(f"| {step} | " + " | ".join(cell(times[n], step, 0, "%.1f") for n in names)
          + f" | {ms['game'] - ms['plain']:+.1f} | " + " / ".join(f"{faults[n]:.0f}" for n in names) + " | "
          + " / ".join(f"{instr[n]:.1f}" for n in names) + " |")
first = lambda table: [sum(v) for v in zip(*[table[s][0] for s in table])]
whole = {n: med(first(times[n])) for n in names}
print(f"| to the first frame | " + " | ".join(f"{whole[n]:.1f}" for n in names)
      + f" | {whole['game'] - whole['plain']:+.1f} ({whole['game'] / whole['plain']:.2f}×) | "
      + " / ".join(f"{totals[n][1]:.0f}" for n in names) + " | " + " / ".join(f"{totals[n][2]:.1f}" for n in names) + " |")
print(f"\nInstructions to the first frame, the game against the plain form: {totals['game'][2] / totals['plain'][2]:.2f}×, "
      f"against the bare window: {totals['game'][2] / totals['bare'][2]:.2f}×; CPU time (medians of the whole starts): "
      f"{whole['game'] / whole['plain']:.2f}× and {whole['game'] / whole['bare']:.2f}×.")

print("\nWhat the steps spend it on: instructions in millions, and the milliseconds estimated from each "
      "step's share.\n")
print("| topic | " + " | ".join(label for _, label in PROGRAMS) + " | game − plain |")
print("|---|" + "---|" * (len(PROGRAMS) + 1))
def topic_cost(n, topic):
    ms = instr = 0.0
    for step, (total, topics) in counts[n].items():
        if total and step in times[n]:
            ms += med(times[n][step][0]) * topics[topic] / total
            instr += topics[topic] / 1e6
    return ms, instr
rest = {n: [totals[n][0], totals[n][2]] for n in names}
for topic in TOPICS:
    cost = {n: topic_cost(n, topic) for n in names}
    for n in names:
        rest[n][0] -= cost[n][0]; rest[n][1] -= cost[n][1]
    print(f"| {topic} | " + " | ".join(f"{cost[n][0]:.1f} ms, {cost[n][1]:.1f} M" for n in names)
          + f" | {cost['game'][0] - cost['plain'][0]:+.1f} ms, {cost['game'][1] - cost['plain'][1]:+.1f} M |")
print("| everything else (loading, Qt, controls, text, painting) | "
      + " | ".join(f"{rest[n][0]:.1f} ms, {rest[n][1]:.1f} M" for n in names)
      + f" | {rest['game'][0] - rest['plain'][0]:+.1f} ms, {rest['game'][1] - rest['plain'][1]:+.1f} M |")
PYEOF
