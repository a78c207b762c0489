// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File helpers shared by the tests: reading and writing whole files, ordinary users' rights, what
// stands at a path.
#pragma once

#include "platform/files/fileio.h"
#include "platform/process/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The tests run as root and as an ordinary user. The player is the ordinary user they play as:
// nobody when they run as root (AsOrdinaryUser takes on that identity for file access), the user who
// runs them otherwise. A stranger to the player's files is another user, whom only root can give files.
inline bool runAsRoot()
{
    return ::geteuid() == 0;
}
inline const uid_t PlayerUid = runAsRoot() ? 65534 : ::geteuid();
inline const gid_t PlayerGid = runAsRoot() ? 65534 : ::getegid();
constexpr uid_t StrangerUid = 12345;

// Gives what stands at path (a link itself, not its target) to a user: the player and the player's
// group, or another user and the group of that id. Run by an ordinary user, whatever the test made
// is the player's already; a test that gives files to anyone else skips where it is not root.
inline void giveTo(const QString &path, uid_t uid)
{
    if (!runAsRoot() && uid == PlayerUid)
        return;
    const gid_t gid = uid == PlayerUid ? PlayerGid : gid_t(uid);
    QVERIFY2(::lchown(QFile::encodeName(path).constData(), uid, gid) == 0, qPrintable(path));
}

// File access as the player, for this thread. Root, to whom a folder's permission bits mean nothing,
// takes on the player's file system identity, so that they bind again; an ordinary user is the player.
class AsOrdinaryUser
{
public:
    explicit AsOrdinaryUser(uid_t uid = PlayerUid)
    {
        if (!runAsRoot())
            return;
        ::setfsgid(uid == PlayerUid ? PlayerGid : gid_t(uid));
        ::setfsuid(uid);
        switched = true;
    }
    ~AsOrdinaryUser()
    {
        if (switched) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

private:
    bool switched = false;
};

// The player's runtime folder while it lives: a folder of the player's alone, named by XDG_RUNTIME_DIR,
// where the program keeps the player's own locks (the test's own folder, so that no session's is touched).
class PlayersRuntimeFolder
{
public:
    explicit PlayersRuntimeFolder(const QString &folder)
        : had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), old(qgetenv("XDG_RUNTIME_DIR"))
    {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        giveTo(folder, PlayerUid);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~PlayersRuntimeFolder()
    {
        if (had)
            qputenv("XDG_RUNTIME_DIR", old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    bool had;
    QByteArray old;
};

inline bool folderTakesNewFiles(const QString &dir)
{
    QFile probe(dir + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

// What fileBytes() gives for a file that cannot be read: never mistaken for an empty file.
inline const QByteArray NoFile("<no file>");

// The bytes of a file, or NoFile when it is missing or unreadable.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : NoFile;
}

// Creates or truncates the file and writes bytes; fails the test when it cannot.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Creates the file or truncates it to 0 bytes, then writes data, raising the program's error texts
// (pex::fileErrorText()): a plain write, the contrast to pex::replaceFile(), since a failure part of
// the way through leaves whatever was written.
inline void plainWriteFile(const QString &path, QByteArrayView data)
{
    const auto raise = [&](int err) { throw pex::FileError(err, pex::fileErrorText(err, path, true)); };
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        raise(errno);
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, size_t(data.size() - done));
        if (n <= 0) {
            const int err = n < 0 ? errno : ENOSPC;
            ::close(fd);
            raise(err);
        }
        done += n;
    }
    ::close(fd);
}

// The text of the error fn raises, or an empty text when it raises none.
inline QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const pex::Error &e) {
        return e.text();
    }
    return QString();
}

// What stands at a path, as `ls -l` would tell it: "none", "folder", "FIFO", "device", "link to
// <target>: <what the target is>", or for a regular file its size and a digest of its bytes.
inline QString whatIsAt(const QString &path, int hops = 0)
{
    if (hops > 40)
        return QStringLiteral("a loop of links");
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return QStringLiteral("none");
    if (S_ISLNK(st.st_mode)) {
        const QString target = QFile::symLinkTarget(path);
        return QStringLiteral("link to %1: %2").arg(target, whatIsAt(target, hops + 1));
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("device");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("other");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable file");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&f);
    return QStringLiteral("file of %1 bytes, sha1 %2, mode %3")
        .arg(st.st_size)
        .arg(QString::fromLatin1(hash.result().toHex()))
        .arg(st.st_mode & 07777, 0, 8);
}

// Sets a file's or folder's permission bits; fails the test when it cannot.
inline void setMode(const QString &path, mode_t mode)
{
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode) == 0, qPrintable(path));
}

// The permission bits of what stands at path, or 0 when nothing does.
inline mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A folder that an ordinary user can reach: QTemporaryDir makes its folder for root alone.
inline QString reachableFolder(const QTemporaryDir &tmp, const QString &name, mode_t mode)
{
    ::chmod(QFile::encodeName(tmp.path()).constData(), 0755);
    const QString folder = tmp.filePath(name);
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), mode);
    return folder;
}

// A character device of the given numbers in a test's own folder (1,3 is the null device, 1,5 the
// zero device): a test that runs as root links to this rather than to /dev, so that a writer that
// wrongly replaces the link's target replaces only the test's own node. Empty when the system
// lets no device be made here.
inline QString privateDevice(const QString &folder, const QString &name, unsigned major, unsigned minor)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, ::makedev(major, minor)) != 0)
        return QString();
    return path;
}
