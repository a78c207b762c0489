#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Tries the Debian package as a player meets it, on a clean Debian 12 without build tools: a fresh
# debootstrap in a scratch folder, entered with chroot. Needs root, debootstrap and Debian's mirror.
#
#   dist/verify-package.sh build-package/pexilon_1.0.0_amd64.deb [scratch folder]    (as root)
#
# 1. installs the package with `apt-get install ./pexilon_*.deb` (its dependencies come from the
#    mirror), 2. starts the menu entry's command as a new user, offscreen and under Xvfb, and checks
#    that it prints nothing, keeps its files in ~/.local/share/pexilon and reads them again at the
#    next start, 3. starts it as root, with HOME and without, and checks that root's files go to
#    /root/.local/share/pexilon and nothing under /usr is written or changed, 4. starts it as another
#    new user with an administrator's data.ini in /etc/pexilon/ and a records file of root's beside
#    the program (as an older version left one), and checks that the first seeds the new player's
#    folder and the second does not, 5. removes the package and checks that no file of it is left
#    and that the game wrote nothing outside the players' homes. A screenshot of the game under
#    Xvfb is left in the scratch folder. The scratch folder keeps the debootstrap for the next run.
set -euo pipefail

deb=$(realpath "$1")
scratch=${2:-/tmp/pexilon-verify}
clean=$scratch/clean # the debootstrap as it came, kept for the next run
root=$scratch/root   # this run's copy of it
mirror=http://deb.debian.org/debian
[[ $(id -u) -eq 0 ]] || { echo "run as root (debootstrap and chroot need it)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "apt-get install debootstrap" >&2; exit 2; }

step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# Every path of the system, without the kernel's and apt's own bookkeeping.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run -o -path ./tmp \
      -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
      -o -path ./root \) -prune -o -print | sed 's|^\.||' | LC_ALL=C sort)
}

if [[ ! -x $clean/usr/bin/apt-get ]]; then
  step "debootstrap of Debian 12 (bookworm, minbase) into $clean"
  mkdir -p "$scratch"
  debootstrap --variant=minbase bookworm "$clean" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
    fail "debootstrap failed, see $scratch/debootstrap.log"
fi
for m in "$root/proc" "$root/dev"; do
  if mountpoint -q "$m"; then umount "$m" || fail "cannot unmount $m"; fi
done
rm -rf --one-file-system "$root"
cp -a "$clean" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
mountpoint -q "$root/dev" || mount --bind /dev "$root/dev"
trap 'umount "$root/dev" "$root/proc" 2>/dev/null || true' EXIT

step "a clean system: no compiler, no CMake, no Qt, no pexilon"
for tool in gcc g++ cc cmake make; do
  in_root sh -c "command -v $tool" >/dev/null && fail "$tool is installed in the scratch system"
done
in_root dpkg-query -W pexilon >/dev/null 2>&1 && fail "pexilon is installed already; use a fresh scratch folder"
[[ -e $root/usr/lib/x86_64-linux-gnu/libQt6Core.so.6 ]] && fail "Qt is installed already"

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/root/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./root/$(basename "$deb")" \
  >"$scratch/install.log" 2>&1 || { tail -20 "$scratch/install.log"; fail "the package does not install"; }
grep -E 'newly installed' "$scratch/install.log"
ours=$(in_root dpkg -L pexilon | LC_ALL=C sort)
in_root useradd -m -s /bin/bash player
installed=$(snapshot)

step "the menu entry's command, started by a player"
exec_line=$(sed -n 's/^Exec=//p' "$root"/usr/share/applications/io.github.pexilon.pexilon.desktop)
echo "Exec=$exec_line"
home=$root/home/player
own=$home/.local/share/pexilon
# Runs a shell command as the player in a login shell, whose PATH (with /usr/games) is the one a
# desktop session gives its menu.
as_player() { in_root su - player -c "$1"; }

