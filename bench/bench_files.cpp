// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The file layer against the libraries it was measured against (docs/saving.md): each promise of
// src/platform/files/ that Qt's own piece breaks, tried on Qt's piece and on ours side by side, with
// what each left. Run as root for all of them (a small file system is mounted, files are given to
// other users); as an ordinary user those are left out and said so. The kills of QSaveFile's saves
// are in the kill test: ./dev killtest 1000 12345 --qsavefile.
//
//   build/bench/bench_files
#include "platform/files/appdir.h"
#include "platform/files/cp1251.h"
#include "platform/files/fileio.h"
#include "platform/files/inifile.h"
#include "platform/files/pathbytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Read once before main(). AsNobody changes only the file system ids, so the effective id tested
// here is still 0 while its guard is alive.
const bool root = ::geteuid() == 0;

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Truncates in place, so a file already there keeps its owner and mode. Errors and short writes go
// unreported, which the filler in fullDisk() relies on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Taken by value because replace() changes the array itself: "[sets]\r\nhard=1\r\n" comes out as
// "[sets]|hard=1|", cut after 40 characters.
QString shown(QByteArray bytes)
{
    return QString::fromLatin1(bytes.replace("\r\n", "|").left(40));
}

// A path's bytes, each one that is not ASCII as \xHH.
QByteArray escaped(const QByteArray &bytes)
{
    QByteArray out;
    // Where char is signed, the byte 0xFF would compare as -1 and pass for ASCII; the cast makes
    // it 255, printed as \xff.
    for (const char c : bytes)
        out += uchar(c) < 0x80 ? QByteArray(1, c) : "\\x" + QByteArray::number(uchar(c), 16);
    return out;
}

// The whole new content through QSaveFile, as Qt's documentation advises; what commit() said.
bool qtSave(const QString &path, const QByteArray &bytes, bool unbuffered = true)
{
    QSaveFile f(path);
    // NotOpen is 0 and so adds no flag. A failed open or a short write skips commit(), and the
    // destroyed QSaveFile then drops its temporary file and leaves the target as it was.
    return f.open(QIODevice::WriteOnly | (unbuffered ? QIODevice::Unbuffered : QIODevice::NotOpen)) &&
           f.write(bytes) == bytes.size() && f.commit();
}

QString ourSave(const QString &path, const QByteArray &bytes)
{
    try {
        pex::replaceFile(path, bytes);
    } catch (const pex::Error &e) {
        return e.text();
    }
    return QStringLiteral("saved");
}

