#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game heard through the real accessibility stack, as a screen reader hears it, run by CTest
# (defined in tests/CMakeLists.txt): a private Xvfb, a private D-Bus session with the AT-SPI bus, and
# atspi_listen.py, which plays a short hard game by keys and checks the texts the events carry.
# Needs neither a display nor a user session, and runs as root as well.
#
#   atspi_check.sh GAME
#
# The game runs from a copy of GAME in a scratch folder, where it keeps its files.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
# A program the check needs is missing: it says which and exits 77, which CTest counts as skipped.
skip() { echo "SKIP: $*"; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is missing: ./dev test installs it (Debian package $2)"; }
need Xvfb xvfb; need xdotool xdotool; need dbus-run-session dbus-daemon
[[ -x /usr/libexec/at-spi-bus-launcher ]] || skip "at-spi-bus-launcher is missing: ./dev test installs it (Debian package at-spi2-core)"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || skip "pyatspi is missing: ./dev test installs it (Debian package python3-pyatspi)"

game=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$(cd "$(dirname "$0")" && pwd)/support/scratch.sh" atspi
cp "$game" "$scratch/pexilon"
# "Усложнено": a row moves after every move.
printf '[sets]\r\nhard=1\r\n' >"$scratch/data.ini"
mkdir -m 700 "$scratch/runtime"
export SDL_AUDIODRIVER=dummy HOME=$scratch XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
export XDG_RUNTIME_DIR=$scratch/runtime
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE

fifo=$scratch/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>"$scratch/xvfb.log" &
pids+=($!)
read -r -t 20 number <"$fifo" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
export DISPLAY=:$number

# Debian's own Python, which has pyatspi, whatever python3 comes first on the PATH.
# Inside the session: the accessibility bus first, then the listener, which starts the game.
timeout 90 dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$1/bus.log" 2>&1 &
  bus=$!
  trap "kill $bus 2>/dev/null" EXIT
  /usr/bin/python3 "$2/atspi_listen.py" "$1"
' atspi "$scratch" "$here" || fail "the game as a screen reader hears it: see above"
