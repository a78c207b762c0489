#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game in a desktop session as a window manager, a task bar or a dock meets it, run by CTest
# (defined in dist/CMakeLists.txt). Each mode starts its own display server, so it needs neither a
# display nor a user session, and runs as root as well:
#
#   session_check.sh x11 GAME ID ICONS       on a private Xvfb: the main window's WM_CLASS is ID and
#                                           "Pexilon"; the _NET_WM_ICON of every window (main,
#                                           help, authors, preview, records) holds every PNG of the
#                                           folder ICONS (NxN.png) pixel for pixel; the console
#                                           stays empty
#   session_check.sh wayland GAME ID PLUGINS on weston's headless backend, with no X display: the game
#                                           runs on Qt's Wayland plugin (from Qt's plugin folder
#                                           PLUGINS), its toplevel has the app id ID and gets
#                                           painted, the console stays empty
#
# The game runs from a copy of GAME in a scratch folder, where it keeps its files. Without a
# program the check needs, it says which and exits 77, which CTest counts as skipped.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is missing: ./dev test installs it (Debian package $2)"; }

mode=$1 game=$2 id=$3
case $mode in
  x11) need Xvfb xvfb; need xprop x11-utils; need xdotool xdotool; need python3 python3 ;;
  wayland)
    need weston weston
    [[ -f $4/platforms/libqwayland-generic.so ]] ||
      skip "Qt's Wayland platform plugin is missing from $4/platforms: ./dev test installs it (Debian package qt6-wayland)"
    ;;
esac
source "$(cd "$(dirname "$0")" && pwd)/support/scratch.sh" session
cp "$game" "$scratch/pexilon"
console=$scratch/console
export SDL_AUDIODRIVER=dummy HOME=$scratch XDG_DATA_HOME=$scratch/data
unset QT_QPA_PLATFORM

# Waits up to 20 s for a command to succeed.
await() {
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}
quiet_console() {
  [[ ! -s $console ]] || fail "the game printed: $(cat "$console")"
}

case $mode in
  x11)
    icons=$4
    fifo=$scratch/displayfd
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>"$scratch/xvfb.log" &
    pids+=($!)
    read -r -t 20 number <"$fifo" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    export DISPLAY=:$number
    unset WAYLAND_DISPLAY
    (cd "$scratch" && exec ./pexilon) >"$console" 2>&1 &
    game_pid=$!
    pids+=("$game_pid")
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$game_pid" --name '^Pexilon$' | head -n1) ||
      fail "no window of the game appeared"
    class=$(xprop -id "$window" WM_CLASS)
    [[ $class == "WM_CLASS(STRING) = \"$id\", \"Pexilon\"" ]] || fail "$class, expected \"$id\", \"Pexilon\""
    echo "WM_CLASS: \"$id\", \"Pexilon\""
    # Waits until a window's _NET_WM_ICON holds every PNG of the icon folder pixel for pixel: a
    # window shows with the small sizes and gets the larger ones once it has painted its first frame.
    cat >"$scratch/icon_check.py" <<'EOF'
import glob, os, pickle, re, struct, subprocess, sys, time, zlib

def png_argb(path):
    """The pixels of an 8-bit RGBA PNG, not interlaced, as ARGB numbers (what _NET_WM_ICON holds)."""
    data = open(path, "rb").read()
    pos, idat, w = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 6, 0), f"{path}: not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, prev, out = zlib.decompress(idat), w * 4, bytearray(w * 4), []
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        for x in range(w):
            r, g, bl, al = line[x * 4:x * 4 + 4]
            # A fully transparent pixel means the same whatever its colour in the file.
            out.append(0 if al == 0 else (al << 24) | (r << 16) | (g << 8) | bl)
    return w, h, out

window, folder, name = sys.argv[1:4]
wanted = sorted(glob.glob(os.path.join(folder, "*x*.png")))
if not wanted:
    sys.exit("no icon files in " + folder)
# Decoded once for all the windows.
cache = os.path.join(os.path.dirname(sys.argv[0]), "icons.pickle")
if os.path.exists(cache):
    pictures = pickle.load(open(cache, "rb"))
else:
    pictures = [(path, *png_argb(path)) for path in wanted]
    pickle.dump(pictures, open(cache, "wb"))

def compare():
    """What differs between the window's icon property and the files, and the sizes it holds."""
    # The property as decimal numbers: width, height, then width x height ARGB pixels, per size.
    text = subprocess.run(["xprop", "-id", window, "-len", "100000000", "-notype", "-f", "_NET_WM_ICON",
                           "32c", "=$0+\n", "_NET_WM_ICON"], capture_output=True, text=True).stdout
    numbers = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []
    sizes, pos = {}, 0
    while pos + 2 <= len(numbers):
        w, h = numbers[pos], numbers[pos + 1]
        sizes[(w, h)] = [0 if v >> 24 == 0 else v for v in numbers[pos + 2:pos + 2 + w * h]]
        pos += 2 + w * h
    bad = []
    for path, w, h, pixels in pictures:
        if os.path.basename(path) != f"{w}x{h}.png":
            bad.append(f"{path} is {w}x{h}")
            continue
        got = sizes.get((w, h))
        if got is None:
            bad.append(f"{w}x{h} missing")
        elif got != pixels:
            bad.append(f"{w}x{h}: {sum(a != b for a, b in zip(got, pixels))} pixels differ")
    return bad, " ".join(f"{w}x{h}" for w, h in sorted(sizes))

