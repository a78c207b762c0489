// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Two copies of the game in one folder, saving in turn and at once: neither loses what the other
// saved. The copies are child processes, this test program run again with "--child ...": for the
// records each is the record book of a main window, which loads score.dat at start-up and then enters
// results the way a game end does; for the settings each writes keys of its own to data.ini.
#include "platform/files/appdir.h"
#include "platform/files/inifile.h"
#include "platform/process/errors.h"
#include "records/records.h"
#include "records/scorefile.h"
#include "support/filetools.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace
{

constexpr int IniKeys = 150;    // keys each copy writes to data.ini
constexpr int RecordsEach = 25; // results each copy enters: five into each of its five slots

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
    say("ready");
    waitForGo();
    const pex::IniFile f(path);
    for (int i = 0; i < IniKeys; ++i) {
        try {
            f.writeString(QStringLiteral("sets"), tag + QString::number(i), QStringLiteral("v%1").arg(i));
        } catch (const pex::Error &e) {
            std::cerr << e.text().toStdString() << std::endl;
            return 1;
        }
    }
    return 0;
}

// A copy of the game's records: loaded at start-up as the main window loads them; once told to go
// it enters results into the slots firstSlot to firstSlot + 4, misses 1 to 5 in each, named "<tag><i>".
int recordsChild(int argc, char **argv, const QString &folder, int firstSlot, const QString &tag)
{
    QCoreApplication app(argc, argv);
    const pex::UseDataFiles files(folder);
    pex::RecordBook records;
    QStringList errors;
    try {
        records.load();
    } catch (const pex::Error &e) {
        errors << e.text();
    }
    say("loaded");
    waitForGo();
    for (int i = 0; i < RecordsEach; ++i) {
        const int slot = firstSlot + i % 5;
        try {
            records.checkRecord(slot >= 5, slot % 5, i / 5 + 1, tag + QString::number(i));
        } catch (const pex::Error &e) {
            errors << e.text();
        }
    }
    for (const QString &e : errors)
        std::cerr << e.toStdString() << std::endl;
    return errors.isEmpty() ? 0 : 1;
}

int child(int argc, char **argv)
{
    // --child ini <path> <tag> <ordinary user> | --child records <folder> <first slot> <tag> <ordinary user>
    const QString role = QString::fromLocal8Bit(argv[2]);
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
    // Waits for the end; returns what the copy said went wrong, or an empty text.
    QString finished()
    {
        if (!process_.waitForFinished(120000))
            return QStringLiteral("did not end");
        const QString errors = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
            return QStringLiteral("exit %1: %2").arg(process_.exitCode()).arg(errors);
        return QString();
    }

private:
    QProcess process_;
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
QString gameFolder(const QTemporaryDir &tmp, const QString &kind, const QStringList &files)
{
    const QString folder = reachableFolder(tmp, QStringLiteral("game"), kind == "shared" ? 01777 : 0777);
    for (const QString &f : files) {
        const QString path = folder + QLatin1Char('/') + f;
        if (f == QLatin1String("score.dat"))
            writeBytes(path, pex::scoreRecordBytes(pex::defaultScoreRecord()));
        else
            writeBytes(path, "[sets]\r\n");
        ::chmod(QFile::encodeName(path).constData(), 0666);
        if (kind == "shared")
            giveTo(path, PlayerUid);
    }
    if (kind == "shared") {
        const QString lock = folder + QLatin1Char('/') + QLatin1String(pex::LockFileName);
        writeBytes(lock, QByteArray());
        ::chmod(QFile::encodeName(lock).constData(), 0644);
        giveTo(lock, StrangerUid);
    }
    if (kind == "takes no new file")
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    return folder;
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
        };
        for (const auto &[kind, name] : kinds)
            for (const bool atOnce : { false, true })
                QTest::addRow("%s, %s", name, atOnce ? "at once" : "in turn")
                    << QString::fromLatin1(kind) << atOnce;
    }

    // Runs two copies: in turn (each told to go when the other has ended, both started first) or at
    // once (both told to go together).
    void runBoth(Copy &a, Copy &b, bool atOnce)
    {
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

private Q_SLOTS:
    void settingsOfBothCopiesStay_data() { addRows(); }
    void settingsOfBothCopiesStay()
    {
        QFETCH(QString, folderKind);
        QFETCH(bool, atOnce);
        const auto tmp = scratch();
        const QString folder = gameFolder(*tmp, folderKind, { QStringLiteral("data.ini") });
        const QString path = folder + QStringLiteral("/data.ini");
        const QString user = QStringLiteral("1");
        Copy a({ QStringLiteral("ini"), path, QStringLiteral("a"), user });
        Copy b({ QStringLiteral("ini"), path, QStringLiteral("b"), user });
        runBoth(a, b, atOnce);
        if (QTest::currentTestFailed())
            return;
        const QByteArray file = fileBytes(path);
        QStringList lost;
        for (const char *tag : { "a", "b" })
            for (int i = 0; i < IniKeys; ++i)
                if (pex::ini::findValue(file, "sets", tag + QByteArray::number(i)) !=
                    "v" + QByteArray::number(i))
                    lost << tag + QString::number(i);
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of %2 keys lost: %3")
                                                .arg(lost.size())
                                                .arg(2 * IniKeys)
                                                .arg(lost.mid(0, 20).join(QLatin1Char(' ')))));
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
        const QString folder =
            gameFolder(*tmp, folderKind, { QStringLiteral("score.dat"), QStringLiteral("data.ini") });
        const QString user = QStringLiteral("1");
        Copy a({ QStringLiteral("records"), folder, QStringLiteral("0"), QStringLiteral("A"), user });
        Copy b({ QStringLiteral("records"), folder, QStringLiteral("5"), QStringLiteral("B"), user });
        runBoth(a, b, atOnce);
        if (QTest::currentTestFailed())
            return;
        const TScoreRecord saved =
            pex::scoreRecordFromBytes(fileBytes(folder + QStringLiteral("/score.dat")));
        QStringList got, expected;
        for (int s = 0; s < 10; ++s)
            for (int p = 0; p < 5; ++p) {
                const TScoreEntry &e = saved.Table.Slots[s].Places[p];
                got << QStringLiteral("%1|%2").arg(pex::nameText(e.Name)).arg(e.MissCount);
                expected << QStringLiteral("%1%2|%3").arg(s < 5 ? 'A' : 'B').arg(p * 5 + s % 5).arg(p + 1);
            }
        QCOMPARE(got, expected);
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
