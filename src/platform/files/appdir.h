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

// Where the program keeps its two files and how long a save waits for another copy's. Whoever runs
// the game gives them: the program its own (ofThisProgram(), in main()), a test a folder of its own
// and, where it holds a lock that is never released, a short wait.
struct DataFiles {
    // The folder with a trailing separator. Empty when there is none (no home folder to be found):
    // every access then fails with "Invalid filename", and nothing is written anywhere else.
    QString folder;
    std::chrono::milliseconds lockWait{ 5000 };

    // The program's own: the folder chooseDataDir() picks for the executable's folder, judged
    // installed or not by isInstalledCopy(), and a wait of 5 s.
    static DataFiles ofThisProgram();
};

// Puts a DataFiles in force for as long as it lives: the one made last of those still alive is the
// one in force. With none, the folder is empty (see above).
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

// The DataFiles in force.
const DataFiles &dataFiles();

// The folder of data.ini and score.dat in force, with a trailing separator (dataFiles().folder).
QString dataDir();

// The executable's folder with a trailing separator, from the system's own record of it
// (/proc/self/exe), byte for byte.
QString exeDir();

// Whether the executable in this folder is an installed copy: the desktop entry that the install
// rules put beside it (<prefix>/share/applications/ for <prefix>/games/) is there. That holds for
// the Debian package, for `cmake --install` with any prefix given at install time and for a copy
// staged below DESTDIR, and never for the build folder or a copy of the program alone.
bool isInstalledCopy(const QString &exeFolder);

// The folder an administrator puts the starting data.ini and score.dat of an installed copy in.
inline constexpr char SystemSeedFolder[] = "/etc/pexilon/";

// The choice itself: besideExe (with its trailing separator) when the player can keep files there,
// that is when the folder takes new files or a score.dat the player may write already stands in it,
// and it is not an installed copy (which never writes beside itself, not even run by root);
// otherwise the player's data folder (playerDataDir()), created when missing, into which a data.ini
// or score.dat that stands readable in `seed` is copied when the player's folder has none yet.
// Judged with the process's file-system identity, as the later writes will be. Empty when the
// player's folder is wanted and there is none.
QString chooseDataDir(const QString &besideExe, bool installed, const QString &seed);

// The player's home: HOME where it is an absolute path other than the root folder, otherwise the
// home the password database gives the user of the process's file-system identity, under the same
// rule; empty when neither is one.
QString homeDir();

// The player's own folder for the game's files, with a trailing separator:
// $XDG_DATA_HOME/pexilon/ where that is an absolute path other than the root folder, else
// <home>/.local/share/pexilon/; empty when there is no home.
QString playerDataDir();

} // namespace pex
