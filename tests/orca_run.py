# SPDX-FileCopyrightText: 2026 The Pexilon developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Orca for one session of its own, started beside whatever Orca already runs.

The `orca` command refuses to start while another Orca of the same user runs anywhere, and its
`--replace` ends every Orca of that user with SIGKILL, across sessions: a blind user's own
speech among them. This starts Orca's own code the way the command does, minus both, so it
speaks only to the accessibility bus and the speech-dispatcher of the environment it is given
(DBUS_SESSION_BUS_ADDRESS, XDG_RUNTIME_DIR, XDG_CONFIG_HOME) and ends no other process.
Its process is named after this file, so no `orca --replace` elsewhere takes it for one of its own.

    /usr/bin/python3 orca_run.py [DEBUG_FILE]

DEBUG_FILE receives Orca's warnings and the lines that say it could not use what it was given
("bad content", "Could not process"). With PEXILON_ORCA_DEBUG=all it receives Orca's whole debug
log instead (level INFO: every event and what was spoken); Orca then asks the program for every
object it logs, a dozen questions an event more than a user's Orca asks, and so answers the game
more slowly than a user's Orca does: a tile turned 30 ms before the fanfare blocks the game's
thread is then no longer read before it.
"""

import os
import sys

from orca import debug

if len(sys.argv) > 1:
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(sys.argv[1], "w", encoding="utf-8")
    if os.environ.get("PEXILON_ORCA_DEBUG") == "all":
        debug.debugLevel = debug.LEVEL_INFO
    else:
        debug.debugLevel = debug.LEVEL_WARNING
        kept = ("bad content", "Could not process")
        println = debug.println

        def println_kept(level, text="", timestamp=False):
            if isinstance(text, str) and any(k in text for k in kept):
                level = max(level, debug.LEVEL_WARNING)
            println(level, text, timestamp)

        debug.println = println_kept

from orca import orca  # noqa: E402  (after the debug settings, which it reads when imported)

manager = orca.getSettingsManager()
if not manager:
    sys.exit("Orca's settings manager did not start")
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