// File access as nobody, as the game run by a player.
struct AsNobody {
    // On Linux, leaving file system id 0 also takes away root's right to pass over permission
    // bits, so folder modes count as they do for a player. The effective id stays root's, which
    // lets the destructor go back.
    AsNobody()
    {
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
    ~AsNobody()
    {
        ::setfsuid(0);
        ::setfsgid(0);
    }
};

void fullDisk(const QString &dir)
{
    const QString mount = dir + QStringLiteral("/small");
    QDir().mkdir(mount);
    // execute() gives a negative number when the program can't be started, so this also catches a
    // system without mount. Nothing has been mounted at that point, and the early return needs no
    // umount.
    if (QProcess::execute(QStringLiteral("mount"),
                          { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                            QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mount }) != 0) {
        std::printf("full disk: no small file system can be mounted here\n");
        return;
    }
    const QString path = mount + QStringLiteral("/score.dat");
    const QByteArray old(804, 'o');
    put(path, old);
    // Comes after score.dat, which needs its room first. The 1 MiB can't fit into 64 KiB, so the
    // write stops when the file system is full.
    put(mount + QStringLiteral("/filler"), QByteArray(1 << 20, 'f')); // as much as fits
    for (const bool unbuffered : { false, true }) {
        // Each round starts from the 804 old bytes again, whatever the save before it left under
        // this name.
        put(path, old);
        const bool committed = qtSave(path, QByteArray(5000, 'n'), unbuffered);
        // The answer of commit() stands beside the size and the comparison with the old content,
        // so that a "true" over a file cut short would show.
        std::printf("full disk, QSaveFile %s: commit() %s, score.dat holds %lld bytes%s\n",
                    unbuffered ? "unbuffered" : "buffered", committed ? "true" : "false",
                    (long long)bytesOf(path).size(), bytesOf(path) == old ? ", the old ones" : "");
    }
    put(path, old);
    const QString ours = ourSave(path, QByteArray(5000, 'n'));
    std::printf("full disk, ours: %s, score.dat holds %lld bytes%s\n", qPrintable(ours),
                (long long)bytesOf(path).size(), bytesOf(path) == old ? ", the old ones" : "");
    // Has to come before the temporary folder is removed in main(), since a mount point can't be
    // deleted.
    QProcess::execute(QStringLiteral("umount"), { mount });
}

void madeMeanwhile(const QString &dir)
{
    const QString path = dir + QStringLiteral("/data.ini");
    // The order makes the case: data.ini doesn't exist when the save opens, put() creates it, and
    // only then does commit() move the new content to that name.
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    f.write("[sets]\r\npl1=Bob\r\n");
    put(path, "[sets]\r\nhard=1\r\n"); // another program's file, made while the save runs
    const bool committed = f.commit();
    std::printf("a data.ini made meanwhile, QSaveFile: commit() %s, the file holds \"%s\"\n",
                committed ? "true" : "false", qPrintable(shown(bytesOf(path))));
    // Fixed text, not a result of this run: it quotes what the named test expects.
    std::printf("  (ours: tst_fileio aNewFileNeverReplacesOneMadeMeanwhile, \"[sets]|hard=1|pl1=Bob|\")\n");
}

void strangersLink(const QString &dir)
{
    const QString target = dir + QStringLiteral("/elsewhere"), link = dir + QStringLiteral("/link.ini");
    for (const bool qt : { true, false }) {
        // A save may have put a plain file in the link's place, and QFile::link() doesn't replace
        // an existing name. Removing a link leaves its target alone.
        QFile::remove(link);
        put(target, "a file of the player's elsewhere");
        QFile::link(target, link);
        // lchown() changes the link's own owner, where chown() would follow it to the target. The
        // negation inside the cast quiets the compiler's warning about an unused result.
        static_cast<void>(!::lchown(QFile::encodeName(link).constData(), 12345, 12345));
        const QString said = qt ? (qtSave(link, "overwritten") ? QStringLiteral("commit() true")
                                                               : QStringLiteral("commit() false"))
                                : ourSave(link, "overwritten");
        std::printf("a stranger's link to a file of the player's, %s: %s, the target holds \"%s\"\n",
                    qt ? "QSaveFile" : "ours", qPrintable(said), qPrintable(shown(bytesOf(target))));
    }
}

void rootsSave(const QString &dir)
{
    const QString path = dir + QStringLiteral("/score.dat");
    for (const bool qt : { true, false }) {
        put(path, "old");
        // Repeated each round, since the save before may have left a file with another owner.
        static_cast<void>(!::chown(QFile::encodeName(path).constData(), 65534, 65534));
        ::chmod(QFile::encodeName(path).constData(), 0640);
        if (qt)
            qtSave(path, "new");
        else
            ourSave(path, "new");
        const QFileInfo i(path);
        std::printf("a player's score.dat (owner 65534) saved by root, %s: owner %u, group %u\n",
                    qt ? "QSaveFile" : "ours", i.ownerId(), i.groupId());
    }
}

void locks(const QString &dir)
{
    const QString ro = dir + QStringLiteral("/read-only"), shared = dir + QStringLiteral("/shared");
    QDir().mkdir(ro);
    QDir().mkdir(shared);
    put(ro + QStringLiteral("/data.ini"), "[sets]\r\n");
    put(shared + QStringLiteral("/data.ini"), "[sets]\r\n");
    // Both data.ini files belong to nobody and are writable by it, so what differs between the two
    // cases is the folder: one takes no new names, the other is sticky and holds a stranger's lock
    // file.
    for (const QString &f : { ro + QStringLiteral("/data.ini"), shared + QStringLiteral("/data.ini") }) {
        static_cast<void>(!::chown(QFile::encodeName(f).constData(), 65534, 65534));
        ::chmod(QFile::encodeName(f).constData(), 0644);
    }
    ::chmod(QFile::encodeName(ro).constData(), 0555);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    put(shared + QStringLiteral("/.pexilon.lock"), "12345\n");
    static_cast<void>(
        !::chown(QFile::encodeName(shared + QStringLiteral("/.pexilon.lock")).constData(), 12345, 12345));
    // All the chown and chmod calls above need root and must come before this. Declared ahead of
    // `files`, it is destroyed after it, and root's ids are back when the function returns.
    const AsNobody nobody;
    const pex::UseDataFiles files(pex::DataFiles{ dir, std::chrono::milliseconds(2000) });
    for (const QString &folder : { ro, shared }) {
        // Lives to the end of the round, so if QLockFile did get the lock, our write below runs
        // while it is still held.
        QLockFile lock(folder + QStringLiteral("/.pexilon.lock"));
        const bool got = lock.tryLock(2000);
        const char *why = lock.error() == QLockFile::PermissionError   ? "PermissionError"
                          : lock.error() == QLockFile::LockFailedError ? "LockFailedError"
                                                                       : "no error";
        QString ours = QStringLiteral("saved");
        try {
            pex::IniFile(folder + QStringLiteral("/data.ini"))
                .writeString(QStringLiteral("sets"), QStringLiteral("pl1"), QStringLiteral("Bob"));
        } catch (const pex::Error &e) {
            ours = e.text();
        }
        std::printf("%s, QLockFile::tryLock(2000): %s (%s); ours: %s\n",
                    folder == ro ? "a folder that takes no new file"
                                 : "a shared folder, a stranger's .pexilon.lock",
                    got ? "locked" : "not locked", why, qPrintable(ours));
    }
}

void dataFolder(const QString &dir)
{
    struct Case {
        const char *what;
        QByteArray home, dataHome; // null: unset
    };
    const Case cases[] = {
        { "HOME unset", QByteArray(), QByteArray() },
        { "HOME=/", "/", QByteArray() },
        { "HOME relative", "home", QByteArray() },
        { "XDG_DATA_HOME relative", QFile::encodeName(dir), "data" },
        { "XDG_DATA_HOME not UTF-8", QFile::encodeName(dir), QFile::encodeName(dir) + "/d\xff\xfe" },
    };
    const QByteArray home = qgetenv("HOME"), dataHome = qgetenv("XDG_DATA_HOME");
    for (const Case &c : cases) {
        // A null array means the variable is removed; an empty but non-null one would set it to an
        // empty value, which is a different case.
        c.home.isNull() ? qunsetenv("HOME") : qputenv("HOME", c.home);
        c.dataHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", c.dataHome);
        // Asked anew in each round, after the environment has changed. Both answers are printed as
        // escaped bytes, so a name that isn't UTF-8 shows exactly where the two differ.
        const QByteArray qt =
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        std::printf("%s: QStandardPaths gives \"%s\", ours \"%s\"\n", c.what, escaped(qt).constData(),
                    escaped(pex::pathBytes(pex::playerDataDir())).constData());
    }
    qputenv("HOME", home);
    dataHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", dataHome);
}

void codePage()
{
    int decodedAlike = 0, encodedApart = 0, noByte = 0, sub = 0;
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        // Adds 1 for each byte on which both decoders agree. A new decoder each time keeps state
        // from passing between bytes.
        decodedAlike += QStringDecoder("windows-1251").decode(one) == pex::fromCp1251(one);
    }
    for (char32_t u = 0; u < 0x110000; ++u) {
        // Surrogates, 0xD800 to 0xDFFF, are no characters of their own, so each is tried as a
        // single lone unit; code points above 0xFFFF become a pair.
        const QString s = u >= 0xD800 && u <= 0xDFFF ? QString(QChar(char16_t(u))) : QString::fromUcs4(&u, 1);
        const QByteArray qt = QStringEncoder("windows-1251").encode(s);
        if (qt == pex::toCp1251(s))
            continue;
        ++encodedApart;
        // An answer can't be both empty and 0x1A, so the two counts never overlap; differences of
        // another kind are counted in encodedApart alone.
        noByte += qt.isEmpty();
        sub += qt == "\x1a";
    }
    std::printf("Windows-1251: %d of 256 bytes decode alike; %d code points encode apart: %d to 0x1A "
                "instead of \"?\", %d to no byte at all\n",
                decodedAlike, encodedApart, sub, noByte);
}

} // namespace

int main()
{
    QTemporaryDir tmp;
    // QTemporaryDir makes its folder for the owner only. The 0755 set next lets nobody pass
    // through it to the folders of locks().
    const QString dir = tmp.path();
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    if (root) {
        fullDisk(dir);
        strangersLink(dir);
        rootsSave(dir);
        locks(dir);
    } else {
        std::printf(
            "(not root: the full disk, the stranger's link, root's save and the locks are left out)\n");
    }
    madeMeanwhile(dir);
    dataFolder(dir);
    codePage();
    // The results are only printed, not judged, so the exit status says nothing about them.
    return 0;
}
