// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Two copies of the game in one folder, saving in turn and at once: neither loses what the other
// saved, and where a save cannot be sure of that it says so, naming the file, instead of going on
// unlocked. The copies are child processes, this test program run again with "--child ...": for the
// records each is the record book of a main window, which loads score.dat at start-up and then enters
// results the way a game end does; for the settings each writes keys of its own to data.ini. A save
// that fails tells its error on a line of its own ("<what>\t<text>"), as the window's error box would.
#include "platform/files/appdir.h"
#include "platform/files/inifile.h"
#include "platform/process/errors.h"
#include "records/records.h"
#include "records/scorefile.h"
#include "support/filetools.h"
#include "support/readlocks.h"

#include <QApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{

constexpr int IniKeys = 150;    // keys each copy writes to data.ini
constexpr int RecordsEach = 25; // results each copy enters: five into each of its five slots
// How long a save waits for a lock: the usual 5 s, but less where strangers' read locks make every
// save of a file that others may write wait and fail, 300 times in a run.
std::chrono::milliseconds lockWait(const QString &folderKind)
{
    return std::chrono::milliseconds(folderKind.endsWith(QLatin1String("others may write")) ? 30 : 5000);
}
std::chrono::milliseconds childsWait = std::chrono::milliseconds(5000);

void waitForGo()
{
    std::string line;
    std::getline(std::cin, line);
}

void say(const char *what)
{
    std::cout << what << std::endl;
}

// A copy that writes keys "<tag>0" ... to data.ini, each with the value "v<i>".
int iniChild(const QString &path, const QString &tag)
{
    const pex::UseDataFiles files(pex::DataFiles{ QFileInfo(path).path(), childsWait });
    say("ready");
    waitForGo();
    const pex::IniFile f(path);
    for (int i = 0; i < IniKeys; ++i) {
        const QString key = tag + QString::number(i);
        try {
            f.writeString(QStringLiteral("sets"), key, QStringLiteral("v%1").arg(i));
        } catch (const pex::Error &e) {
            std::cerr << key.toStdString() << '\t' << e.text().toStdString() << std::endl;
        }
    }
    return 0;
}

// A copy of the game's records: loaded at start-up as the main window loads them; once told to go
// it enters results into the slots firstSlot to firstSlot + 4, misses 1 to 5 in each, named "<tag><i>".
int recordsChild(int argc, char **argv, const QString &folder, int firstSlot, const QString &tag)
{
    QCoreApplication app(argc, argv);
    const pex::UseDataFiles files(pex::DataFiles{ folder, childsWait });
    pex::RecordBook records;
    try {
        records.load();
    } catch (const pex::Error &e) {
        std::cerr << "load\t" << e.text().toStdString() << std::endl;
        return 1;
    }
    say("loaded");
    waitForGo();
    for (int i = 0; i < RecordsEach; ++i) {
        const int slot = firstSlot + i % 5;
        const QString name = tag + QString::number(i);
        try {
            records.checkRecord(slot >= 5, slot % 5, i / 5 + 1, name);
        } catch (const pex::Error &e) {
            std::cerr << name.toStdString() << '\t' << e.text().toStdString() << std::endl;
        }
    }
    return 0;
}

int child(int argc, char **argv)
{
    // --child ini <path> <tag> | records <folder> <first slot> <tag>, then <lock wait, ms> <ordinary user>
    const QString role = QString::fromLocal8Bit(argv[2]);
    childsWait = std::chrono::milliseconds(std::atoi(argv[argc - 2]));
    std::unique_ptr<AsOrdinaryUser> user;
    if (std::strcmp(argv[argc - 1], "1") == 0)
        user = std::make_unique<AsOrdinaryUser>();
    if (role == QLatin1String("ini"))
        return iniChild(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    return recordsChild(argc, argv, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
                        QString::fromLocal8Bit(argv[5]));
}

// One copy as a child process, started with its arguments; it says "ready" or "loaded" first.
class Copy
{
public:
    explicit Copy(const QStringList &args)
    {
        process_.setProgram(QCoreApplication::applicationFilePath());
        process_.setArguments(QStringList{ QStringLiteral("--child") } + args);
        process_.start();
    }
    ~Copy()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool started()
    {
        if (!process_.waitForStarted(30000))
            return false;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(60000))
                return false;
        process_.readLine();
        return true;
    }
    // Sent at once: QProcess would otherwise keep it until the event loop or a wait on this copy.
    bool go()
    {
        process_.write("go\n");
        return process_.waitForBytesWritten(30000);
    }
    // Waits for the end; returns what went wrong with the copy itself, or an empty text.
    QString finished()
    {
        if (!process_.waitForFinished(300000))
            return QStringLiteral("did not end");
        errors_ = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
            return QStringLiteral("exit %1: %2").arg(process_.exitCode()).arg(errors_);
        return QString();
    }
    // The saves that failed, each with the error the player was shown.
    QMap<QString, QString> failedSaves() const
    {
        QMap<QString, QString> failed;
        for (const QString &line : errors_.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            failed.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1));
        return failed;
    }

