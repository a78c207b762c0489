#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks of what `cmake --install` puts on a system, run by CTest (defined in dist/CMakeLists.txt):
#
#   install_check.sh files BUILD SCRATCH EXPECTED   install BUILD into SCRATCH (as DESTDIR, prefix /usr)
#                                                   under a umask of 002 and compare the files with
#                                                   the list EXPECTED; every folder rwxr-xr-x, every
#                                                   file rw-r--r-- but the program
#   install_check.sh stripped BUILD SCRATCH          `cmake --install --strip` (the README's install
#                                                   line) gives a program without symbols, debugging
#                                                   data or the compiler's notes
#   install_check.sh desktop SCRATCH                 the desktop entry: desktop-file-validate, and its
#                                                   command and icon are installed
#   install_check.sh appstream SCRATCH SOURCE [HOME...]  the AppStream file: appstreamcli validate
#                                                   --no-net --pedantic with no error, warning or
#                                                   remark but the ones listed below with their
#                                                   reason; its launchable is installed, its
#                                                   screenshots are files under SOURCE/docs of the
#                                                   size it gives, and every address in it and in
#                                                   the desktop entry begins with one of the
#                                                   project's HOME addresses (none without a home);
#                                                   read by libappstream (appstream_read.py): a free
#                                                   licence, the languages, the keyboard, the
#                                                   descriptions, the developer, the brand colours
#   install_check.sh appstream-file FILE SCRATCH SOURCE HOME...  the same checks of the metainfo
#                                                   FILE (the one made for a stand-in home)
#   install_check.sh identity SCRATCH ID             the desktop entry's file name, Icon= and
#                                                   StartupWMClass=, the AppStream id and launchable
#                                                   and the icons' names are all ID
#   install_check.sh icons SCRATCH                   every hicolor PNG has the size of its folder
#   install_check.sh manpage SCRATCH                 the manual page formats without a warning
#
# A check whose tool is missing says so and exits 77, which CTest counts as skipped.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
need() { command -v "$1" >/dev/null || skip "$1 is missing: ./dev test installs it (Debian package $2)"; }

