#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the Debian package's machine-readable copyright file (DEP-5) from the project's REUSE data.

    reuse --root TOP spdx | dist/make-copyright.py TOP > dist/copyright

The SPDX document `reuse spdx` gives (from .reuse/dep5 and the files' own SPDX headers) names every
file's licences and copyright holders. Files alike are grouped: the largest group is "Files: *",
every other one gets the shortest patterns that cover its files and no file of another group (a
whole folder as "folder/*", else a name's first letters, as "bitmap/A*"). The licence texts come
from LICENSES/, except where Debian keeps the text in /usr/share/common-licenses: there the
paragraph points to it, as Debian policy asks. The output depends only on the REUSE data, never
on the date or the order of the files, so that two builds give the same bytes.
"""

import collections
import fnmatch
import os
import re
import sys
import textwrap

HOLDER = "The Pexilon developers"

# Licences whose text Debian keeps in /usr/share/common-licenses, with the notice that grants each.
COMMON = {
    "GPL-3.0-or-later": (
        "GPL-3",
        "This program is free software: you can redistribute it and/or modify it under the terms "
        "of the GNU General Public License as published by the Free Software Foundation, either "
        "version 3 of the License, or (at your option) any later version.\n\n"
        "This program is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; "
        "without even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. "
        "See the GNU General Public License for more details.",
        "the GNU General Public License version 3",
    ),
    "Apache-2.0": (
        "Apache-2.0",
        'Licensed under the Apache License, Version 2.0 (the "License"); you may not use this file '
        "except in compliance with the License. Unless required by applicable law or agreed to in "
        'writing, software distributed under the License is distributed on an "AS IS" BASIS, '
        "WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied. See the License "
        "for the specific language governing permissions and limitations under the License.",
        "the Apache License, Version 2.0",
    ),
    "CC0-1.0": (
        "CC0-1.0",
        "To the extent possible under law, the authors have dedicated all copyright and related "
        "and neighboring rights to this work to the public domain worldwide. This work is "
        "distributed without any warranty.",
        "the CC0 1.0 Universal Public Domain Dedication",
    ),
}


def parse_spdx(text):
    """{path: (licences, holders)} from an SPDX tag-value document."""
    files = {}
    name = None
    licences = []
    for block in re.split(r"\n(?=FileName: )", text):
        m = re.match(r"FileName: \./(.*)", block)
        if not m:
            continue
        name = m.group(1)
        licences = sorted(set(re.findall(r"^LicenseInfoInFile: (.*)$", block, re.M)))
        c = re.search(r"^FileCopyrightText: <text>(.*?)</text>", block, re.M | re.S)
        holders = set()
        for line in (c.group(1).splitlines() if c else []):
            # REUSE-IgnoreStart: the prefixes a holder's line may start with, not a notice
            line = re.sub(r"^(SPDX-FileCopyrightText:|Copyright \(C\)|Copyright|©)\s*", "", line.strip())
            # REUSE-IgnoreEnd
            if line:
                holders.add(line)
        files[name] = (tuple(licences), tuple(sorted(holders)))
    return files


def patterns_for(group, files, groups):
    """The patterns that cover every file of `group` and no file of another group."""
    mine = sorted(p for p in files if groups[p] == group)
    covered = set()
    out = []

    def uniform(pattern):
        hits = [p for p in files if fnmatch.fnmatchcase(p, pattern)]
        return hits and all(groups[p] == group for p in hits), hits

    for path in mine:
        if path in covered:
            continue
        parts = path.split("/")
        chosen = None
        # The widest folder all of whose files belong to the group.
        for depth in range(1, len(parts)):
            ok, hits = uniform("/".join(parts[:depth]) + "/*")
            if ok:
                chosen = ("/".join(parts[:depth]) + "/*", hits)
                break
        if chosen is None:
            folder = "/".join(parts[:-1])
            base = parts[-1]
            for n in range(1, len(base)):
                pattern = (folder + "/" if folder else "") + base[:n] + "*"
                ok, hits = uniform(pattern)
                if ok and len(hits) > 1:
                    chosen = (pattern, hits)
                    break
        if chosen is None:
            chosen = (path, [path])
        out.append(chosen[0])
        covered.update(chosen[1])
    return out


def field(name, lines):
    """A DEP-5 field whose value is one line or several continued lines."""
    if len(lines) == 1:
        return f"{name}: {lines[0]}"
    return f"{name}:\n" + "\n".join(" " + line for line in lines)


def body(text):
    """Licence text as a continued field: every line indented, empty lines as " ."."""
    lines = text.rstrip("\n").split("\n")
    return "\n".join(" " + line.rstrip() if line.strip() else " ." for line in lines)


def main():
    top = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) > 2 else ""
    files = parse_spdx(sys.stdin.read())
    if not files:
        sys.exit("make-copyright: no files in the SPDX document on standard input")
    missing = [p for p, (lic, hold) in files.items() if not lic or not hold]
    if missing:
        sys.exit("make-copyright: without licence or copyright: " + ", ".join(sorted(missing)))
    groups = {p: files[p] for p in files}
    counts = collections.Counter(groups.values())
    default = max(counts, key=lambda g: (counts[g], g))

    out = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
           "Upstream-Name: Pexilon"]
    if source:
        out.append(f"Source: {source}")
    out += [
        "Comment: Made from the project's REUSE data (.reuse/dep5 and the files' SPDX headers)",
        " by dist/make-copyright.py. Where the media came from and how they were made:",
        " /usr/share/doc/pexilon/CREDITS.md.",
        "",
    ]

    def paragraph(patterns, group):
        licences, holders = group
        return [field("Files", [" ".join(patterns)] if len(patterns) < 2 else patterns),
                field("Copyright", list(holders)),
                "License: " + " and ".join(licences), ""]

    out += paragraph(["*"], default)
    others = sorted((patterns_for(g, files, groups), g) for g in counts if g != default)
    for patterns, group in others:
        out += paragraph(patterns, group)

    for licence in sorted({lic for g in counts for lic in g[0]}):
        if licence in COMMON:
            name, notice, title = COMMON[licence]
            text = (f"{notice}\n\nOn Debian systems, the complete text of {title} can be found in "
                    f'"/usr/share/common-licenses/{name}".')
            text = "\n\n".join(textwrap.fill(para, 78) for para in text.split("\n\n"))
            out += [f"License: {licence}", body(text), ""]
        else:
            with open(os.path.join(top, "LICENSES", licence + ".txt"), encoding="utf-8") as f:
                out += [f"License: {licence}", body(f.read()), ""]
    sys.stdout.write("\n".join(out).rstrip("\n") + "\n")


if __name__ == "__main__":
    main()
