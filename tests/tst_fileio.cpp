// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Every kind of thing that can stand where data.ini or score.dat belongs, met by each access of the
// program as an ordinary user: the error the player sees (the error box adds a full stop), what the
// access reads, and what stands there afterwards: after a failure, exactly what stood there before.
#include "platform/files/appdir.h"
#include "platform/files/fileio.h"
#include "platform/files/inifile.h"
#include "platform/files/pathbytes.h"
#include "records/scorefile.h"
#include "settings/storedsettings.h"
#include "support/fiforescue.h"
#include "support/filetools.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const QByteArray IniBefore = "[sets]\r\nhard=0\r\npl1=Ann\r\n";

QByteArray scoreBefore()
{
    pex::TScoreRecord r = pex::defaultScoreRecord();
    for (int s = 0; s < 10; ++s)
        for (int p = 0; p < 5; ++p) {
            r.Table.Slots[s].Places[p].Name = pex::copyName12(QStringLiteral("s%1p%2").arg(s).arg(p + 1));
            r.Table.Slots[s].Places[p].MissCount = 10 * s + p + 2;
        }
    r.Trailer = 7;
    return pex::scoreRecordBytes(r);
}

// A process id that no running process has: that of a child that has ended.
pid_t deadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Another copy half-way through a save: a child that makes the new file of a save of `name` in
// `folder` under its own pid, holds it as a save does (locked) and waits until it is dropped. Returns
// the file's name.
class RunningCopy
{
public:
    QString start(const QString &folder, const QString &name)
    {
        const QByteArray prefix = QFile::encodeName(folder + QStringLiteral("/.") + name + QLatin1Char('.'));
        int ready[2];
        if (::pipe(wait_) != 0 || ::pipe(ready) != 0)
            return QString();
        pid = ::fork();
        if (pid == 0) {
            ::close(wait_[1]);
            const QByteArray path = prefix + QByteArray::number(::getpid()) + ".0";
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            const char ok =
                fd >= 0 && ::write(fd, "half a save", 11) == 11 && ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            char c;
            while (::read(wait_[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(wait_[0]);
        ::close(ready[1]);
        char ok = 0;
        const bool told = ::read(ready[0], &ok, 1) == 1;
        ::close(ready[0]);
        return told && ok ? QStringLiteral(".%1.%2.0").arg(name).arg(pid) : QString();
    }
    ~RunningCopy()
    {
        if (pid > 0) {
            ::close(wait_[1]);
            ::waitpid(pid, nullptr, 0);
        }
    }

private:
    int wait_[2] = { -1, -1 };
    pid_t pid = 0;
};

// A reader of another process that holds read locks of every kind on a file (a POSIX record lock and a
// whole-file flock) until it is dropped. A read lock can be taken by anyone who may read the file.
class ReaderLocks
{
public:
    bool start(const QString &path)
    {
        int ready[2];
        if (::pipe(wait_) != 0 || ::pipe(ready) != 0)
            return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(wait_[1]);
            ::close(ready[0]);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            struct flock fl = {};
            fl.l_type = F_RDLCK;
            fl.l_whence = SEEK_SET;
            const bool locked = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 && ::flock(fd, LOCK_SH) == 0;
            const char c = locked ? 'y' : 'n';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            char x;
            while (::read(wait_[0], &x, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(wait_[0]);
        ::close(ready[1]);
        char c = 'n';
        const bool told = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        return told && c == 'y';
    }
    ~ReaderLocks()
    {
        if (pid > 0) {
            ::close(wait_[1]);
            ::waitpid(pid, nullptr, 0);
        }
    }

private:
    int wait_[2] = { -1, -1 };
    pid_t pid = 0;
};

// The result the save enters: 1 miss, "Bob", into the first slot (its first place).
bool enterBob(pex::TScoreRecord &record, bool fromFile)
{
    if (!fromFile)
        record = pex::defaultScoreRecord(); // what Scores holds after a start-up that created the file
    return pex::enterResult(record.Table.Slots[0], 1, pex::copyName12(QStringLiteral("Bob"))) > 0;
}

} // namespace

class TestFileIo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyFileCase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("error");
        // "same": what stood there before; "none": nothing; "new": the access's new content (through
        // a link: in the link's target, the link staying); for reads, what was read.
        QTest::addColumn<QString>("after");

        const QString unable = QStringLiteral("Unable to write to <path>");
        const QString denied = QStringLiteral("File access denied");
        const QString notFound = QStringLiteral("File not found");
        const QString loop = QStringLiteral("Too many levels of symbolic links");
        const QString none;
        struct Row {
            const char *kind;
            QString write, writeAfter, read, create, createAfter, load, loadAfter, save, saveAfter;
        };
        // For each kind: data.ini written and read; score.dat created (at start-up, when missing),
        // loaded, saved (a result entered) and viewed (as load, the table only).
        const Row rows[] = {
            { "no file", none, "new", "Player1", none, "new", notFound, "none", none, "new" },
            { "read-only file", unable, "same", "Ann", none, "same", none, "loaded", denied, "same" },
            { "read-only folder, writable file", none, "new", "Ann", none, "same", none, "loaded", none,
              "new" },
            { "read-only folder, no file", unable, "none", "Player1", denied, "none", notFound, "none",
              denied, "none" },
            { "folder in its place", unable, "same", "Player1", denied, "same", denied, "same", denied,
              "same" },
            { "FIFO", unable, "same", "Player1", none, "same", denied, "same", denied, "same" },
            { "link to /dev/null", unable, "same", "Player1", none, "same", denied, "same", denied, "same" },
            { "link to /dev/zero", unable, "same", "Player1", none, "same", denied, "same", denied, "same" },
            // Links: followed only where the link and its target are the player's, and never to
            // create a file.
            { "own link to own file", none, "new", "Ann", none, "same", none, "loaded", none, "new" },
            { "another's link to a file", unable, "same", "Player1", none, "same", denied, "same", denied,
              "same" },
            { "own link to another's file", unable, "same", "Player1", none, "same", denied, "same", denied,
              "same" },
            { "own dangling link", unable, "same", "Player1", denied, "same", notFound, "same", denied,
              "same" },
            { "another's dangling link", unable, "same", "Player1", denied, "same", denied, "same", denied,
              "same" },
            { "own link loop", unable, "same", "Player1", loop, "same", loop, "same", loop, "same" },
            // A settings file over the bound is neither read nor written; a records file of any
            // length gives its first 804 bytes and is cut to 804 at the next save.
            { "huge file", unable, "same", "Player1", none, "same", none, "loaded", none, "new" },
            // One size bound for reading and writing settings: a change that would take the file
            // past it is refused, the file left as it was.
            { "file at the size bound", unable, "same", "Player1", none, "same", none, "loaded", none,
              "new" },
            // The lock: another copy's save holds it (the wait is cut short here); a lock file of a
            // stranger's, held, holds nothing up.
            { "lock held by another copy", unable, "same", "Ann", none, "same", none, "loaded", denied,
              "same" },
            { "stranger's lock file, held", none, "new", "Ann", none, "same", none, "loaded", none, "new" },
            { "leftover temp file", none, "new", "Ann", none, "same", none, "loaded", none, "new" },
            // The names a save of this very process used to take for its new file, all made first by
            // a stranger in a folder shared by all (1777, as /tmp): no save fails for them.
            { "shared folder, squatted temporary names", none, "new", "Ann", none, "same", none, "loaded",
              none, "new" },
            // Hard links: a file with a second name is written only where it is the player's, as a
            // link is followed only to the player's own file. Reading it harms nobody.
            { "another's hard link", unable, "same", "Ann", none, "same", none, "loaded", denied, "same" },
            { "own hard link", none, "new", "Ann", none, "same", none, "loaded", none, "new" },
            // Where no lock file can be made, the file itself is the lock. A reader's lock of any kind
            // (which can never be another copy's) holds no save up of a file that no one but the
            // player may write: the player's own lock keeps the player's other copies out. Where others
            // may write it too, their copies could be writing it at the same moment, unseen: the save
            // waits as for any lock (briefly here), then says so, the file as it was.
            { "read-only folder, read-locked own file", none, "new", "Ann", none, "same", none, "loaded",
              none, "new" },
            { "read-only folder, read-locked file others may write", unable, "same", "Ann", none, "same",
              none, "loaded", denied, "same" },
        };
        for (const Row &r : rows) {
            const QString kind = QString::fromLatin1(r.kind);
            QTest::addRow("%s: data.ini write", r.kind) << kind << "write" << r.write << r.writeAfter;
            QTest::addRow("%s: data.ini read", r.kind) << kind << "read" << none << r.read;
            QTest::addRow("%s: score.dat create", r.kind) << kind << "create" << r.create << r.createAfter;
            QTest::addRow("%s: score.dat load", r.kind) << kind << "load" << r.load << r.loadAfter;
            QTest::addRow("%s: score.dat save", r.kind) << kind << "save" << r.save << r.saveAfter;
            QTest::addRow("%s: score.dat view", r.kind) << kind << "view" << r.load << r.loadAfter;
        }
    }

    void everyFileCase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, access);
        QFETCH(QString, error);
        QFETCH(QString, after);

        QTemporaryDir tmp;
        const QString folder = reachableFolder(tmp, QStringLiteral("game"), 0777);
        const PlayersRuntimeFolder runtime(tmp.filePath(QStringLiteral("runtime")));
        const bool ini = access == QLatin1String("write") || access == QLatin1String("read");
        const QString name = ini ? QStringLiteral("data.ini") : QStringLiteral("score.dat");
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray before = ini ? IniBefore : scoreBefore();
        const QByteArray native = QFile::encodeName(path);
        auto regular = [&](const QString &at, const QByteArray &bytes, mode_t mode) {
            writeBytes(at, bytes);
            QVERIFY(::chmod(QFile::encodeName(at).constData(), mode) == 0);
        };

        // A file or link of another user's, which only root can make.
        if (!runAsRoot() &&
            (kind.contains(QLatin1String("another's")) || kind.startsWith(QLatin1String("stranger's")) ||
             kind.contains(QLatin1String("squatted"))))
            QSKIP("needs root to give a file to another user");
        QStringList leftovers, decoys;
        RunningCopy runningCopy;
        // A process of another program, whose pid a leftover's name may carry.
        QProcess anotherProgram;
        struct End {
            QProcess &p;
            ~End()
            {
                p.kill();
                p.waitForFinished();
            }
        } endAnother{ anotherProgram };
        if (kind == "leftover temp file") {
            anotherProgram.start(QStringLiteral("sleep"), { QStringLiteral("60") });
            QVERIFY(anotherProgram.waitForStarted());
        }
        ReaderLocks readerLocks;
        // A lock that another copy never releases is waited for briefly here; every other wait would
        // fail the row by its length (the usual 5 s, then "File access denied").
        std::chrono::milliseconds lockWait{ 5000 };
        int heldLock = -1;
        struct Release {
            int &fd;
            ~Release()
            {
                if (fd >= 0)
                    ::close(fd);
            }
        } release{ heldLock };
        if (kind == "read-only file") {
            regular(path, before, 0444);
        } else if (kind == "read-only folder, writable file" || kind == "huge file") {
            regular(path, before, 0666);
            if (kind == "huge file")
                QVERIFY(::truncate(native.constData(), 20 * 1024 * 1024) == 0);
        } else if (kind == "folder in its place") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "FIFO") {
            QVERIFY(::mkfifo(native.constData(), 0666) == 0);
        } else if (kind == "link to /dev/null" || kind == "link to /dev/zero") {
            QVERIFY(QFile::link(kind.mid(8), path));
        } else if (kind.contains(QLatin1String("link to")) || kind.contains(QLatin1String("dangling")) ||
                   kind.contains(QLatin1String("loop"))) {
            // Made by root, then given to the player where the row says so.
            const bool ownLink = kind.startsWith(QLatin1String("own "));
            const QString target = kind.contains(QLatin1String("loop")) ? name
                                   : kind.contains(QLatin1String("dangling"))
                                       ? QStringLiteral("gone-") + name
                                       : QStringLiteral("real-") + name;
            if (kind.contains(QLatin1String("file"))) {
                regular(folder + QStringLiteral("/real-") + name, before, 0666);
                if (kind == "own link to own file")
                    giveTo(folder + QStringLiteral("/real-") + name, PlayerUid);
            }
            QVERIFY(::symlink(QFile::encodeName(target).constData(), native.constData()) == 0);
            if (ownLink)
                giveTo(path, PlayerUid);
        } else if (kind == "file at the size bound") {
            // Full up to two bytes below the bound; a new key does not fit.
            QByteArray full = ini ? QByteArray("[sets]\r\nhard=0\r\n") : scoreBefore();
            full += ';';
            full += QByteArray(pex::MaxFileBytes - 2 - full.size() - 2, 'x') + "\r\n";
            regular(path, full, 0666);
        } else if (kind == "lock held by another copy" || kind == "stranger's lock file, held") {
            regular(path, before, 0666);
            const QString lockPath = folder + QLatin1Char('/') + QLatin1String(pex::LockFileName);
            heldLock = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            QVERIFY(heldLock >= 0);
            QVERIFY(::fchmod(heldLock, 0666) == 0);
            if (kind.startsWith(QLatin1String("stranger")))
                QVERIFY(::fchown(heldLock, StrangerUid, StrangerUid) == 0);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            QVERIFY(::fcntl(heldLock, F_OFD_SETLK, &fl) == 0);
            if (kind.startsWith(QLatin1String("lock held")))
                lockWait = std::chrono::milliseconds(100);
        } else if (kind == "leftover temp file") {
            regular(path, before, 0666);
            const QString dead = QString::number(deadPid());
            // A process id soon goes to another process: one that runs another program is no save.
            const QString other = QString::number(anotherProgram.processId());
            leftovers << QStringLiteral(".%1.%2.0").arg(name, dead)
                      << QStringLiteral(".%1.%2.17").arg(name, dead)
                      << QStringLiteral(".%1.%2.3").arg(name, other);
            // Not ours to remove: another name, a running copy's file, not a regular file.
            decoys << QStringLiteral(".%1.%2.x").arg(name, dead) << QStringLiteral(".%1..0").arg(name)
                   << QStringLiteral("%1.%2.0").arg(name, dead)
                   << QStringLiteral(".%1.%2.0.bak").arg(name, dead)
                   << QStringLiteral(".%1x.%2.0").arg(name, dead);
            for (const QString &f : leftovers + decoys)
                writeBytes(folder + QLatin1Char('/') + f, "half a save");
            const QString running = runningCopy.start(folder, name);
            QVERIFY(!running.isEmpty());
            decoys << running;
            QVERIFY(QDir(folder).mkdir(QStringLiteral(".%1.%2.1").arg(name, dead)));
            QVERIFY(QFile::link(path, folder + QStringLiteral("/.%1.%2.2").arg(name, dead)));
            decoys << QStringLiteral(".%1.%2.1").arg(name, dead)
                   << QStringLiteral(".%1.%2.2").arg(name, dead);
        } else if (kind == "shared folder, squatted temporary names") {
            regular(path, before, 0666);
            for (int n = 0; n < 100; ++n) {
                const QString squat = QStringLiteral(".%1.%2.%3").arg(name).arg(::getpid()).arg(n);
                writeBytes(folder + QLatin1Char('/') + squat, "a stranger's");
                giveTo(folder + QLatin1Char('/') + squat, StrangerUid);
                decoys << squat;
            }
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 01777) == 0);
        } else if (kind == "another's hard link" || kind == "own hard link") {
            regular(path, before, 0666);
            if (kind.startsWith(QLatin1String("own")))
                giveTo(path, PlayerUid);
            QVERIFY(::link(native.constData(),
                           QFile::encodeName(folder + QStringLiteral("/elsewhere")).constData()) == 0);
        } else if (kind.startsWith(QLatin1String("read-only folder, read-locked"))) {
            const bool own = kind.contains(QLatin1String("own"));
            regular(path, before, own ? 0644 : 0666);
            if (own)
                giveTo(path, PlayerUid);
            else
                lockWait = std::chrono::milliseconds(100);
            QVERIFY(readerLocks.start(path));
            // And one of this process's own, on a descriptor opened for reading.
            heldLock = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            struct flock fl = {};
            fl.l_type = F_RDLCK;
            fl.l_whence = SEEK_SET;
            QVERIFY(heldLock >= 0 && ::fcntl(heldLock, F_OFD_SETLK, &fl) == 0);
        }
        if (kind.startsWith(QLatin1String("read-only folder")))
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        const QString was = whatIsAt(path);
        // What the file held that an access could read: a regular file within the size bound.
        const bool readable = kind == "read-only file" || kind == "read-only folder, writable file" ||
                              kind == "own link to own file" || kind == "leftover temp file" ||
                              kind == "lock held by another copy" || kind == "stranger's lock file, held" ||
                              kind == "shared folder, squatted temporary names" ||
                              kind.endsWith(QLatin1String("hard link")) ||
                              kind.startsWith(QLatin1String("read-only folder, read-locked"));

        const pex::UseDataFiles files(pex::DataFiles{ folder, lockWait });
        QString got;
        QString shown;
        pex::TScoreRecord loaded;
        pex::TScoreTable viewed;
        FifoRescue rescue(path);
        {
            AsOrdinaryUser user;
            if (kind.startsWith(QLatin1String("read-only folder")) && folderTakesNewFiles(folder))
                QSKIP("a read-only folder still takes new files for this user");
            const pex::IniFile f(path);
            if (access == "write")
                got = errorOf([&] {
                    f.writeString(QStringLiteral("sets"), QStringLiteral("pl1"), QStringLiteral("Bob"));
                });
            else if (access == "read")
                shown = pex::settings::readStoredSettings(f.readBytes()).pl1;
            else if (access == "create")
                got = errorOf([&] { pex::createScoreFile(pex::defaultScoreRecord()); });
            else if (access == "load")
                got = errorOf([&] { pex::loadScoreFile(loaded); });
            else if (access == "save")
                got = errorOf([&] { pex::updateScoreFile(enterBob); });
            else
                got = errorOf([&] { pex::viewScoreFile(viewed); });
        }
        QVERIFY2(!rescue.finish(), "the access waited on the FIFO");
        // Every error of the records file names it.
        if (!error.isEmpty() && !ini)
            error += QStringLiteral(": <path>");
        QCOMPARE(got, QString(error).replace(QLatin1String("<path>"), path));

        if (access == "read") {
            QCOMPARE(shown, after);
            QCOMPARE(whatIsAt(path), was);
            return;
        }
        if (after == "loaded") {
            if (access == "load")
                QCOMPARE(pex::scoreRecordBytes(loaded), before.left(804));
            else
                QCOMPARE(pex::scoreRecordBytes(pex::TScoreRecord{ viewed, 0 }).left(800), before.left(800));
            QCOMPARE(whatIsAt(path), was);
        } else if (after == "same") {
            QCOMPARE(whatIsAt(path), was);
        } else if (after == "none") {
            QCOMPARE(whatIsAt(path), QStringLiteral("none"));
        } else {
            QByteArray expected;
            if (access == "write") {
                expected = pex::ini::withValue(readable ? before : QByteArray(), "sets", "pl1", "Bob");
            } else if (access == "create") {
                expected = pex::scoreRecordBytes(pex::defaultScoreRecord());
            } else {
                const bool scoreReadable =
                    readable || kind == "file at the size bound" || kind == "huge file";
                pex::TScoreRecord r = pex::scoreRecordFromBytes(scoreReadable ? before : QByteArray());
                enterBob(r, scoreReadable);
                expected = pex::scoreRecordBytes(r);
            }
            QCOMPARE(fileBytes(path), expected);
            // A link stays a link; its target got the content.
            QCOMPARE(whatIsAt(path).startsWith(QLatin1String("link to ")),
                     was.startsWith(QLatin1String("link to ")));
        }

        // Leftovers of a save cut short go at the next save, and nothing else does.
        const bool saved = (access == "write" || access == "save") && got.isEmpty();
        for (const QString &f : leftovers)
            QCOMPARE(QFileInfo::exists(folder + QLatin1Char('/') + f), !saved);
        for (const QString &f : decoys)
            QVERIFY2(QFileInfo(folder + QLatin1Char('/') + f).exists() ||
                         QFileInfo(folder + QLatin1Char('/') + f).isSymLink(),
                     qPrintable(f));
        // A save leaves no file of its own behind.
        const QStringList hidden = QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::System |
                                                          QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &f : hidden)
            QVERIFY2(decoys.contains(f) || !f.startsWith(QLatin1Char('.') + name + QLatin1Char('.') +
                                                         QString::number(::getpid())),
                     qPrintable(f));
    }

    // A path is carried as its bytes: whatever they are, the same bytes come back for the system's
    // calls, and a message shows each byte that is no UTF-8 as \xHH (and a control character too).
    void pathsAreBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("/home/ann/.local/share/pexilon/")
                               << "/home/ann/.local/share/pexilon/";
        QTest::newRow("Cyrillic") << QByteArray("/home/\xd0\x90\xd0\xbd\xd1\x8f/")
                                  << QString::fromUtf8("/home/Аня/");
        QTest::newRow("four bytes") << QByteArray("/d/\xf0\x9f\x98\x80") << QString::fromUtf8("/d/😀");
        // The second half of its pair is a character that an escaped byte could be mistaken for.
        QTest::newRow("four bytes, second half U+DC80")
            << QByteArray("/d/\xf0\x90\x82\x80") << QString::fromUtf8("/d/\xf0\x90\x82\x80");
        QTest::newRow("no UTF-8") << QByteArray("/tmp/d\xff\xfe") << "/tmp/d\\xff\\xfe";
        QTest::newRow("Latin-1") << QByteArray("/tmp/caf\xe9/x") << "/tmp/caf\\xe9/x";
        QTest::newRow("cut short") << QByteArray("/tmp/\xe2\x82") << "/tmp/\\xe2\\x82";
        QTest::newRow("overlong slash") << QByteArray("/tmp/\xc0\xaf") << "/tmp/\\xc0\\xaf";
        QTest::newRow("a surrogate as UTF-8") << QByteArray("/tmp/\xed\xb3\xbf") << "/tmp/\\xed\\xb3\\xbf";
        QTest::newRow("line break") << QByteArray("/tmp/a\nb") << "/tmp/a\\x0ab";
    }
    void pathsAreBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString path = pex::pathFromBytes(bytes);
        QCOMPARE(pex::pathBytes(path), bytes);
        QCOMPARE(pex::shownPath(path), shown);
        // And a file by that name is the one the system has by those bytes.
        QTemporaryDir tmp;
        const QByteArray name = QFile::encodeName(tmp.path()) + '/' + QByteArray(bytes).replace('/', '_');
        const QString file = pex::pathFromBytes(name);
        pex::replaceFile(file, "x");
        struct stat st;
        QVERIFY(::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode));
        int error = 0;
        QCOMPARE(pex::readWholeFile(file, error), QByteArray("x"));
    }

    // A reader never takes a file half-way through an update in place: while another copy of the
    // player's saves both files over and over in a folder that takes no new file (so in place, the
    // name across a page boundary), each read of the start-up (the settings file) and of the records
    // window (the table) gives one content or the other, whole. A loaded machine, which stops the
    // writer between two pages of a write, does not change that.
    void readersNeverTakeAMixedState()
    {
        QTemporaryDir tmp;
        const PlayersRuntimeFolder runtime(tmp.filePath(QStringLiteral("runtime")));
        const QString folder = reachableFolder(tmp, QStringLiteral("game"), 0777);
        const QString ini = folder + QStringLiteral("/data.ini"),
                      score = folder + QStringLiteral("/score.dat");
        const QString names[2] = { QString(2047, QLatin1Char('a')), QString(2047, QLatin1Char('b')) };
        pex::TScoreRecord records[2] = { pex::defaultScoreRecord(), pex::defaultScoreRecord() };
        for (pex::TScoreSlot &slot : records[1].Table.Slots)
            for (pex::TScoreEntry &e : slot.Places)
                e = { pex::copyName12(QStringLiteral("Bbbbbbbbbbbb")), 7 };
        writeBytes(ini, "[sets]\r\n;" + QByteArray(3000, 'c') + "\r\npl1=" + names[0].toLatin1() + "\r\n");
        writeBytes(score, pex::scoreRecordBytes(records[0]));
        for (const QString &f : { ini, score }) {
            setMode(f, 0644);
            giveTo(f, PlayerUid);
        }
        setMode(folder, 0555);
        const pex::UseDataFiles files(folder);
        const pid_t writer = ::fork();
        if (writer == 0) {
            AsOrdinaryUser player;
            for (int n = 1;; ++n) {
                try {
                    pex::IniFile(ini).writeString(QStringLiteral("sets"), QStringLiteral("pl1"),
                                                  names[n % 2]);
                    pex::saveScoreFile(score, records[n % 2]);
                } catch (const pex::Error &) {
                    ::_exit(1);
                }
                ::usleep(50); // far more often than a player saves
            }
        }
        QVERIFY(writer > 0);
        int seen[2] = { 0, 0 }, mixed = 0;
        const auto count = [&](bool first, bool second) { ++(first ? seen[0] : second ? seen[1] : mixed); };
        {
            AsOrdinaryUser player;
            for (int i = 0; i < 5000; ++i) {
                const QString name = pex::settings::readStoredSettings(pex::IniFile(ini).readBytes()).pl1;
                count(name == names[0], name == names[1]);
                pex::TScoreTable table;
                pex::viewScoreFile(table);
                const QByteArray bytes = pex::scoreRecordBytes(pex::TScoreRecord{ table, 0 }).left(800);
                count(bytes == pex::scoreRecordBytes(records[0]).left(800),
                      bytes == pex::scoreRecordBytes(records[1]).left(800));
            }
        }
        int status = 0;
        QCOMPARE(::waitpid(writer, &status, WNOHANG), 0); // it was writing all along
        ::kill(writer, SIGKILL);
        ::waitpid(writer, &status, 0);
        qInfo("10000 reads during saves in place: %d of the one content, %d of the other, %d mixed", seen[0],
              seen[1], mixed);
        QCOMPARE(mixed, 0);
        QVERIFY(seen[0] > 0 && seen[1] > 0);
    }

    // What the disk itself refuses, as strace injects it into the system's calls of an access: each
    // error has its text in the box (a quota and a full disk both "Disk full", an error without a text
    // of its own its number and the system's words), and the file stays as it was.
    void injectedErrorsHaveTheirTexts_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        const QString disk = QStringLiteral("I/O error 5 (Input/output error): <path>");
        QTest::newRow("records save, a full disk") << "save"
                                                   << "pwrite64"
                                                   << "ENOSPC"
                                                   << "Disk full: <path>";
        QTest::newRow("records save, the quota reached") << "save"
                                                         << "pwrite64"
                                                         << "EDQUOT"
                                                         << "Disk full: <path>";
        QTest::newRow("records save, a failing disk") << "save"
                                                      << "pwrite64"
                                                      << "EIO" << disk;
        QTest::newRow("records save, a failing flush") << "save"
                                                       << "fsync"
                                                       << "EIO" << disk;
        QTest::newRow("records save, a failing rename") << "save"
                                                        << "rename"
                                                        << "EIO" << disk;
        QTest::newRow("records load, a failing disk") << "load"
                                                      << "pread64"
                                                      << "EIO" << disk;
        QTest::newRow("settings write, the quota reached") << "write"
                                                           << "pwrite64"
                                                           << "EDQUOT"
                                                           << "Unable to write to <path>";
    }
    void injectedErrorsHaveTheirTexts()
    {
        QFETCH(QString, access);
        QFETCH(QString, call);
        QFETCH(QString, error);
        QFETCH(QString, text);
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("needs strace to inject the errors");
        QTemporaryDir tmp;
        const bool ini = access == QLatin1String("write");
        const QString path = tmp.filePath(ini ? QStringLiteral("data.ini") : QStringLiteral("score.dat"));
        const QByteArray before = ini ? IniBefore : scoreBefore();
        writeBytes(path, before);
        QStringList args{ QStringLiteral("-f"), QStringLiteral("-qq"),
                          QStringLiteral("-o"), QStringLiteral("/dev/null"),
                          QStringLiteral("-e"), QStringLiteral("inject=%1:error=%2").arg(call, error) };
        // The system's own reads of the program's libraries are left alone.
        if (call == QLatin1String("pread64"))
            args << QStringLiteral("-P") << path;
        QProcess child;
        child.start(strace, args << QCoreApplication::applicationFilePath() << QStringLiteral("--access")
                                 << access << path);
        QVERIFY(child.waitForFinished(60000));
        if (child.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("strace cannot trace here: ") +
                             QString::fromLocal8Bit(child.readAllStandardError()).trimmed()));
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()),
                 QString(text).replace(QLatin1String("<path>"), path));
        QCOMPARE(fileBytes(path), before);
        // And no new file of the save is left behind.
        QCOMPARE(QDir(tmp.path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QLatin1Char('.') + QFileInfo(path).fileName()),
                 QStringList());
    }

    // A save that makes a file never puts it over one that appears meanwhile (another program's, or a
    // copy's that took no lock): the rename of the new file is held up, as strace delays it, while
    // another data.ini is made; the save then finds that file and writes its key into it.
    void aNewFileNeverReplacesOneMadeMeanwhile()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("needs strace to hold the rename up");
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("data.ini"));
        QProcess child;
        child.start(strace, { QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                              QStringLiteral("/dev/null"), QStringLiteral("-e"),
                              QStringLiteral("inject=renameat2:delay_enter=1000000"),
                              QCoreApplication::applicationFilePath(), QStringLiteral("--access"),
                              QStringLiteral("write"), path });
        // The save's new file stands ready: the rename is next.
        QDeadlineTimer deadline(30000);
        while (QDir(tmp.path())
                   .entryList(QDir::Files | QDir::Hidden)
                   .filter(QStringLiteral(".data.ini."))
                   .isEmpty() &&
               !deadline.hasExpired() && child.state() != QProcess::NotRunning)
            QTest::qSleep(1);
        writeBytes(path, "[sets]\r\nhard=1\r\n");
        QVERIFY(child.waitForFinished(60000));
        if (child.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("strace cannot trace here: ") +
                             QString::fromLocal8Bit(child.readAllStandardError()).trimmed()));
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), QString());
        QCOMPARE(fileBytes(path), QByteArray("[sets]\r\nhard=1\r\npl1=Bob\r\n"));
    }

    // A device is never replaced, not even by root, who may make files in any folder.
    void aDeviceIsNeverReplacedByRoot()
    {
        QTemporaryDir tmp;
        const QString device = privateDevice(tmp.path(), QStringLiteral("null"), 1, 3);
        if (device.isEmpty())
            QSKIP("no device can be made here");
        for (const QString &name : { QStringLiteral("score.dat"), QStringLiteral("data.ini") }) {
            const QString link = tmp.filePath(name);
            QVERIFY(QFile::link(device, link));
        }
        QCOMPARE(errorOf([&] {
                     pex::replaceFile(tmp.filePath(QStringLiteral("score.dat")), QByteArray(804, 'x'));
                 }),
                 QStringLiteral("File access denied"));
        QCOMPARE(whatIsAt(device), QStringLiteral("device"));
        const QString ini = tmp.filePath(QStringLiteral("data.ini"));
        QCOMPARE(errorOf([&] {
                     pex::IniFile(ini).writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1);
                 }),
                 QStringLiteral("Unable to write to ") + ini);
        QCOMPARE(whatIsAt(device), QStringLiteral("device"));
    }

    // Where the folder lets anyone make files but keeps each file its owner's to rename (the sticky
    // bit, as in /tmp), another user's file that we may write is updated in place.
    void stickyFolderIsWrittenInPlace()
    {
        if (!runAsRoot())
            QSKIP("needs root to give the file to another user");
        QTemporaryDir tmp;
        const QString folder = reachableFolder(tmp, QStringLiteral("shared"), 01777);
        const QString path = folder + QStringLiteral("/data.ini");
        writeBytes(path, IniBefore);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        {
            AsOrdinaryUser user;
            pex::IniFile(path).writeString(QStringLiteral("sets"), QStringLiteral("pl1"),
                                           QStringLiteral("Bob"));
        }
        QCOMPARE(fileBytes(path), pex::ini::withValue(IniBefore, "sets", "pl1", "Bob"));
        QCOMPARE(QFileInfo(path).ownerId(), 0u); // still root's file: written in place, not replaced
        QCOMPARE(QDir(folder).entryList(QDir::Hidden | QDir::Files),
                 QStringList({ QLatin1String(pex::LockFileName), QStringLiteral("data.ini") }));
    }

    // Links are followed the way the system follows them (relative links from the link's folder,
    // chains of them) to the file they stand for, which is read and written while the links stay; a
    // link that leads nowhere, a loop, and a link or target of another user's are errors.
    void followsLinks()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("sub")));
        const QString a = tmp.filePath(QStringLiteral("a")), b = tmp.filePath(QStringLiteral("sub/b"));
        const QString c = tmp.filePath(QStringLiteral("c"));
        QVERIFY(::symlink("sub/b", QFile::encodeName(a).constData()) == 0);
        QVERIFY(::symlink("../c", QFile::encodeName(b).constData()) == 0);
        int error = -1;
        QCOMPARE(pex::readWholeFile(a, error), QByteArray());
        QCOMPARE(error, ENOENT);
        QCOMPARE(errorOf([&] { pex::replaceFile(a, "new"); }), QStringLiteral("File access denied"));
        QCOMPARE(whatIsAt(c), QStringLiteral("none")); // never created through a link
        writeBytes(c, "c");
        QCOMPARE(pex::readWholeFile(a, error), QByteArray("c"));
        QCOMPARE(error, 0);
        pex::replaceFile(a, "new");
        QCOMPARE(fileBytes(c), QByteArray("new"));
        QVERIFY(QFileInfo(a).isSymLink() && QFileInfo(b).isSymLink());
        // A missing file that is no link is no error: it is made.
        const QString plain = tmp.filePath(QStringLiteral("plain"));
        QCOMPARE(pex::readWholeFile(plain, error), QByteArray());
        QCOMPARE(error, ENOENT);
        pex::replaceFile(plain, "p");
        QCOMPARE(fileBytes(plain), QByteArray("p"));
        const QString loop = tmp.filePath(QStringLiteral("loop"));
        QVERIFY(QFile::link(loop, loop));
        pex::readWholeFile(loop, error);
        QCOMPARE(error, ELOOP);
        QCOMPARE(errorOf([&] { pex::replaceFile(loop, "x"); }),
                 QStringLiteral("Too many levels of symbolic links"));
        if (!runAsRoot())
            QSKIP("needs root to give a link or a file to another user");
        giveTo(b, StrangerUid);
        pex::readWholeFile(a, error);
        QCOMPARE(error, EACCES);
        giveTo(b, 0);
        giveTo(c, StrangerUid);
        pex::readWholeFile(a, error);
        QCOMPARE(error, EACCES);
        QCOMPARE(errorOf([&] { pex::replaceFile(a, "x"); }), QStringLiteral("File access denied"));
        QCOMPARE(fileBytes(c), QByteArray("new"));
    }

    // The lock file gets the data file's owner and rights, but only those who may write the data
    // may open it: no one else can take its lock, not even a read lock. One of the player's that is
    // wider (made when the data file was, before the player narrowed it) is narrowed at the save.
    void onlyWritersCanOpenTheLockFile_data()
    {
        QTest::addColumn<int>("dataMode");
        QTest::addColumn<int>("lockBefore"); // 0: none yet
        QTest::addColumn<int>("lockMode");
        QTest::addColumn<bool>("groupMayOpen");
        QTest::newRow("the player's alone to write") << 0644 << 0 << 0600 << false;
        QTest::newRow("the group may write") << 0664 << 0 << 0660 << true;
        QTest::newRow("read-only for the group") << 0640 << 0 << 0600 << false;
        QTest::newRow("narrowed since the lock file was made") << 0644 << 0666 << 0600 << false;
        QTest::newRow("narrowed for the others") << 0664 << 0666 << 0660 << true;
        QTest::newRow("a narrower lock file stays") << 0664 << 0600 << 0600 << false;
    }
    void onlyWritersCanOpenTheLockFile()
    {
        QFETCH(int, dataMode);
        QFETCH(int, lockBefore);
        QFETCH(int, lockMode);
        QFETCH(bool, groupMayOpen);
        if (!runAsRoot())
            QSKIP("needs root to open the lock file as other users");
        QTemporaryDir tmp;
        const QString folder = reachableFolder(tmp, QStringLiteral("game"), 0755);
        giveTo(folder, PlayerUid);
        const QString path = folder + QStringLiteral("/data.ini");
        writeBytes(path, IniBefore);
        setMode(path, mode_t(dataMode));
        giveTo(path, PlayerUid);
        if (lockBefore) {
            const QString lock = folder + QLatin1Char('/') + QLatin1String(pex::LockFileName);
            writeBytes(lock, QByteArray());
            setMode(lock, mode_t(lockBefore));
            giveTo(lock, PlayerUid);
        }
        {
            AsOrdinaryUser player;
            pex::IniFile(path).writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1);
        }
        const QString lock = folder + QLatin1Char('/') + QLatin1String(pex::LockFileName);
        QCOMPARE(modeOf(lock), mode_t(lockMode));
        QCOMPARE(QFileInfo(lock).ownerId(), uint(PlayerUid));
        QCOMPARE(modeOf(path), mode_t(dataMode));
        QCOMPARE(QFileInfo(path).ownerId(), uint(PlayerUid));
        // Another user of the player's group, and a stranger.
        for (const bool sameGroup : { true, false }) {
            ::setfsgid(sameGroup ? gid_t(PlayerUid) : gid_t(StrangerUid));
            ::setfsuid(StrangerUid);
            const int rd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
            ::setfsuid(0);
            ::setfsgid(0);
            if (rd >= 0)
                ::close(rd);
            QCOMPARE(rd >= 0, sameGroup && groupMayOpen);
        }
    }

    // While a save waits for another copy's lock, the program's events keep coming (the window
    // paints, its timers run), and after the bounded wait, never shorter than it is set to, the save
    // fails with the file as it was. The wait is measured on the clock the lock counts by, to the
    // nanosecond; the only allowance is that of a loaded machine, which may end it late, never early.
    void theWaitForTheLockRunsTheEvents()
    {
        using namespace std::chrono;
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("score.dat"));
        writeBytes(path, scoreBefore());
        const int other =
            ::open(QFile::encodeName(tmp.filePath(QLatin1String(pex::LockFileName))).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(other >= 0);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        QVERIFY(::fcntl(other, F_OFD_SETLK, &fl) == 0);
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        QString error;
        nanoseconds took{};
        {
            const pex::UseDataFiles files(pex::DataFiles{ tmp.path(), milliseconds(400) });
            const auto start = steady_clock::now();
            error = errorOf([&] { pex::saveScoreFile(path, pex::defaultScoreRecord()); });
            took = steady_clock::now() - start;
        }
        const double ms = duration<double, std::milli>(took).count();
        QCOMPARE(error, QStringLiteral("File access denied: ") + path);
        QCOMPARE(fileBytes(path), scoreBefore());
        QVERIFY2(took >= milliseconds(400), qPrintable(QString::number(ms, 'f', 6)));
        // Far below the usual 5 s: the wait is the one given.
        QVERIFY2(took < milliseconds(4000), qPrintable(QString::number(ms, 'f', 6)));
        // Forty at best; a blocking wait would let none through. A loaded machine lets fewer come.
        qInfo("%d timer events of 10 ms in the %.3f ms the save waited", ticks, ms);
        QVERIFY2(ticks >= 1, qPrintable(QStringLiteral("%1 timer events in %2 ms").arg(ticks).arg(ms)));

        // Freed while the save waits: the save goes ahead, long before its wait would have ended.
        QTimer::singleShot(100, [&] { ::close(other); });
        {
            const pex::UseDataFiles files(pex::DataFiles{ tmp.path(), milliseconds(60000) });
            const auto start = steady_clock::now();
            QCOMPARE(errorOf([&] { pex::saveScoreFile(path, pex::defaultScoreRecord()); }), QString());
            took = steady_clock::now() - start;
        }
        QVERIFY2(took < milliseconds(30000), qPrintable(QString::number(took.count())));
        QCOMPARE(fileBytes(path), pex::scoreRecordBytes(pex::defaultScoreRecord()));
    }

    // Root writing in a player's folder leaves the player's files the player's, with their group
    // and rights; a new file root makes there is the folder owner's; and a file nobody may write is
    // read-only for root too.
    void rootKeepsThePlayersFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("data.ini 0640") << "data.ini" << 0640 << QString();
        QTest::newRow("score.dat 0600") << "score.dat" << 0600 << QString();
        QTest::newRow("data.ini new") << "data.ini" << 0 << QString();
        QTest::newRow("data.ini 0444") << "data.ini" << 0444 << "Unable to write to <path>";
        QTest::newRow("score.dat 0444") << "score.dat" << 0444 << "File access denied: <path>";
    }
    void rootKeepsThePlayersFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, error);
        if (::geteuid() != 0)
            QSKIP("needs root");
        QTemporaryDir tmp;
        const QString folder = reachableFolder(tmp, QStringLiteral("home"), 0700);
        giveTo(folder, PlayerUid);
        const QString path = folder + QLatin1Char('/') + name;
        const bool ini = name == QLatin1String("data.ini");
        const QByteArray before = ini ? IniBefore : scoreBefore();
        if (mode) {
            writeBytes(path, before);
            setMode(path, mode_t(mode));
            giveTo(path, PlayerUid);
        }
        const QString was = whatIsAt(path);
        const QString got = errorOf([&] {
            if (ini)
                pex::IniFile(path).writeString(QStringLiteral("sets"), QStringLiteral("pl1"),
                                               QStringLiteral("Bob"));
            else
                pex::updateScoreFile(path, enterBob);
        });
        QCOMPARE(got, QString(error).replace(QLatin1String("<path>"), path));
        if (!error.isEmpty()) {
            QCOMPARE(whatIsAt(path), was);
            return;
        }
        QCOMPARE(QFileInfo(path).ownerId(), uint(PlayerUid));
        QCOMPARE(QFileInfo(path).groupId(), uint(PlayerUid));
        if (mode)
            QCOMPARE(modeOf(path), mode_t(mode));
        // And the player goes on saving.
        AsOrdinaryUser player;
        QCOMPARE(errorOf([&] {
                     if (ini)
                         pex::IniFile(path).writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1);
                     else
                         pex::saveScoreFile(path, pex::defaultScoreRecord());
                 }),
                 QString());
    }

    // On a full disk a save whose file does not grow is written in place rather than lost; one
    // that would grow fails with the file as it was.
    void fullDiskWritesInPlaceWhenTheFileDoesNotGrow()
    {
        QTemporaryDir tmp;
        const QString mount = tmp.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkdir(mount));
        if (QProcess::execute(QStringLiteral("mount"),
                              { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mount }) != 0)
            QSKIP("no small file system can be mounted here");
        struct Unmount {
            QString at;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), { at }); }
        } unmount{ mount };
        const QString score = mount + QStringLiteral("/score.dat");
        const QString ini = mount + QStringLiteral("/data.ini");
        writeBytes(score, scoreBefore());
        writeBytes(ini, IniBefore);
        // The lock file first, then everything else is filled up.
        pex::saveScoreFile(score, pex::scoreRecordFromBytes(scoreBefore()));
        {
            QFile filler(mount + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        pex::TScoreRecord r = pex::scoreRecordFromBytes(scoreBefore());
        QVERIFY(pex::enterResult(r.Table.Slots[3], 0, pex::copyName12(QStringLiteral("Full"))) == 1);
        QCOMPARE(errorOf([&] { pex::saveScoreFile(score, r); }), QString());
        QCOMPARE(fileBytes(score), pex::scoreRecordBytes(r));
        // The same length: "Ann" becomes "Bob" in place.
        QCOMPARE(errorOf([&] {
                     pex::IniFile(ini).writeString(QStringLiteral("sets"), QStringLiteral("pl1"),
                                                   QStringLiteral("Bob"));
                 }),
                 QString());
        QCOMPARE(fileBytes(ini), pex::ini::withValue(IniBefore, "sets", "pl1", "Bob"));
        // Longer does not fit: the error, and the file as it was.
        const QByteArray was = fileBytes(ini);
        const QString longer = QString(5000, QLatin1Char('n'));
        QCOMPARE(errorOf([&] {
                     pex::IniFile(ini).writeString(QStringLiteral("sets"), QStringLiteral("pl2"), longer);
                 }),
                 QStringLiteral("Unable to write to ") + ini);
        QCOMPARE(fileBytes(ini), was);
        QCOMPARE(QDir(mount).entryList(QDir::Hidden | QDir::Files),
                 QStringList({ QLatin1String(pex::LockFileName), QStringLiteral("data.ini"),
                               QStringLiteral("filler"), QStringLiteral("score.dat") }));
    }
};

int main(int argc, char **argv)
{
    // The child of injectedErrorsHaveTheirTexts: --access <save | write | load> <path>.
    if (argc == 4 && std::strcmp(argv[1], "--access") == 0) {
        const QString access = QString::fromLocal8Bit(argv[2]), path = QString::fromLocal8Bit(argv[3]);
        pex::TScoreRecord loaded;
        const QString got = errorOf([&] {
            if (access == QLatin1String("save"))
                pex::updateScoreFile(path, enterBob);
            else if (access == QLatin1String("write"))
                pex::IniFile(path).writeString(QStringLiteral("sets"), QStringLiteral("pl1"),
                                               QStringLiteral("Bob"));
            else
                pex::loadScoreFile(path, loaded);
        });
        std::fputs(got.toLocal8Bit().constData(), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestFileIo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fileio.moc"
