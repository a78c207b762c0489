#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Every source file of the project compiles with clang-14 as well as with GCC: each entry of the
# build's compile database whose file is one of ours (not a file the build generated) is parsed by
# clang++-14 with the same flags and -fsyntax-only. Run by CTest (tests/CMakeLists.txt) as
# clang14_syntax; prints each file that fails with clang's errors, and exits 1 when any did.
#
#   clang_syntax.py SOURCE_DIR BUILD_DIR [JOBS]
#
# Exits 77 (CTest: skipped) when clang++-14 is missing; ./dev test installs it (Debian: clang-14).

import json
import os
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

CLANG = "clang++-14"


def ours(path, source_dir, build_dir):
    path = os.path.realpath(path)
    return path.startswith(source_dir + os.sep) and not path.startswith(build_dir + os.sep)


def clang_command(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # The compiler (after a launcher such as ccache, when the build has one) becomes clang; the
    # object file is not written.
    while args and os.path.basename(args[0]) in ("ccache", "distcc"):
        args = args[1:]
    out, skip = [CLANG], False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg in ("-c",) or arg.startswith("-o"):
            continue
        else:
            out.append(arg)
    return out + ["-fsyntax-only"]


def check(entry):
    command = clang_command(entry)
    done = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], done.returncode, done.stderr


def main():
    if len(sys.argv) < 3:
        print("usage: clang_syntax.py SOURCE_DIR BUILD_DIR [JOBS]", file=sys.stderr)
        return 2
    if shutil.which(CLANG) is None:
        print(f"SKIP: {CLANG} is missing; ./dev test installs it (Debian package clang-14)")
        return 77
    source_dir = os.path.realpath(sys.argv[1])
    build_dir = os.path.realpath(sys.argv[2])
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = [e for e in json.load(f) if ours(os.path.join(e["directory"], e["file"]), source_dir, build_dir)]
    if not entries:
        print("FAIL: no source file of the project in the compile database", file=sys.stderr)
        return 1
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for file, code, errors in pool.map(check, entries):
            if code != 0:
                failed.append(os.path.relpath(file, source_dir))
                print(f"== {os.path.relpath(file, source_dir)}\n{errors}", file=sys.stderr)
    print(f"{len(entries) - len(failed)} of {len(entries)} source files compile with {CLANG}")
    if failed:
        print("FAIL: " + ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
