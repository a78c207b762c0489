# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the test scripts that start the game on a display of their own: a scratch folder
# ($scratch, named after the script's first argument here) and the processes the script starts
# (their pids go into pids), all gone when the script ends, however it ends.
scratch=$(mktemp -d -t "pexilon-$1.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
