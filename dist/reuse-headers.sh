#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Gives the project's source files the SPDX header that says whose they are and under which licence
# (GPL-3.0-or-later, The Pexilon developers), where they lack one; a file with a header is left alone.
# Media and data files say it in .reuse/dep5 instead. Needs the Debian package reuse.
#
#   dist/reuse-headers.sh FILE...   these files
#   dist/reuse-headers.sh --all     every source file git knows (C++, CMake, shell, Python, Markdown
#                                   but the README, which .reuse/dep5 covers,
#                                   .gitignore, .clang-format); then drops the paragraph of
#                                   .reuse/dep5 that stood in for the headers, remakes dist/copyright
#                                   and runs reuse lint
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
holder="The Pexilon developers"
# The year the project began, as .reuse/dep5 gives it: the package's copyright file stays the same.
year=2026

[[ $# -gt 0 ]] || { sed -n '/^# Gives/,/^set -e/p' "$0" | sed '$d' >&2; exit 2; }
all=false
if [[ $1 == --all ]]; then
  all=true
  cd "$top"
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' \
    '*.sh' '*.py' '*.md' dev .ci/run .gitignore .clang-format | grep -v '^LICENSES/' | grep -vx 'README.md')
else
  files=("$@")
fi

annotate() { reuse annotate --copyright "$holder" --year "$year" --license GPL-3.0-or-later --skip-existing "$@"; }
by_style=() auto=()
for f in "${files[@]}"; do
  # reuse knows a style by the file's name; shell scripts without an extension and the YAML
  # .clang-format take '#' comments.
  case $(basename "$f") in
    .clang-format | .gitignore | dev | run) by_style+=("$f") ;;
    *) auto+=("$f") ;;
  esac
done
[[ ${#auto[@]} -eq 0 ]] || annotate "${auto[@]}" >/dev/null
[[ ${#by_style[@]} -eq 0 ]] || annotate --style python "${by_style[@]}" >/dev/null
echo "checked ${#files[@]} files"

if $all; then
  # The paragraph runs from its comment to the first empty line after it.
  sed -i '/^# Until dist\/reuse-headers.sh has run over the whole tree/,/^$/d' .reuse/dep5
  reuse spdx | python3 dist/make-copyright.py . >dist/copyright
  reuse lint
fi
