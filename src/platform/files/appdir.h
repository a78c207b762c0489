// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The executable's folder, and the folder that holds data.ini and score.dat: beside the executable
// where the player may write there (a portable copy, the build folder), in the player's own data
// folder where not, and always for an installed copy.
#pragma once

#include <QString>

#include <chrono>

namespace pex
{

// Where the program keeps its two files and how long a save waits for another copy's: the program's
// own (ofThisProgram(), in main()), or a test's.
struct DataFiles {
    // The folder with a trailing separator; empty when there is none (no home folder to be found):
    // every access then fails with "Invalid filename", and nothing is written anywhere else.
    QString folder;
    std::chrono::milliseconds lockWait{ 5000 };

    // The folder chooseDataDir() picks for the executable's, and a wait of 5 s.
    static DataFiles ofThisProgram();
};

// Puts a DataFiles in force while it lives: the one made last of those alive. With none, no folder.
class UseDataFiles
{
public:
    explicit UseDataFiles(DataFiles files);
    // A folder (with or without its trailing separator) and the usual wait.
    explicit UseDataFiles(const QString &folder);
    ~UseDataFiles();
    UseDataFiles(const UseDataFiles &) = delete;
    UseDataFiles &operator=(const UseDataFiles &) = delete;
};

// The DataFiles in force, and its folder.
const DataFiles &dataFiles();
QString dataDir();

// Whether the executable in this folder is an installed copy: the desktop entry the install rules put
// beside it (<prefix>/share/applications/ for <prefix>/games/) is there. That holds for the package,
// for `cmake --install` with any prefix and below DESTDIR, never for the build folder or a copy alone.
bool isInstalledCopy(const QString &exeFolder);

// The folder an administrator puts the starting data.ini and score.dat of an installed copy in.
inline constexpr char SystemSeedFolder[] = "/etc/pexilon/";

// The choice: besideExe (with its separator) when the player can keep files there (the folder takes
// new files, or a score.dat the player may write stands in it) and it is no installed copy (which never
// writes beside itself, not even run by root); otherwise playerDataDir(), made when missing, into which
// a data.ini or score.dat readable in `seed` is copied where the player has none yet. Judged with the
// process's file-system identity, as the writes will be; empty when the player's folder has no home.
QString chooseDataDir(const QString &besideExe, bool installed, const QString &seed);

// HOME where it is an absolute path other than "/", else the password database's home of the
// file-system identity under the same rule; empty when neither is.
QString homeDir();

// $XDG_DATA_HOME/pexilon/ where that is an absolute path other than "/", else
// <home>/.local/share/pexilon/; empty when there is no home. (QStandardPaths takes a relative or
// missing HOME and XDG_DATA_HOME as they come, and a name that is no UTF-8 as another: docs/saving.md.)
QString playerDataDir();

} // namespace pex
