// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The executable's folder, and the folder that holds data.ini and score.dat: beside the executable
// where the player may write there (a portable copy, the build folder), in the player's own data
// folder where not, and always for a copy run from the folder it was installed to (/usr/games).
#pragma once

#include <QString>

namespace pex
{

// The executable's directory with a trailing separator.
QString exeDir();

// The directory of data.ini and score.dat with a trailing separator. Chosen by chooseDataDir() at
// the first call and kept for the whole run, so that both files always live in the same place.
QString dataDir();

// The folder the game was built to be installed to (the prefix's games folder, /usr/games for the
// package); empty when the build names none.
QString installedDir();

// The choice itself: besideExe (with its trailing separator) when the player can keep files there,
// that is when the folder takes new files or a score.dat the player may write already stands in it,
// and it is not the folder `installed` (an installed copy never writes beside itself, not even run by
// root); otherwise the player's data folder (playerDataDir()), created when missing, into which a
// data.ini or score.dat that stands readable beside the executable is copied when the player's folder
// has none yet. Judged with the process's file-system identity, as the later writes will be.
QString chooseDataDir(const QString &besideExe, const QString &installed = installedDir());

// The player's own folder for the game's files, with a trailing separator:
// $XDG_DATA_HOME/pexilon/ where that is an absolute path, else ~/.local/share/pexilon/.
QString playerDataDir();

// Test seam: tests point the program's files at a temporary folder; dataDir() is then that folder
// as it is, writable or not, so that tests see the errors of an unwritable one. The program itself
// never calls this; it reads no command line and no environment variable.
void setExeDirForTests(const QString &dir);

} // namespace pex