private:
    QProcess process_;
    QString errors_;
};

// A temporary folder in memory where the system has one: the copies write hundreds of times, each
// write flushed to the disk, and what is tried here is how they share the files, not the disk.
std::unique_ptr<QTemporaryDir> scratch()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (shm.isDir() && shm.isWritable())
        return std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tst_twocopies-XXXXXX"));
    return std::make_unique<QTemporaryDir>();
}

// A folder for the game: "writable"; one that "takes no new file", the files in it writable; or
// "shared", made for all (1777, as /tmp) with a stranger's .pexilon.lock in it and the player's own
// files, which the player may rename over there: in the last two no copy can use the lock file.
// "read-locked" adds a stranger's read locks of every kind on both files, on the player's files of
// rights 0644 ("own files": no one else may write them) or 0666 ("files others may write"). Run by an
// ordinary user, who cannot give a file to a stranger, .pexilon.lock is a link to a file of another's,
// which no copy uses either.
QString gameFolder(const QTemporaryDir &tmp, const QString &kind, const QStringList &files)
{
    const bool shared = kind.startsWith(QLatin1String("shared"));
    const QString folder = reachableFolder(tmp, QStringLiteral("game"), shared ? 01777 : 0777);
    for (const QString &f : files) {
        const QString path = folder + QLatin1Char('/') + f;
        if (f == QLatin1String("score.dat"))
            writeBytes(path, pex::scoreRecordBytes(pex::defaultScoreRecord()));
        else
            writeBytes(path, "[sets]\r\n");
        ::chmod(QFile::encodeName(path).constData(), kind.endsWith(QLatin1String("own files")) ? 0644 : 0666);
        if (shared)
            giveTo(path, PlayerUid);
    }
    if (shared) {
        const QString lock = folder + QLatin1Char('/') + QLatin1String(pex::LockFileName);
        if (runAsRoot()) {
            writeBytes(lock, QByteArray());
            ::chmod(QFile::encodeName(lock).constData(), 0644);
            giveTo(lock, StrangerUid);
        } else {
            QFile::link(QStringLiteral("/etc/hostname"), lock);
        }
    }
    if (kind == "takes no new file")
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    return folder;
}

// The saves that a run of copies lost without a word: each failed save must name its file.
QStringList unannounced(const QStringList &lost, const QMap<QString, QString> &failed, const QString &file)
{
    QStringList out;
    for (const QString &what : lost)
        if (!failed.contains(what) || !failed.value(what).endsWith(file))
            out << what;
    return out;
}

} // namespace

class TestTwoCopies : public QObject
{
    Q_OBJECT

    void addRows()
    {
        QTest::addColumn<QString>("folderKind");
        QTest::addColumn<bool>("atOnce");
        const std::pair<const char *, const char *> kinds[] = {
            { "writable", "writable folder" },
            { "takes no new file", "folder that takes no new file" },
            { "shared", "shared folder with a stranger's lock file" },
            { "shared, read-locked own files",
              "shared folder, strangers' read locks on the player's own files" },
            { "shared, read-locked files others may write",
              "shared folder, strangers' read locks on files others may write" },
        };
        for (const auto &[kind, name] : kinds)
            for (const bool atOnce : { false, true })
                QTest::addRow("%s, %s", name, atOnce ? "at once" : "in turn")
                    << QString::fromLatin1(kind) << atOnce;
    }

    // Runs two copies: in turn (each told to go when the other has ended, both started first) or at
    // once (both told to go together). Strangers' read locks are held on `locked` meanwhile, and the
    // player's own locks live in a runtime folder of the test's.
    void runBoth(Copy &a, Copy &b, bool atOnce, const QStringList &locked)
    {
        StrangersReadLocks readers;
        if (!locked.isEmpty())
            QVERIFY(readers.start(locked));
        QVERIFY(a.started());
        QVERIFY(b.started());
        if (atOnce) {
            QVERIFY(a.go());
            QVERIFY(b.go());
            QCOMPARE(a.finished(), QString());
            QCOMPARE(b.finished(), QString());
        } else {
            QVERIFY(a.go());
            QCOMPARE(a.finished(), QString());
            QVERIFY(b.go());
            QCOMPARE(b.finished(), QString());
        }
    }

    // The files of the folder that the copies read-lock, where the row says so.
    static QStringList readLocked(const QString &kind, const QString &folder, const QStringList &files)
    {
        QStringList paths;
        if (kind.contains(QLatin1String("read-locked")))
            for (const QString &f : files)
                paths << folder + QLatin1Char('/') + f;
        return paths;
    }

