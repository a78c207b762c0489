// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The executable's folder and the folder of the game's two files. The classic game keeps data.ini and
// score.dat beside its executable; that still holds wherever the player may write there. An installed
// game may not (or, run by root, must not) and keeps them in the player's data folder. Both files
// share one folder, chosen once per run, so that settings and records never split in mid-game. Paths
// are carried as their bytes (pathbytes.h).
#include "platform/files/appdir.h"

#include "platform/files/fileio.h"
#include "platform/files/pathbytes.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef PEXILON_INSTALL_MARK
#define PEXILON_INSTALL_MARK "../share/applications/io.github.pexilon.pexilon.desktop"
#endif

namespace pex
{

namespace
{

QString withSeparator(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// The DataFiles in force, the last one put first.
std::vector<std::pair<const UseDataFiles *, DataFiles>> &inForce()
{
    static std::vector<std::pair<const UseDataFiles *, DataFiles>> stack;
    return stack;
}

// True when the folder takes a new file, as each save makes one. A real file is tried, since access
// control lists, read-only mounts and network file systems all have their say; its name is
// unpredictable, so that nobody can have made it first, and it goes at once.
bool folderTakesNewFiles(const QString &dir)
{
    const QByteArray probe =
        pathBytes(dir) + ".pexilon-probe-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// True when a regular file stands at path that the file-system identity may write.
bool writableFileAt(const QString &path)
{
    const QByteArray native = pathBytes(path);
    struct stat st;
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) == 0;
}

// Creates the folder (given with its trailing separator) and its missing parents, the player's alone
// (0700) as the XDG rules ask. A failure is left to the first write, whose error names the path.
void makeFolder(const QString &dir)
{
    const QByteArray native = pathBytes(dir);
    for (qsizetype slash = native.indexOf('/', 1); slash >= 0; slash = native.indexOf('/', slash + 1))
        if (::mkdir(native.left(slash).constData(), 0700) != 0 && errno != EEXIST)
            return; // nor can what lies below it; the first write says why
}

// An absolute path other than the root folder, which would put the game's files right below it.
bool usableBase(const QByteArray &path)
{
    return path.startsWith('/') && path.count('/') != path.size();
}

// The first start in the player's folder begins with the files in `seed` (a prepared classroom copy,
// an administrator's defaults), each copied where the player has none yet; one that cannot be is left.
void seedFrom(const QString &seed, const QString &own)
{
    for (const QString &name : { QStringLiteral("data.ini"), QStringLiteral("score.dat") }) {
        int error = 0;
        const QByteArray bytes = readWholeFile(seed + name, error);
        if (error)
            continue;
        try {
            // A copy of the game that starts at the same moment and seeds first wins: replaceFile()
            // makes no file over one made meanwhile.
            struct stat st;
            if (::lstat(pathBytes(own + name).constData(), &st) != 0 && errno == ENOENT)
                replaceFile(own + name, bytes);
        } catch (const Error &) {
        }
    }
}

// The executable's folder with a trailing separator, byte for byte.
QString exeDir()
{
    std::error_code failed;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe", failed).native();
    if (!failed && exe.starts_with('/'))
        return pathFromBytes(QByteArrayView(exe).first(qsizetype(exe.rfind('/')) + 1));
    // No /proc: Qt's idea of it, right for every name that is UTF-8.
    return withSeparator(QCoreApplication::applicationDirPath());
}

} // namespace

DataFiles DataFiles::ofThisProgram()
{
    const QString exe = exeDir();
    const bool installed = isInstalledCopy(exe);
    // What else stands beside an installed copy is not the package's and seeds nobody's folder.
    return DataFiles{ chooseDataDir(exe, installed, installed ? QLatin1String(SystemSeedFolder) : exe) };
}

UseDataFiles::UseDataFiles(DataFiles files)
{
    files.folder = withSeparator(files.folder);
    inForce().emplace_back(this, std::move(files));
}

UseDataFiles::UseDataFiles(const QString &folder) : UseDataFiles(DataFiles{ folder }) {}

UseDataFiles::~UseDataFiles()
{
    auto &stack = inForce();
    stack.erase(std::remove_if(stack.begin(), stack.end(), [this](const auto &e) { return e.first == this; }),
                stack.end());
}

const DataFiles &dataFiles()
{
    static const DataFiles none;
    const auto &stack = inForce();
    return stack.empty() ? none : stack.back().second;
}

QString dataDir()
{
    return dataFiles().folder;
}

bool isInstalledCopy(const QString &exeFolder)
{
    struct stat st;
    return !exeFolder.isEmpty() &&
           ::stat(pathBytes(withSeparator(exeFolder) + QLatin1String(PEXILON_INSTALL_MARK)).constData(),
                  &st) == 0 &&
           S_ISREG(st.st_mode);
}

QString homeDir()
{
    const QByteArray home = qgetenv("HOME");
    if (usableBase(home))
        return pathFromBytes(home);
    // HOME unset, empty, relative or "/" (a service, a cron job, `env -i`): the password database.
    const passwd *entry = ::getpwuid(fileSystemUid());
    return entry && entry->pw_dir && usableBase(entry->pw_dir) ? pathFromBytes(entry->pw_dir) : QString();
}

QString playerDataDir()
{
    // The XDG rules: a relative XDG_DATA_HOME is invalid and ignored. Named like the executable.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (usableBase(dataHome))
        return withSeparator(pathFromBytes(dataHome)) + QStringLiteral("pexilon/");
    const QString home = homeDir();
    if (home.isEmpty())
        return QString();
    return withSeparator(home) + QStringLiteral(".local/share/pexilon/");
}

QString chooseDataDir(const QString &besideExe, bool installed, const QString &seed)
{
    const QString beside = withSeparator(besideExe);
    if (!installed && (folderTakesNewFiles(beside) || writableFileAt(beside + QStringLiteral("score.dat"))))
        return beside;
    const QString own = playerDataDir();
    if (own.isEmpty())
        return own;
    makeFolder(own);
    if (!seed.isEmpty())
        seedFrom(withSeparator(seed), own);
    return own;
}

} // namespace pex
