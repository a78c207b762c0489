// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File helpers shared by the tests: reading and writing whole files, ordinary users' rights, what
// stands at a path.
#pragma once

#include "platform/process/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The ordinary user the tests play as (nobody), and another one, a stranger to the player's files.
constexpr uid_t PlayerUid = 65534;
constexpr uid_t StrangerUid = 12345;

// Gives what stands at path (a link itself, not its target) to a user and the group of that id.
inline void giveTo(const QString &path, uid_t uid)
{
    QVERIFY2(::lchown(QFile::encodeName(path).constData(), uid, gid_t(uid)) == 0, qPrintable(path));
}

// File access as an ordinary user, for this thread. The tests run as root, to whom a folder's
// permission bits mean nothing; an ordinary user's file system identity makes them bind again.
class AsOrdinaryUser
{
public:
    explicit AsOrdinaryUser(uid_t uid = PlayerUid)
    {
        if (::geteuid() != 0)
            return;
        ::setfsgid(gid_t(uid));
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