# Offscreen, with ALSA and no sound card: the game runs until its records file stands, then a
# moment more, while the sound device is being opened; the console must stay empty.
as_player "QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=alsa $exec_line >/tmp/console 2>&1 & p=\$!
  for i in \$(seq 100); do [ -s ~/.local/share/pexilon/score.dat ] && break; sleep 0.1; done
  sleep 1; kill \$p; sleep 0.5; kill -9 \$p 2>/dev/null; true"
[[ -s $own/score.dat ]] || fail "no ~/.local/share/pexilon/score.dat after the start"
[[ ! -s $root/tmp/console ]] || fail "the game printed: $(cat "$root/tmp/console")"
[[ $(stat -c %a "$own") == 700 ]] || fail "the player's folder has mode $(stat -c %a "$own")"
echo "offscreen: started, printed nothing, made ~/.local/share/pexilon/score.dat ($(stat -c %s "$own/score.dat") bytes)"
# What a run of the game adds to the system outside the players' homes: nothing.
outside_home() { comm -13 <(echo "$1") <(echo "$2") | grep -v '^/home/player\|^/home/pupil' || true; }
strays=$(outside_home "$installed" "$(snapshot)")
[[ -z $strays ]] || fail "the game wrote outside the player's home: $strays"

step "under Xvfb (installed for this check only), with a stored setting to read back"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth x11-apps \
  >>"$scratch/install.log" 2>&1 || fail "xvfb does not install"
xvfb_files=$(snapshot)
printf '[sets]\r\nhard=7\r\nnabor=3\r\n' >"$own/data.ini"
chown --reference="$own" "$own/data.ini"
as_player "xvfb-run -a -s '-screen 0 400x440x24' sh -c '$exec_line >/tmp/console 2>&1 & p=\$!
  for i in \$(seq 100); do grep -q hard=1 ~/.local/share/pexilon/data.ini && break; sleep 0.1; done
  sleep 1; xwd -root -silent >/tmp/screen.xwd; kill \$p; sleep 0.5; kill -9 \$p 2>/dev/null; true'"
grep -q 'hard=1' "$own/data.ini" || fail "the stored setting was not read: $(cat -A "$own/data.ini")"
[[ ! -s $root/tmp/console ]] || fail "the game printed: $(cat "$root/tmp/console")"
echo "X: printed nothing; read ~/.local/share/pexilon/data.ini and wrote the stored hard=7 back as hard=1"
strays=$(outside_home "$xvfb_files" "$(snapshot)")
[[ -z $strays ]] || fail "the game wrote outside the player's home: $strays"
if command -v convert >/dev/null; then
  convert "xwd:$root/tmp/screen.xwd" "$scratch/screen.png" && echo "screenshot: $scratch/screen.png"
fi
in_root ls -la /home/player/.local/share/pexilon

step "the menu entry's command, started by root (with HOME, and without it)"
# Root may write anywhere, the program's own folder too: an installed copy must keep root's files
# in root's home all the same. Without HOME (a service, `env -i`) the home is the password
# database's, never a folder right below /. Root's PATH has no /usr/games: it is added here.
marker=$root/tmp/before-root
touch "$marker"; sleep 1
before_root=$(snapshot)
for how in "HOME=/root" "-u HOME"; do
  rm -rf "$root/root/.local"
  in_root env $how PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy sh -c "cd /; $exec_line >/tmp/console 2>&1 & p=\$!
    for i in \$(seq 100); do [ -s /root/.local/share/pexilon/score.dat ] && break; sleep 0.1; done
    sleep 1; kill \$p; sleep 0.5; kill -9 \$p 2>/dev/null; true"
  [[ -s $root/root/.local/share/pexilon/score.dat ]] || fail "root ($how): no /root/.local/share/pexilon/score.dat"
  [[ ! -s $root/tmp/console ]] || fail "root ($how): the game printed: $(cat "$root/tmp/console")"
  echo "root ($how): files in /root/.local/share/pexilon: $(ls -A "$root/root/.local/share/pexilon" | tr '\n' ' ')"
