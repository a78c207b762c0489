#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package twice from the same commit, each time from a fresh copy of the sources in
# a folder of its own, as two different builders would, and checks that the two .deb files are the
# same bytes. Takes two full builds of the game.
#
#   dist/check-reproducible.sh [COMMIT] [scratch folder]    (default: HEAD, a new folder in /tmp)
#
# The two builds differ in what a builder's machine may differ in:
#   first    umask 022, locale C.UTF-8, time zone UTC, in SCRATCH/first
#   second   umask 002, locale ru_RU.UTF-8, time zone Asia/Vladivostok, in SCRATCH/second
# Each unpacks its copy under its own umask and runs `./dev package` there, without a compiler cache
# (which could hand both the same objects) and without SOURCE_DATE_EPOCH, so that ./dev takes the
# date from the changelog as it does for anyone. Where the system has no Russian locale, it is made
# in SCRATCH (localedef, Debian package locales). On a difference, the files that differ inside the
# packages are listed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$top" rev-parse "${1:-HEAD}")
scratch=${2:-$(mktemp -d -t pexilon-repro.XXXXXX)}
mkdir -p "$scratch"
unset SOURCE_DATE_EPOCH CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER LANGUAGE LC_ALL LANG

russian=ru_RU.UTF-8
locpath=
if ! locale -a | grep -qix 'ru_RU.utf-\?8'; then
  locpath=$scratch/locale
  mkdir -p "$locpath"
  localedef -i ru_RU -f UTF-8 "$locpath/$russian" ||
    { echo "FAIL: no $russian locale, and localedef could not make one (Debian package locales)" >&2; exit 1; }
fi

debs=()
for run in first second; do
  src=$scratch/$run
  rm -rf "$src"
  mkdir -p "$src"
  if [[ $run == first ]]; then
    mask=022 env=(LC_ALL=C.UTF-8 TZ=UTC)
  else
    mask=002 env=(${locpath:+LOCPATH=$locpath} LC_ALL=$russian TZ=Asia/Vladivostok)
  fi
  printf '\n== %s build of %s in %s (umask %s, %s)\n' "$run" "${commit:0:12}" "$src" "$mask" "${env[*]}"
  start=$(date +%s)
  ( umask "$mask"
    export "${env[@]}"
    git -C "$top" archive "$commit" | tar -x --no-same-permissions -C "$src"
    "$src/dev" package ) >"$scratch/$run.log" 2>&1 ||
    { tail -n 30 "$scratch/$run.log"; echo "FAIL: ./dev package failed" >&2; exit 1; }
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
diff <(ar tv "${debs[0]}") <(ar tv "${debs[1]}") >&2 || true
exit 1
