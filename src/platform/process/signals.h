// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's end when the system asks for it: SIGTERM (a logout, `kill`), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (the terminal went away) end the program as the close box does.
//
// The signal handler only writes a byte into a pipe; the GUI thread reads it from its event loop
// and calls terminate() there. So the end never cuts into a handler in mid-step: a file being
// written is written whole first (writes are synchronous on the GUI thread), and then every wait
// and modal window returns and the program exits with code 0. A handler that blocks the thread
// for a moment (the synchronous fanfare) only delays the end by that moment.
#pragma once

namespace pex
{

// Installs the handlers; call once the application object exists and before anything (the sound
// library) could install handlers of its own. A signal ignored when the program was started
// (nohup, a background job of a script) stays ignored. Returns false when no pipe could be had;
// those signals then keep their default action, which ends the program at once.
bool endOnQuitSignals();

} // namespace pex