    // What the figures of a run were, for the log.
    static void tell(const char *what, int kept, int failed, int total)
    {
        qInfo("%s: %d of %d kept, %d not kept and told, none lost without a word", what, kept, total, failed);
    }

private Q_SLOTS:
    void settingsOfBothCopiesStay_data() { addRows(); }
    void settingsOfBothCopiesStay()
    {
        QFETCH(QString, folderKind);
        QFETCH(bool, atOnce);
        const auto tmp = scratch();
        const PlayersRuntimeFolder runtime(tmp->filePath(QStringLiteral("runtime")));
        const QStringList files{ QStringLiteral("data.ini") };
        const QString folder = gameFolder(*tmp, folderKind, files);
        const QString path = folder + QStringLiteral("/data.ini");
        const QString wait = QString::number(lockWait(folderKind).count()), user = QStringLiteral("1");
        Copy a({ QStringLiteral("ini"), path, QStringLiteral("a"), wait, user });
        Copy b({ QStringLiteral("ini"), path, QStringLiteral("b"), wait, user });
        runBoth(a, b, atOnce, readLocked(folderKind, folder, files));
        if (QTest::currentTestFailed())
            return;
        const QByteArray file = fileBytes(path);
        QStringList lost;
        for (const char *tag : { "a", "b" })
            for (int i = 0; i < IniKeys; ++i)
                if (pex::ini::findValue(file, "sets", tag + QByteArray::number(i)) !=
                    "v" + QByteArray::number(i))
                    lost << tag + QString::number(i);
        QMap<QString, QString> failed = a.failedSaves();
        failed.insert(b.failedSaves());
        const QStringList silent = unannounced(lost, failed, QStringLiteral("Unable to write to ") + path);
        QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("%1 of %2 keys lost without a word: %3")
                                                  .arg(silent.size())
                                                  .arg(2 * IniKeys)
                                                  .arg(silent.mid(0, 20).join(QLatin1Char(' ')))));
        // A failure is told only of a change that was not kept.
        for (const QString &key : failed.keys())
            QVERIFY2(lost.contains(key), qPrintable(key + QStringLiteral(" kept but told as lost")));
        // Only where others could change the file unseen is anything not kept.
        QCOMPARE(lost.isEmpty(), !folderKind.endsWith(QLatin1String("others may write")));
        tell("settings", 2 * IniKeys - int(lost.size()), int(failed.size()), 2 * IniKeys);
        // The lock file where the folder takes one; elsewhere the file itself is locked (and the
        // stranger's file stays as it was).
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 folderKind == "takes no new file"
                     ? QStringList{ QStringLiteral("data.ini") }
                     : QStringList({ QLatin1String(pex::LockFileName), QStringLiteral("data.ini") }));
    }

    void recordsOfBothCopiesStay_data() { addRows(); }
    void recordsOfBothCopiesStay()
    {
        QFETCH(QString, folderKind);
        QFETCH(bool, atOnce);
        const auto tmp = scratch();
        const PlayersRuntimeFolder runtime(tmp->filePath(QStringLiteral("runtime")));
        const QStringList files{ QStringLiteral("score.dat"), QStringLiteral("data.ini") };
        const QString folder = gameFolder(*tmp, folderKind, files);
        const QString wait = QString::number(lockWait(folderKind).count()), user = QStringLiteral("1");
        Copy a({ QStringLiteral("records"), folder, QStringLiteral("0"), QStringLiteral("A"), wait, user });
        Copy b({ QStringLiteral("records"), folder, QStringLiteral("5"), QStringLiteral("B"), wait, user });
        runBoth(a, b, atOnce, readLocked(folderKind, folder, files));
        if (QTest::currentTestFailed())
            return;
        const QString path = folder + QStringLiteral("/score.dat");
        const pex::TScoreRecord saved = pex::scoreRecordFromBytes(fileBytes(path));
        // Every result takes the place of its misses in its slot (the slot's places were 99 misses).
        QStringList lost;
        for (int s = 0; s < 10; ++s)
            for (int p = 0; p < 5; ++p) {
                const pex::TScoreEntry &e = saved.Table.Slots[s].Places[p];
                const QString name = QStringLiteral("%1%2").arg(s < 5 ? 'A' : 'B').arg(p * 5 + s % 5);
                if (pex::nameText(e.Name) != name || e.MissCount != p + 1)
                    lost << name;
            }
        QMap<QString, QString> failed = a.failedSaves();
        failed.insert(b.failedSaves());
        const QStringList silent = unannounced(lost, failed, QStringLiteral(": ") + path);
        QVERIFY2(silent.isEmpty(), qPrintable(QStringLiteral("%1 of %2 results lost without a word: %3")
                                                  .arg(silent.size())
                                                  .arg(2 * RecordsEach)
                                                  .arg(silent.join(QLatin1Char(' ')))));
        QCOMPARE(lost.isEmpty(), !folderKind.endsWith(QLatin1String("others may write")));
        tell("records", 2 * RecordsEach - int(lost.size()), int(failed.size()), 2 * RecordsEach);
        QCOMPARE(saved.Trailer, 1);
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    QApplication app(argc, argv);
    TestTwoCopies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twocopies.moc"
