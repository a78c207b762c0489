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

DEBUG_FILE receives Orca's debug log (level INFO: every event and what was spoken).
"""

import sys

from orca import debug

if len(sys.argv) > 1:
    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(sys.argv[1], "w", encoding="utf-8")

from orca import orca  # noqa: E402  (after the debug settings, which it reads when imported)

manager = orca.getSettingsManager()
if not manager:
    sys.exit("Orca's settings manager did not start")
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
