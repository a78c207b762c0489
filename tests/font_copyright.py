#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Checks the copyright file against what the fonts say of themselves.

    tests/font_copyright.py COPYRIGHT FONT...

Each font's name table carries its copyright notice (name 0) and its licence description (name 13).
Every line of the notice must stand, as year and holder, among the holders that the copyright
file's paragraph for that font names, and every holder named there must come from the notice;
every licence the description grants must be in the paragraph's licence. Failing that, the
copyright file (made from .reuse/dep5) names holders the font does not, or leaves some out.
"""

import fnmatch
import os
import re
import struct
import sys


def name_records(path):
    """{name id: text} of the font's name table, English (Windows) records before Macintosh ones."""
    data = open(path, "rb").read()
    tables = struct.unpack(">H", data[4:6])[0]
    for i in range(tables):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        if tag == b"name":
            break
    else:
        sys.exit(f"{path}: no name table")
    _, count, strings = struct.unpack(">HHH", data[offset:offset + 6])
    found = {}
    for i in range(count):
        platform, encoding, language, name, length, at = struct.unpack(
            ">6H", data[offset + 6 + 12 * i:offset + 18 + 12 * i])
        raw = data[offset + strings + at:offset + strings + at + length]
        if platform == 3 and encoding in (0, 1) and language == 0x409:
            found[name] = raw.decode("utf-16-be")
        elif platform == 1 and encoding == 0 and name not in found:
            found[name] = raw.decode("mac_roman")
    return found


# REUSE-IgnoreStart: the patterns below read notices, they are none
def notice_lines(notice):
    """The notice's lines as "year holder" ("2003 Bitstream, Inc."), other lines as they are."""
    out = []
    for line in notice.splitlines():
        line = line.strip()
        if not line:
            continue
        m = re.match(r"^(?:.*?copyright\s*(?:\(c\)|©)?\s*)?(\d{4}(?:\s*[-,]\s*\d{4})*)\s+(?:by\s+)?(.*?)\s*"
                     r"(?:All Rights Reserved\.?)?$", line, re.I)
        out.append(f"{m.group(1)} {m.group(2)}" if m else line)
    return [line.rstrip(".") for line in out]


def holder(line):
    """A copyright file's line without what it adds in brackets ("(Reserved Font Name ...)")."""
    return re.sub(r"\s*\(.*\)$", "", line).rstrip(".")


# REUSE-IgnoreEnd


# What a licence description says, and the licence it names.
LICENCES = [
    (r"SIL Open Font License, Version 1\.1", "OFL-1.1"),
    (r"Bitstream Vera Fonts Copyright", "Bitstream-Vera"),
    (r"Arev Fonts Copyright", "LicenseRef-Arev"),
]


def paragraphs(text):
    """The copyright file's Files paragraphs as (patterns, copyright lines, licences)."""
    out = []
    for block in text.split("\n\n"):
        fields, key = {}, None
        for line in block.splitlines():
            if line.startswith((" ", "\t")) and key:
                fields[key].append(line.strip())
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = [value.strip()] if value.strip() else []
        if "Files" in fields:
            patterns = " ".join(fields["Files"]).split()
            licences = re.split(r"\s+(?:and|AND)\s+", " ".join(fields.get("License", [])))
            out.append((patterns, fields.get("Copyright", []), set(licences)))
    return out


def main():
    copyright_file, fonts = sys.argv[1], sys.argv[2:]
    if not fonts:
        sys.exit("usage: font_copyright.py COPYRIGHT FONT...")
    paras = paragraphs(open(copyright_file, encoding="utf-8").read())
    failures = []
    for font in fonts:
        path = "resources/fonts/" + os.path.basename(font)
        # As Debian reads the file: the last paragraph whose pattern matches holds.
        matching = [p for p in paras if any(fnmatch.fnmatchcase(path, pat) for pat in p[0])]
        if not matching:
            failures.append(f"{path}: no paragraph in {copyright_file}")
            continue
        _, holders, licences = matching[-1]
        names = name_records(font)
        notice = notice_lines(names.get(0, ""))
        if not notice:
            failures.append(f"{path}: its name table has no copyright notice")
        for line in notice:
            if not any(holder(h) == line for h in holders):
                failures.append(f"{path}: the font says \"{line}\", the copyright file does not")
        for h in holders:
            if holder(h) not in notice:
                failures.append(f"{path}: the copyright file says \"{h}\", the font does not")
        granted = {spdx for pattern, spdx in LICENCES if re.search(pattern, names.get(13, ""))}
        if not granted:
            failures.append(f"{path}: no known licence in its licence description")
        for spdx in sorted(granted - licences):
            failures.append(f"{path}: the font grants {spdx}, the copyright file's licence is "
                            f"{' and '.join(sorted(licences))}")
        print(f"{os.path.basename(font)}: {'; '.join(notice)} ({', '.join(sorted(granted))})")
    if failures:
        sys.exit("FAIL:\n" + "\n".join(failures))


if __name__ == "__main__":
    main()
