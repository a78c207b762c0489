// The executable's folder and the folder of the game's two files.
//
// The classic game keeps data.ini and score.dat beside its executable. That still holds wherever the
// player may write there; an installed game under /usr/games may not, and keeps them in the player's
// data folder instead. Both files always share one folder, chosen once per run, so that settings and
// records never split between two places in the middle of a game.
#include "platform/files/appdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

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

QString playerDataDir()
{
    // The folder is named like the executable and the package, with no organisation level above
    // it: fixed here rather than taken from the application's display name, which Qt would use.
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/pexilon"));
}

QString chooseDataDir(const QString &besideExe)
{
    const QString beside = withSeparator(besideExe);
    if (folderTakesNewFiles(beside) || writableFileAt(beside + QStringLiteral("score.dat")))
        return beside;
    const QString own = playerDataDir();
    makeFolder(own);
    return own;
}

QString dataDir()
{
    if (!overrideDir().isEmpty())
        return exeDir();
    static const QString chosen = chooseDataDir(exeDir());
    return chosen;
}

void setExeDirForTests(const QString &dir)
{
    overrideDir() = dir;
}

} // namespace pex
