#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game looks the same with the fonts compiled in and with the system's font files (CTest
# fonts_look_the_same, tests/CMakeLists.txt):
#
#   fontlook_check.sh BUNDLED SYSTEM FOLDER
#
# BUNDLED and SYSTEM are tests/fontlook.cpp built with each choice of PEXILON_SYSTEM_FONTS. Both draw
# the game's windows under two font configurations: one that names no font folder, as on a machine
# without any font package (the game has only the faces it registers itself), and the machine's
# own (where the same families are also installed, and its rules for hinting and smoothing apply).
# Under each, the system build's pictures must be the bundled build's, pixel for pixel. The
# pictures stay in FOLDER/<build>-<configuration>/ to be looked at. Without the system's font files it
# says which are missing and exits 77, which CTest counts as skipped.
set -euo pipefail
bundled=$1 system=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
for f in /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf; do
  [[ -f $f ]] || { echo "SKIP: no $f: ./dev test installs it (Debian packages fonts-liberation2, fonts-dejavu-core)"; exit 77; }
done
cat >"$out/no-folder.conf" <<EOT
<?xml version="1.0"?>
<fontconfig><cachedir>$out/cache</cachedir></fontconfig>
EOT
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$out/runtime
mkdir -m 700 "$out/runtime"
for config in no-folder machine; do
  env=(); [[ $config == no-folder ]] && env=(FONTCONFIG_FILE="$out/no-folder.conf")
  echo "== the fonts compiled in, font configuration: $config"
  env "${env[@]}" "$bundled" bundled "$out/bundled-$config"
  echo "== the system's font files, font configuration: $config"
  env "${env[@]}" "$system" system "$out/system-$config" "$out/bundled-$config"
done
echo "the same windows with either fonts, pixel for pixel"
