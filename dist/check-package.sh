#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks the Debian package with lintian, as a distribution's archive would (Debian package lintian):
#
#   dist/check-package.sh build-package/pexilon_1.0.0_amd64.deb
#
# Fails on every error and warning, and on every informational or pedantic remark except the ones
# listed below with the reason they stand.
set -euo pipefail
deb=$1
command -v lintian >/dev/null || { echo "FAIL: lintian is missing: ./dev test installs it (Debian package lintian)" >&2; exit 1; }

# Remarks that stand:
# - hardening-no-fortify-functions: the game is built with -D_FORTIFY_SOURCE=2 and calls checked
#   functions (__memcpy_chk); lintian says this when some calls stay unchecked, where the compiler
#   cannot know the size (Qt's containers copying), which it cannot tell from a missing flag.
allowed=(hardening-no-fortify-functions)

# As root lintian warns that it should not run as root; the remark goes to standard error.
out=$(lintian --display-info --pedantic --display-experimental --tag-display-limit 0 "$deb" 2>/dev/null) || true
[[ -n $out ]] && echo "$out"
bad=$(grep -E '^[EWIPX]: ' <<<"$out" | grep -v -E ": ($(IFS='|'; echo "${allowed[*]}"))( |$)" || true)
errors=$(grep -c '^E: ' <<<"$out" || true)
warnings=$(grep -c '^W: ' <<<"$out" || true)
others=$(grep -c -E '^[IPX]: ' <<<"$out" || true)
echo "lintian $(lintian --version | sed 's/^Lintian v//'): $errors errors, $warnings warnings, $others other remarks on $(basename "$deb")"
[[ -z $bad ]] || { echo "FAIL: lintian remarks to fix:" >&2; echo "$bad" >&2; exit 1; }