done
changed=$(cd "$root" && find usr etc var -xdev \( -path var/cache -o -path var/log -o -path var/lib/apt \
  -o -path var/lib/dpkg \) -prune -o -newer "$marker" -print 2>/dev/null || true)
[[ -z $changed ]] || fail "root's game wrote or changed under the system: $changed"
strays=$(outside_home "$before_root" "$(snapshot)")
[[ -z $strays ]] || fail "root's game wrote outside /root: $strays"
for f in score.dat data.ini .pexilon.lock; do
  [[ ! -e $root/usr/games/$f ]] || fail "root's game made /usr/games/$f"
done
[[ ! -e $root/.local ]] || fail "root's game made /.local"
echo "nothing under /usr, /etc or /var was written or changed, no /.local"
rm -f "$root/tmp/console"

step "an administrator's starting settings, and root's old records beside the program"
mkdir -p "$root/etc/pexilon"
printf '[sets]\r\npl1=Class\r\n' >"$root/etc/pexilon/data.ini"
head -c 804 /dev/urandom >"$root/usr/games/score.dat" # what an older version run by root left there
in_root useradd -m -s /bin/bash pupil
in_root su - pupil -c "QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy $exec_line >/tmp/console 2>&1 & p=\$!
  for i in \$(seq 100); do [ -s ~/.local/share/pexilon/score.dat ] && break; sleep 0.1; done
  sleep 1; kill \$p; sleep 0.5; kill -9 \$p 2>/dev/null; true"
pupil=$root/home/pupil/.local/share/pexilon
[[ ! -s $root/tmp/console ]] || fail "the game printed: $(cat "$root/tmp/console")"
cmp -s "$root/etc/pexilon/data.ini" "$pupil/data.ini" || fail "/etc/pexilon/data.ini did not seed the new player's folder"
cmp -s "$root/usr/games/score.dat" "$pupil/score.dat" && fail "root's /usr/games/score.dat seeded the new player's folder"
[[ $(stat -c %s "$pupil/score.dat") == 804 ]] || fail "the new player's score.dat is not a fresh one"
echo "the new player's data.ini came from /etc/pexilon/, the records file is a fresh one, not root's"
rm -rf "$root/etc/pexilon" "$root/usr/games/score.dat"
ran=$(snapshot)

step "apt-get remove pexilon"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q pexilon >>"$scratch/install.log" 2>&1 ||
  fail "the package does not remove"
after=$(snapshot)
left=()
while read -r path; do
  [[ -z $path || $path == / ]] && continue
  if [[ -d $root$path && ! -L $root$path ]]; then
    # A folder may stay when another package owns it or something else lies in it.
    [[ -z $(ls -A "$root$path") ]] && ! in_root dpkg -S "$path" >/dev/null 2>&1 && left+=("$path/ (empty)")
  elif [[ -e $root$path || -L $root$path ]]; then
    left+=("$path")
  fi
done <<<"$ours"
[[ ${#left[@]} -eq 0 ]] || fail "left behind: ${left[*]}"
echo "every file of the package is gone ($(wc -l <<<"$ours") paths checked)"
strays=$(outside_home "$ran" "$after")
[[ -z $strays ]] || fail "the removal left new files: $strays"
named=$(grep -i pexilon <<<"$after" | grep -v '^/home/player\|^/home/pupil' || true)
[[ -z $named ]] || fail "paths named after the game remain: $named"
in_root dpkg-query -W -f='${db:Status-Abbrev}\n' pexilon 2>/dev/null | grep -q '^ii' && fail "still installed"
echo "nothing of the game outside /home/player; the player's own files stay:"
(cd "$home" && find .local -type f | sed 's|^|  ~/|')
echo
echo "package verified"