until = time.monotonic() + 20
while True:
    bad, held = compare()
    if not bad:
        print(f"{name}: _NET_WM_ICON sizes {held}, each as its file")
        break
    if time.monotonic() > until:
        sys.exit(f"{name}: _NET_WM_ICON holds {held or 'nothing'}; " + "; ".join(bad))
    time.sleep(0.1)
EOF
    check_icon() { python3 "$scratch/icon_check.py" "$1" "$icons" "$2" || fail "_NET_WM_ICON differs from the icon files"; }
    check_icon "$window" "the main window"
    # The game's visible window of this title, by its _NET_WM_NAME (xdotool's own search by name
    # does not take Cyrillic).
    titled() {
      local w
      for w in $(xdotool search --onlyvisible --pid "$game_pid" --classname "^$id\$" 2>/dev/null); do
        [[ $(LC_ALL=C.UTF-8 xprop -id "$w" -notype _NET_WM_NAME) == "_NET_WM_NAME = \"$1\"" ]] && echo "$w" && return 0
      done
      return 1
    }
    # Every other window, opened by its button (with no window manager the main window stays where
    # it was placed), checked, and closed by its key.
    for entry in "128 19 Escape Помощь" "214 19 Escape Автор и помошники" "300 18 Escape Просмотр" \
                 "279 51 space Рекорды"; do
      read -r x y key title <<<"$entry"
      xdotool mousemove --window "$window" "$x" "$y" click 1
      await titled "$title" >/dev/null || fail "the window \"$title\" did not open"
      dialog=$(titled "$title")
      check_icon "$dialog" "\"$title\""
      xdotool windowfocus --sync "$dialog" key "$key"
      await eval '! titled "$title" >/dev/null' || fail "the window \"$title\" did not close"
    done
    kill "$game_pid"
    wait "$game_pid" || true
    quiet_console
    echo "console empty"
    ;;
  wayland)
    runtime=$scratch/runtime
    mkdir -m 700 "$runtime"
    export XDG_RUNTIME_DIR=$runtime
    socket=pexilon-test-$$
    log=$scratch/weston.log
    # The protocol log shows each client's requests as the compositor receives them.
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --logger-scopes=log,proto \
      --log="$log" >"$scratch/weston.out" 2>&1 &
    pids+=($!)
    await test -S "$runtime/$socket" || fail "weston did not start: $(cat "$scratch/weston.out" "$log")"
    unset DISPLAY
    (cd "$scratch" && exec env WAYLAND_DISPLAY="$socket" XDG_SESSION_TYPE=wayland ./pexilon) >"$console" 2>&1 &
    game_pid=$!
    pids+=("$game_pid")
    app_id() { grep -m1 -E "\] client [^ ]+ rq xdg_toplevel@[0-9]+\.set_app_id\(" "$log"; }
    await app_id >/dev/null || fail "no toplevel with an app id appeared: $(cat "$console")"
    line=$(app_id)
    client=$(sed -E 's/.*\] client ([^ ]+) rq .*/\1/' <<<"$line")
    [[ $line == *".set_app_id(\"$id\")" ]] || fail "app id: $line"
    echo "app id: $id"
    # Painted: the same client attaches a buffer to a surface and commits it after its toplevel
    # was configured.
    painted() {
      sed -n "/client $client rq xdg_toplevel@[0-9]*\.set_app_id/,\$p" "$log" |
        grep -q "client $client rq wl_surface@[0-9]*\.attach(wl_buffer@" &&
      sed -n "/client $client rq xdg_toplevel@[0-9]*\.set_app_id/,\$p" "$log" |
        grep -q "client $client rq wl_surface@[0-9]*\.commit()"
    }
    await painted || fail "the game's window got no picture"
    grep -q "client $client rq xdg_toplevel@[0-9]*\.set_title(\"Pexilon\")" "$log" || fail "no toplevel titled Pexilon"
    # Native: Qt's Wayland platform plugin is loaded, not the X11 one (no X display exists anyway).
    maps=$(cat "/proc/$game_pid/maps")
    grep -q 'libqwayland-generic\.so' <<<"$maps" || fail "the Wayland platform plugin is not loaded (Debian package qt6-wayland)"
    ! grep -q 'libqxcb\.so' <<<"$maps" || fail "the X11 platform plugin is loaded"
    echo "runs on Qt's Wayland plugin; the toplevel \"Pexilon\" is painted"
    sleep 1 # a moment more of running, for anything it would print
    kill "$game_pid"
    wait "$game_pid" || true
    quiet_console
    echo "console empty"
    ;;
  *) fail "unknown mode $mode" ;;
esac