# The AppStream file FILE, beside the install SCRATCH, with the project's HOME addresses (none: no
# home), validated and read as a software centre reads it.
check_metainfo() {
  local file=$1 root=$2 source=$3
  shift 3
  local homes=("$@")
  need appstreamcli appstream
  local version
  version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
  # What the validator says that is no fault of the file, by the validator's version:
  # - url-homepage-missing (a warning since AppStream 1.0): the project has no public home yet;
  #   once dist/home.cmake names one, the file has its <url> and the remark is a fault again;
  # - unknown-tag developer (before 1.0): the <developer> block is AppStream 1.0's, newer than
  #   this validator, whose readers take the name from <developer_name>;
  # - developer-name-tag-deprecated (1.0 and later): <developer_name> is kept for the readers of
  #   AppStream 0.16 (Debian 12), which know no <developer> block.
  local allowed=()
  [[ -n ${homes[*]} ]] || allowed+=("url-homepage-missing")
  if dpkg --compare-versions "$version" lt 1.0; then
    allowed+=("unknown-tag developer")
  else
    allowed+=("developer-name-tag-deprecated")
  fi
  local out status=0
  out=$(appstreamcli validate --no-net --pedantic --no-color "$file" 2>&1) || status=$?
  echo "$out"
  # Each remark as "SEVERITY TAG DETAIL" ("W url-homepage-missing", "I unknown-tag developer").
  local remarks bad=() kept=() line tag
  remarks=$(sed -n -E 's/^([EWIP]): [^ ]+ ([a-z0-9-]+)( (.*))?$/\1 \2\3/p' <<<"$out")
  while read -r line; do
    [[ -n $line ]] || continue
    tag=${line#? }
    local ok=false a
    for a in "${allowed[@]}"; do [[ $tag == "$a" ]] && ok=true; done
    if $ok; then kept+=("$line"); else bad+=("$line"); fi
  done <<<"$remarks"
  [[ ${#bad[@]} -eq 0 ]] || fail "appstreamcli $version: $(printf '%s; ' "${bad[@]}")"
  # Anything else that fails it (an XML error the remark lines above do not hold).
  [[ $status -eq 0 || ${#kept[@]} -gt 0 ]] || fail "appstreamcli $version exits $status"
  echo "appstreamcli $version: no fault${kept:+ (remarks that are none: $(printf '%s; ' "${kept[@]}" | sed 's/; $//'))}"
  local launchable
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$file")
  [[ -f $root/usr/share/applications/$launchable ]] || fail "launchable $launchable is not installed"
  grep -q '<project_license>[^<]*GPL-3.0-or-later[^<]*</project_license>' "$file" || fail "no project_license naming the GPL"
  # Each screenshot is a file of the project under docs/, addressed by its path in the repository,
  # of the size the file gives it.
  local shots url path w h
  shots=$(grep -o '<image[^>]*>[^<]*</image>' "$file" || true)
  while read -r line; do
    [[ -n $line ]] || continue
    url=$(sed 's:.*>\(.*\)</image>:\1:' <<<"$line")
    path=docs/${url#*/docs/}
    [[ -f $source/$path ]] || fail "screenshot $url: no $path in the source tree"
    w=$((16#$(od -An -tx1 -j16 -N4 "$source/$path" | tr -d ' \n')))
    h=$((16#$(od -An -tx1 -j20 -N4 "$source/$path" | tr -d ' \n')))
    [[ $line == *"width=\"$w\" height=\"$h\""* ]] || fail "screenshot $url is ${w}x$h, the file says otherwise: $line"
  done <<<"$shots"
  # No address that leads nowhere: each one is on the project's home.
  while read -r url; do
    [[ -n $url ]] || continue
    local ok=false home
    for home in "${homes[@]}"; do [[ -n $home && $url == "$home"* ]] && ok=true; done
    $ok || fail "$url is not on the project's home (${homes[*]:-none})"
  done < <(grep -ohE 'https?://[^<"[:space:]]+' "$file" "$root"/usr/share/applications/*.desktop || true)
  echo "metainfo: $(basename "$file"), launchable $launchable, $(grep -c . <<<"$shots" || true) screenshots, addresses only on the home (${homes[*]:-none})"
  # As a software centre reads it: through libappstream, with Debian's own Python.
  /usr/bin/python3 -c 'import gi; gi.require_version("AppStream", "1.0")' 2>/dev/null ||
    skip "libappstream's Python bindings are missing: ./dev test installs them (Debian packages python3-gi, gir1.2-appstream-1.0)"
  /usr/bin/python3 "$(dirname "$0")/appstream_read.py" "$file"
}

mode=$1; shift
case $mode in
  files)
    build=$1 scratch=$2 expected=$3
    rm -rf "$scratch"
    # A umask that lets the group write, as many users have: the rights installed must not follow it.
    (umask 002 && DESTDIR=$scratch cmake --install "$build" --prefix /usr >/dev/null)
    actual=$(cd "$scratch" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
    diff -u --label expected --label installed <(grep -v '^#' "$expected") - <<<"$actual" ||
      fail "the installed files differ from $expected"
    # Everything readable by all, only the program executable.
    while read -r f; do
      want=644; [[ $f == usr/games/pexilon ]] && want=755
      got=$(stat -c %a "$scratch/$f")
      [[ $got == "$want" ]] || fail "$f has mode $got, expected $want"
    done <<<"$actual"
    folders=$(cd "$scratch" && find usr -type d -printf '%m %P\n' | grep -v '^755 ' || true)
    [[ -z $folders ]] || fail "folders not of mode 755 (mode, folder below usr/): $(echo $folders)"
    echo "installed exactly the $(wc -l <<<"$actual") expected files, under umask 002 all folders 755"
    ;;
  stripped)
    need readelf binutils
    build=$1 scratch=$2
    rm -rf "$scratch"
    DESTDIR=$scratch cmake --install "$build" --prefix /usr --strip >/dev/null
    program=$scratch/usr/games/pexilon
    sections=$(LC_ALL=C readelf -SW "$program" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\).*/\1/p')
    extra=$(grep -E '^(\.symtab|\.debug_.*|\.comment|\.note)$' <<<"$sections" || true)
    [[ -z $extra ]] || fail "the installed program keeps: $(echo $extra)"
    echo "installed program stripped: $(stat -c %s "$program") bytes (the build's: $(stat -c %s "$build/pexilon"))"
    rm -rf "$scratch"
    ;;
  desktop)
    need desktop-file-validate desktop-file-utils
    root=$1
    entries=("$root"/usr/share/applications/*.desktop)
    [[ ${#entries[@]} -eq 1 && -f ${entries[0]} ]] || fail "expected one desktop entry, found: ${entries[*]}"
    entry=${entries[0]}
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    [[ -z $out ]] || fail "desktop-file-validate has remarks: $out"
    exec=$(sed -n 's/^Exec=//p' "$entry"); icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -x $root/usr/games/${exec%% *} ]] || fail "Exec=$exec is not an installed program in /usr/games"
    [[ -f $root/usr/share/icons/hicolor/48x48/apps/$icon.png ]] || fail "Icon=$icon is not in the hicolor theme"
    echo "desktop entry valid: Exec=$exec, Icon=$icon"
    ;;
  appstream)
    root=$1 source=$2
    shift 2
    files=("$root"/usr/share/metainfo/*.metainfo.xml)
    [[ ${#files[@]} -eq 1 && -f ${files[0]} ]] || fail "expected one metainfo file, found: ${files[*]}"
    check_metainfo "${files[0]}" "$root" "$source" "$@"
    ;;
  appstream-file)
    file=$1 root=$2 source=$3
    shift 3
    check_metainfo "$file" "$root" "$source" "$@"
    ;;
  identity)
    root=$1 id=$2
    entries=("$root"/usr/share/applications/*.desktop)
    [[ ${entries[*]} == "$root/usr/share/applications/$id.desktop" ]] || fail "desktop entries: ${entries[*]}, expected $id.desktop"
    entry=${entries[0]}
    [[ $(sed -n 's/^Icon=//p' "$entry") == "$id" ]] || fail "Icon= is not $id"
    [[ $(sed -n 's/^StartupWMClass=//p' "$entry") == "$id" ]] || fail "StartupWMClass= is not $id"
    meta=$root/usr/share/metainfo/$id.metainfo.xml
    [[ -f $meta ]] || fail "no $meta"
    grep -q "<id>$id</id>" "$meta" || fail "the AppStream id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "the launchable is not $id.desktop"
    others=$(find "$root/usr/share/icons" -type f ! -name "$id.png")
    [[ -z $others ]] || fail "icons not named $id.png: $others"
    echo "one name everywhere: $id"
    ;;
  icons)
    root=$1/usr/share/icons/hicolor
    n=0
    for png in "$root"/*/apps/*.png; do
      folder=$(basename "$(dirname "$(dirname "$png")")")
      [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is not a PNG"
      w=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
      h=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
      [[ ${w}x$h == "$folder" ]] || fail "$png is ${w}x$h"
      n=$((n + 1))
    done
    [[ $n -gt 0 ]] || fail "no icons in $root"
    echo "$n icons, each of its folder's size"
    ;;
  manpage)
    need groff groff-base
    page=$1/usr/share/man/man6/pexilon.6.gz
    out=$(gzip -dc "$page" | groff -man -ww -z -K utf8 -Tutf8 2>&1) || fail "groff: $out"
    [[ -z $out ]] || fail "groff warns: $out"
    echo "manual page formats without a warning"
    ;;
  *) fail "unknown check $mode" ;;
esac
