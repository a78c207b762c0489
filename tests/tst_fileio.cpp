// Every kind of thing that can stand where data.ini or score.dat belongs, met by each access of the
// program as an ordinary user: the error the player sees (the error box adds a full stop), what the
// access reads, and what stands there afterwards: after a failure, exactly what stood there before.
#include "platform/files/appdir.h"
#include "platform/files/fileio.h"
#include "platform/files/inifile.h"
#include "records/scorefile.h"
#include "settings/storedsettings.h"
#include "support/fiforescue.h"
#include "support/filetools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const QByteArray IniBefore = "[sets]\r\nhard=0\r\npl1=Ann\r\n";

QByteArray scoreBefore()
{
    TScoreRecord r = pex::defaultScoreRecord();
    for (int s = 0; s < 10; ++s)
        for (int p = 0; p < 5; ++p) {
            r.Table.Slots[s].Places[p].Name = CopyName12(QStringLiteral("s%1p%2").arg(s).arg(p + 1));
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

// Another running process of this program (a copy that might be saving): a child that waits until
// it is dropped.
class RunningCopy
{
public:
    pid_t start()
    {
        if (::pipe(wait_) != 0)
            return 0;
        pid = ::fork();
        if (pid == 0) {
            ::close(wait_[1]);
            char c;
            while (::read(wait_[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(wait_[0]);
        return pid;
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

// The result the save enters: 1 miss, "Bob", into the first slot (its first place).
bool enterBob(TScoreRecord &record, bool fromFile)
{
    if (!fromFile)
        record = pex::defaultScoreRecord(); // what Scores holds after a start-up that created the file
    return pex::enterResult(record.Table.Slots[0], 1, CopyName12(QStringLiteral("Bob"))) > 0;
}

} // namespace

class TestFileIo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { pex::setExeDirForTests(QString()); }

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
            { "link to a file", none, "new", "Ann", none, "same", none, "loaded", none, "new" },
            { "dangling link", none, "new", "Player1", none, "new", notFound, "same", none, "new" },
            { "huge file", unable, "same", "Player1", none, "same", denied, "same", denied, "same" },
            { "leftover temp file", none, "new", "Ann", none, "same", none, "loaded", none, "new" },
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
        const bool ini = access == QLatin1String("write") || access == QLatin1String("read");
        const QString name = ini ? QStringLiteral("data.ini") : QStringLiteral("score.dat");
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray before = ini ? IniBefore : scoreBefore();
        const QByteArray native = QFile::encodeName(path);
        auto regular = [&](const QString &at, const QByteArray &bytes, mode_t mode) {
            writeBytes(at, bytes);
            QVERIFY(::chmod(QFile::encodeName(at).constData(), mode) == 0);
        };

        QStringList leftovers, decoys;
        RunningCopy runningCopy;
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
        } else if (kind == "link to a file") {
            regular(folder + QStringLiteral("/real-") + name, before, 0666);
            QVERIFY(::symlink(QFile::encodeName(QStringLiteral("real-") + name).constData(),
                              native.constData()) == 0);
        } else if (kind == "dangling link") {
            QVERIFY(::symlink(QFile::encodeName(QStringLiteral("gone-") + name).constData(),
                              native.constData()) == 0);
        } else if (kind == "leftover temp file") {
            regular(path, before, 0666);
            const QString dead = QString::number(deadPid());
            // A process id soon goes to another process: one that runs another program is no save.
            const QString other = QString::number(::getppid());
            leftovers << QStringLiteral(".%1.%2.0").arg(name, dead)
                      << QStringLiteral(".%1.%2.17").arg(name, dead)
                      << QStringLiteral(".%1.%2.3").arg(name, other);
            // Not ours to remove: another name, a running copy's file, not a regular file.
            decoys << QStringLiteral(".%1.%2.x").arg(name, dead) << QStringLiteral(".%1..0").arg(name)
                   << QStringLiteral("%1.%2.0").arg(name, dead)
                   << QStringLiteral(".%1.%2.0.bak").arg(name, dead)
                   << QStringLiteral(".%1x.%2.0").arg(name, dead)
                   << QStringLiteral(".%1.%2.0").arg(name).arg(runningCopy.start());
            for (const QString &f : leftovers + decoys)
                writeBytes(folder + QLatin1Char('/') + f, "half a save");
            QVERIFY(QDir(folder).mkdir(QStringLiteral(".%1.%2.1").arg(name, dead)));
            QVERIFY(QFile::link(path, folder + QStringLiteral("/.%1.%2.2").arg(name, dead)));
            decoys << QStringLiteral(".%1.%2.1").arg(name, dead)
                   << QStringLiteral(".%1.%2.2").arg(name, dead);
        }
        if (kind.startsWith(QLatin1String("read-only folder")))
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        const QString was = whatIsAt(path);
        // What the file held that an access could read: a regular file within the size bound.
        const bool readable = kind == "read-only file" || kind == "read-only folder, writable file" ||
                              kind == "link to a file" || kind == "leftover temp file";

        pex::setExeDirForTests(folder);
        QString got;
        QString shown;
        TScoreRecord loaded;
        TScoreTable viewed;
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
        QCOMPARE(got, QString(error).replace(QLatin1String("<path>"), path));

        if (access == "read") {
            QCOMPARE(shown, after);
            QCOMPARE(whatIsAt(path), was);
            return;
        }
        if (after == "loaded") {
            if (access == "load")
                QCOMPARE(pex::scoreRecordBytes(loaded), before);
            else
                QCOMPARE(pex::scoreRecordBytes(TScoreRecord{ viewed, 0 }).left(800), before.left(800));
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
                TScoreRecord r = pex::scoreRecordFromBytes(readable ? before : QByteArray());
                enterBob(r, readable);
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
            QVERIFY2(!f.startsWith(QLatin1Char('.') + name + QLatin1Char('.') + QString::number(::getpid())),
                     qPrintable(f));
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
                 QStringList{ QStringLiteral("data.ini") });
    }

    // The name a link stands for: relative links from the link's folder, chains, a missing last name.
    void followLinks()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("sub")));
        const QString a = tmp.filePath(QStringLiteral("a")), b = tmp.filePath(QStringLiteral("sub/b"));
        QVERIFY(::symlink("sub/b", QFile::encodeName(a).constData()) == 0);
        QVERIFY(::symlink("../c", QFile::encodeName(b).constData()) == 0);
        int error = -1;
        QCOMPARE(QFileInfo(pex::followLinks(a, error)).absoluteFilePath(), tmp.filePath(QStringLiteral("c")));
        QCOMPARE(error, 0);
        const QString loop = tmp.filePath(QStringLiteral("loop"));
        QVERIFY(QFile::link(loop, loop));
        pex::followLinks(loop, error);
        QCOMPARE(error, ELOOP);
    }
};

QTEST_GUILESS_MAIN(TestFileIo)
#include "tst_fileio.moc"
