#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks the release tarball as a distribution takes it. Run as root (for the network namespace and
# the tests that play as an ordinary user); takes a full `./dev test` and a package build.
#
#   dist/check-dist.sh [scratch folder]    (as root; default: a new folder in /tmp)
#
# 1. `./dev dist` makes build-dist/pexilon-<version>.tar.xz of HEAD; its SHA-256 file checks, and it
#    holds the committed files under pexilon-<version>/, no other.
# 2. It is unpacked inside another git repository (whose commit has another date), and there, with
#    no network (unshare -n), `./dev test` builds it, runs every test and builds the package.
# 3. A git clone of the same commit, elsewhere, builds the package with `./dev package`.
# 4. The two packages are the same bytes: the release date comes from the changelog in both.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=${1:-$(mktemp -d -t pexilon-dist.XXXXXX)}
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || fail "run it as root: it needs a network namespace of its own (unshare -n)"
unset SOURCE_DATE_EPOCH CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER

printf '\n== the tarball\n'
"$top/dev" dist
commit=$(git -C "$top" rev-parse HEAD)
tarball=$(ls "$top"/build-dist/pexilon-*.tar.xz)
name=$(basename "$tarball" .tar.xz)
(cd "$top/build-dist" && sha256sum -c "$name.tar.xz.sha256")
diff -u --label committed --label tarball \
  <(git -C "$top" ls-tree -r --name-only "$commit" | sed "s:^:$name/:" | LC_ALL=C sort) \
  <(tar -tJf "$tarball" | grep -v '/$' | LC_ALL=C sort) || fail "the tarball does not hold exactly the committed files"
echo "$tarball holds the $(git -C "$top" ls-tree -r --name-only "$commit" | wc -l) files of commit ${commit:0:12}"

printf '\n== unpacked inside another git repository, built, tested and packaged without network\n'
outer=$scratch/outer
rm -rf "$outer" "$scratch/clone"
git init -q "$outer"
echo "another project" >"$outer/README"
git -C "$outer" add README
GIT_AUTHOR_DATE=2001-02-03T04:05:06Z GIT_COMMITTER_DATE=2001-02-03T04:05:06Z \
  git -C "$outer" -c user.name=Other -c user.email=other@example.invalid commit -q -m "another project"
tar -xJf "$tarball" -C "$outer"
start=$(date +%s)
unshare -n -- "$outer/$name/dev" test >"$scratch/tarball.log" 2>&1 ||
  { tail -n 40 "$scratch/tarball.log"; fail "./dev test failed in the unpacked tarball (log: $scratch/tarball.log)"; }
grep -E '^(100% tests passed|lintian )|file times' "$scratch/tarball.log" || true
echo "done in $(( $(date +%s) - start )) s (log: $scratch/tarball.log)"

printf '\n== the package from a git checkout of the same commit\n'
git clone -q --no-checkout "$top" "$scratch/clone"
git -C "$scratch/clone" checkout -q "$commit"
"$scratch/clone/dev" package >"$scratch/clone.log" 2>&1 ||
  { tail -n 40 "$scratch/clone.log"; fail "./dev package failed in the clone (log: $scratch/clone.log)"; }
grep 'file times' "$scratch/clone.log" || true

from_tarball=$(ls "$outer/$name"/build-package/pexilon_*.deb)
from_git=$(ls "$scratch/clone"/build-package/pexilon_*.deb)
sha256sum "$from_tarball" "$from_git"
cmp "$from_tarball" "$from_git" || fail "the tarball's package and the checkout's differ"
echo "the tarball's package and the git checkout's are the same bytes"
