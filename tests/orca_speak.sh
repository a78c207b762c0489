#!/bin/bash

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The "voice" of speech-dispatcher's generic module in the Orca test (orca_check.sh): instead of
# sounding, it writes each utterance into a transcript, taking the time a voice would take to say
# it. A line "> text" marks where saying it begins, a line "= text" that it was said to the end;
# an utterance that the screen reader cuts short (speech-dispatcher ends this process) has no
# "=" line, so what a listener missed shows.
#
#   orca_speak.sh TRANSCRIPT TEXT
#
# PEXILON_SPEAK_MS_PER_CHAR (default 25: some 40 characters a second, a quick screen reader voice).
export LC_ALL=C.UTF-8 # characters, not bytes
out=$1
text=$2
printf '> %s\n' "$text" >>"$out"
printf '%s > %s\n' "$EPOCHREALTIME" "$text" >>"$out.times"
ms=$(( ${#text} * ${PEXILON_SPEAK_MS_PER_CHAR:-25} ))
sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
printf '= %s\n' "$text" >>"$out"
printf '%s = %s\n' "$EPOCHREALTIME" "$text" >>"$out.times"
