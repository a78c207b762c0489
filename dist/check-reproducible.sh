#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package twice from the same commit, each time from a fresh copy of the sources in
# a folder of its own (different paths, fresh build folders), and checks that the two .deb files are
# the same bytes. Takes two full builds of the game.
#
#   dist/check-reproducible.sh [COMMIT] [scratch folder]    (default: HEAD, a new folder in /tmp)
#
# Both runs are `./dev package` with SOURCE_DATE_EPOCH set to the commit's date, as ./dev sets it
# in a git checkout. On a difference, the files that differ inside the packages are listed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$top" rev-parse "${1:-HEAD}")
scratch=${2:-$(mktemp -d -t pexilon-repro.XXXXXX)}
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct "$commit")

debs=()
for run in first second; do
  src=$scratch/$run
  rm -rf "$src"
  mkdir -p "$src"
  git -C "$top" archive "$commit" | tar -x -C "$src"
  printf '\n== %s build of %s in %s\n' "$run" "${commit:0:12}" "$src"
  start=$(date +%s)
  "$src/dev" package >"$scratch/$run.log" 2>&1 || { tail -n 30 "$scratch/$run.log"; echo "FAIL: ./dev package failed" >&2; exit 1; }
  echo "built in $(( $(date +%s) - start )) s (log: $scratch/$run.log)"
  debs+=("$(ls "$src"/build-package/pexilon_*.deb)")
done

sha256sum "${debs[@]}"
if cmp -s "${debs[0]}" "${debs[1]}"; then
  echo "reproducible: the two packages are byte-identical ($(stat -c %s "${debs[0]}") bytes)"
  exit 0
fi
echo "FAIL: the two packages differ" >&2
for i in 0 1; do
  mkdir -p "$scratch/unpacked$i"
  dpkg-deb -R "${debs[$i]}" "$scratch/unpacked$i"
done
diff -r "$scratch/unpacked0" "$scratch/unpacked1" >&2 || true
diff <(dpkg-deb -c "${debs[0]}") <(dpkg-deb -c "${debs[1]}") >&2 || true
exit 1
