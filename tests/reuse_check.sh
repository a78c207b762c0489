#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The licensing of the project's files, checked by the real client (Debian package reuse), run by
# CTest (defined in dist/CMakeLists.txt):
#
#   reuse_check.sh lint SOURCE              `reuse lint`: every file's licence and copyright holders
#   reuse_check.sh copyright SOURCE [HOME]  dist/copyright is the one dist/make-copyright.py makes
#                                           from the REUSE data
#
# The project's files are those of SOURCE that its .gitignore does not leave out, whether SOURCE is
# a git checkout or an unpacked release tarball, alone or inside another git repository: reuse
# itself would lint the build folders of a tree without git, and take the rules of the repository
# around one inside it. So the files are listed by git against an index of this script's own, and
# reuse runs on a copy of them. Without reuse or git (a build daemon's minimal system) the check says
# which is missing and exits 77, which CTest counts as skipped.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is missing: ./dev test installs it (Debian package $2)"; }
need reuse reuse
need git git # lists the files .gitignore leaves, also where SOURCE is no checkout
need python3 python3

mode=$1 source=$(cd "$2" && pwd)
source "$(cd "$(dirname "$0")" && pwd)/support/scratch.sh" reuse
git init -q "$scratch/index"
tree=$scratch/tree
mkdir "$tree"
(cd "$source" && git --git-dir="$scratch/index/.git" --work-tree=. ls-files -z --others --exclude-standard |
   xargs -0 cp --parents -t "$tree")
echo "$(find "$tree" -type f | wc -l) files of $source"

case $mode in
  lint)
    reuse --root "$tree" lint
    ;;
  copyright)
    home=${3:-}
    reuse --root "$tree" spdx | python3 "$source/dist/make-copyright.py" "$tree" "$home" |
      diff -u "$source/dist/copyright" - ||
      fail "dist/copyright is out of date; remake it with: reuse spdx | dist/make-copyright.py . '$home' > dist/copyright"
    echo "dist/copyright is current"
    ;;
  *) fail "unknown check $mode" ;;
esac
