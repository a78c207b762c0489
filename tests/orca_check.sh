#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A whole game heard through Orca itself, run by CTest (defined in tests/CMakeLists.txt): a private
# Xvfb with openbox, a private D-Bus session with the AT-SPI bus, a private speech-dispatcher whose
# generic module writes each utterance into a transcript with the time a voice takes to say it
# (orca_speak.sh), and Orca started for this session alone (orca_run.py: it ends no other Orca).
# orca_play.py plays a game by keys at a listener's pace (MODE: easy, the default, hard or two; see
# there) and checks the transcript and Orca's log. Needs no display, no sound device and no user
# session; runs as root too.
#
#   orca_check.sh GAME [MODE]
#
# The game runs from a copy of GAME in a scratch folder, where it keeps its files. The transcript
# and the debug log are printed when the check fails, and kept in PEXILON_ORCA_KEEP when that names
# a folder, with the transcript's times and the keys pressed (orca_latency.py reads them).
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
# A program the check needs is missing: it says which and exits 77, which CTest counts as skipped.
skip() { echo "SKIP: $*"; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is missing: ./dev test installs it (Debian package $2)"; }
need Xvfb xvfb; need xdotool xdotool; need dbus-run-session dbus-daemon; need openbox openbox
need speech-dispatcher speech-dispatcher
[[ -x /usr/libexec/at-spi-bus-launcher ]] || skip "at-spi-bus-launcher is missing: ./dev test installs it (Debian package at-spi2-core)"
[[ -x /usr/lib/speech-dispatcher-modules/sd_generic ]] || skip "speech-dispatcher's generic module is missing (Debian package speech-dispatcher)"
/usr/bin/python3 -c "import pyatspi, orca.debug" 2>/dev/null || skip "Orca is missing: ./dev test installs it (Debian packages orca, python3-pyatspi)"

game=$1
mode=${2:-easy}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/support/scratch.sh" orca
mkdir -p "$scratch/game" "$scratch/home" "$scratch/config/speech-dispatcher/modules" "$scratch/data"
mkdir -m 700 "$scratch/runtime"
cp "$game" "$scratch/game/pexilon"

# speech-dispatcher is started by Orca's first word and leaves its pid here; it is ended with the rest.
speech_pid=$scratch/runtime/speech-dispatcher/pid/speech-dispatcher.pid
trap '[[ -s $speech_pid ]] && kill "$(cat "$speech_pid")" 2>/dev/null; cleanup' EXIT

transcript=$scratch/speech.txt
: >"$transcript"
cat >"$scratch/config/speech-dispatcher/speechd.conf" <<EOT
AddModule "transcript" "sd_generic" "transcript.conf"
DefaultModule transcript
# No sound is made; without this the module gives up where there is no sound server.
AudioOutputMethod "libao"
DefaultLanguage "ru"
EOT
cat >"$scratch/config/speech-dispatcher/modules/transcript.conf" <<EOT
GenericExecuteSynth "$here/orca_speak.sh '$transcript' \\"\$DATA\\""
GenericCmdDependency "bash"
# Orca asks for the voice of its own language; each voice writes the same transcript.
AddVoice "ru" "MALE1" "ru"
GenericLanguage "ru" "ru" "utf-8"
AddVoice "en" "MALE1" "en"
GenericLanguage "en" "en" "utf-8"
EOT

export SDL_AUDIODRIVER=dummy HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export XDG_RUNTIME_DIR=$scratch/runtime XDG_CACHE_HOME=$scratch/home/.cache
# Orca in Russian (its messages through Python's gettext, which LANGUAGE selects in any locale).
export LANG=C.UTF-8 LANGUAGE=ru
# A quick screen reader voice, some 80 characters a second.
export PEXILON_SPEAK_MS_PER_CHAR=${PEXILON_SPEAK_MS_PER_CHAR:-12}
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE SPEECHD_ADDRESS

fifo=$scratch/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>"$scratch/xvfb.log" &
pids+=($!)
read -r -t 30 number <"$fifo" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$number

# Inside the session: the accessibility bus, the window manager, then the player, which starts Orca
# and the game.
status=0
timeout 700 dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1/bus.log" 2>&1 &
  bus=$!
  openbox --sm-disable >"$1/openbox.log" 2>&1 &
  wm=$!
  trap "kill $wm $bus 2>/dev/null" EXIT
  /usr/bin/python3 "${PLAY:-$2/orca_play.py}" "$1" "$2" "$3"
' orca "$scratch" "$here" "$mode" || status=$?
if [[ -n ${PEXILON_ORCA_KEEP:-} ]]; then
  cp "$transcript" "$PEXILON_ORCA_KEEP/speech.txt"
  cp "$transcript.times" "$PEXILON_ORCA_KEEP/speech.times" 2>/dev/null || true
  cp "$scratch/keys.json" "$PEXILON_ORCA_KEEP/keys.json" 2>/dev/null || true
  cp "$scratch/orca-debug.log" "$PEXILON_ORCA_KEEP/orca-debug.log" 2>/dev/null || true
fi
if [[ $status -ne 0 ]]; then
  echo "---- what Orca said (\"> \" begun, \"= \" said to its end)"
  cat "$transcript"
  fail "the game as Orca speaks it: see above"
fi
