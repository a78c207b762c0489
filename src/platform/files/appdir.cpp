// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The executable's folder and the folder of the game's two files.
//
// The classic game keeps data.ini and score.dat beside its executable. That still holds wherever the
// player may write there; an installed game may not (or, run by root, must not: the system's folders
// are the package's), and keeps them in the player's data folder instead, starting from the files an
// administrator put beside the executable. Both files always share one folder, chosen once per run,
// so that settings and records never split between two places in the middle of a game.
#include "platform/files/appdir.h"

#include "platform/files/fileio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pex
{

namespace
{
QString &overrideDir()
{
    static QString dir;
    return dir;
}

QString withSeparator(QString dir)
{
    dir = QDir::toNativeSeparators(dir);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

// True when the folder takes a new file: the writers put each new content into a fresh file
// beside the old one. A real file is tried rather than the permission bits, since access control
// lists, read-only mounts and network file systems all have their say. The probe's name carries
// the process id, so that two copies starting at once do not meet; it is removed at once.
bool folderTakesNewFiles(const QString &dir)
{
    const QByteArray probe = QFile::encodeName(dir + QStringLiteral(".pexilon-probe-%1").arg(::getpid()));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST; // a leftover of a crashed copy with our number: the folder took it
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// True when a regular file stands at path and may be written. Opening it for writing without
// truncating changes nothing in it; anything but a regular file is never opened, so that a FIFO
// cannot block the start and a device is not touched.
bool writableFileAt(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Creates the folder and any missing parent. New folders are the player's alone (0700), as the XDG
// base directory rules ask. A failure is left to the first write, whose error names the path.
void makeFolder(const QString &dir)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(dir));
    for (qsizetype slash = native.indexOf('/', 1); slash >= 0; slash = native.indexOf('/', slash + 1))
        (void)::mkdir(native.left(slash).constData(), 0700);
    (void)::mkdir(native.constData(), 0700);
}
} // namespace

QString exeDir()
{
    return withSeparator(overrideDir().isEmpty() ? QCoreApplication::applicationDirPath() : overrideDir());
}

QString installedDir()
{
#ifdef PEXILON_INSTALLED_DIR
    return QStringLiteral(PEXILON_INSTALLED_DIR);
#else
    return QString();
#endif
}

QString playerDataDir()
{
    // The XDG rules: a relative XDG_DATA_HOME is invalid and ignored, not taken against whatever
    // folder the game was started from. The folder is named like the executable and the package,
    // with no organisation level above it.
    QString base = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSeparator(base + QStringLiteral("/pexilon"));
}

namespace
{
bool sameFolder(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The first start in the player's folder begins with the files that stand beside the executable (a
// prepared classroom copy, a read-only share), each copied when the player's folder has none yet. A
// file that cannot be read or copied is left: the game then starts from its defaults as ever.
void seedFrom(const QString &beside, const QString &own)
{
    for (const QString &name : { QStringLiteral("data.ini"), QStringLiteral("score.dat") }) {
        int error = 0;
        const QByteArray bytes = readWholeFile(beside + name, error);
        if (error)
            continue;
        try {
            const FileLock lock(own + name, FileLock::Write);
            struct stat st;
            if (::lstat(QFile::encodeName(own + name).constData(), &st) != 0 && errno == ENOENT)
                replaceFile(own + name, bytes);
        } catch (const Error &) {
        }
    }
}
} // namespace

QString chooseDataDir(const QString &besideExe, const QString &installed)
{
    const QString beside = withSeparator(besideExe);
    const bool isInstalled = sameFolder(beside, installed);
    if (!isInstalled && (folderTakesNewFiles(beside) || writableFileAt(beside + QStringLiteral("score.dat"))))
        return beside;
    const QString own = playerDataDir();
    makeFolder(own);
    seedFrom(beside, own);
    return own;
}

QString dataDir()
{
    if (!overrideDir().isEmpty())
        return exeDir();
    static const QString chosen = chooseDataDir(exeDir(), installedDir());
    return chosen;
}

void setExeDirForTests(const QString &dir)
{
    overrideDir() = dir;
}

} // namespace pex
