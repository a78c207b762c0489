// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Where data.ini and score.dat live: beside the executable where the player may write there, in the
// player's own data folder where not (an installed game). Each case is tried as an ordinary user,
// first on the choice itself, then on a main window, then on the real program.
#include "app/mainwindow.h"
#include "platform/files/appdir.h"
#include "support/controls.h"
#include "support/filetools.h"
#include "support/formfixture.h"
#include "support/gamerun.h"
#include "support/modals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// What a folder holds, names only, hidden ones too: a probe left behind would show here.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace

class TestAppDir : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString home; // HOME for the player
    QString exe;  // the executable's folder
    QByteArray savedHome, savedDataHome;
    bool hadDataHome = false;

    QString path(const QString &name) const { return tmp->filePath(name); }
    QString playerFolder() const { return home + QStringLiteral("/.local/share/pexilon/"); }

private Q_SLOTS:
    void initTestCase()
    {
        savedHome = qgetenv("HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        savedDataHome = qgetenv("XDG_DATA_HOME");
    }
    void cleanupTestCase()
    {
        qputenv("HOME", savedHome);
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    // A fresh scratch folder per test: an executable's folder and a home the player owns. Nothing
    // lands in the real home.
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        setMode(tmp->path(), 0755); // the ordinary user must reach what lies inside
        home = path(QStringLiteral("home"));
        exe = path(QStringLiteral("game"));
        QVERIFY(QDir().mkdir(home) && QDir().mkdir(exe));
        QVERIFY(giveToOrdinaryUser(home));
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_DATA_HOME");
    }
    void cleanup()
    {
        pex::setExeDirForTests(QString());
        // The test may have left read-only folders; make everything removable again.
        if (tmp)
            QProcess::execute(QStringLiteral("chmod"),
                              { QStringLiteral("-R"), QStringLiteral("u+rwX"), tmp->path() });
        tmp.reset();
    }

    void playerFolderFollowsTheXdgRules()
    {
        QCOMPARE(pex::playerDataDir(), playerFolder());
        const QString dataHome = path(QStringLiteral("data-home"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        QCOMPARE(pex::playerDataDir(), dataHome + QStringLiteral("/pexilon/"));
        // A relative path is invalid by those rules and ignored, whatever the working folder.
        qputenv("XDG_DATA_HOME", "data-home");
        QCOMPARE(pex::playerDataDir(), playerFolder());
        qputenv("XDG_DATA_HOME", "");
        QCOMPARE(pex::playerDataDir(), playerFolder());
    }

    // A copy run from the folder it was installed to keeps its files in the player's folder, root's
    // copy too, though it could write beside itself; files an administrator put beside the
    // executable are the first start's starting point, copied once and never written.
    void installedCopies_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<bool>("prepared"); // data.ini and score.dat, read-only, beside the executable
        QTest::newRow("installed, run by root") << true << 0755 << true << false;
        QTest::newRow("installed, run by root, prepared files") << true << 0755 << true << true;
        QTest::newRow("installed, run by a player, prepared files") << true << 0755 << false << true;
        QTest::newRow("read-only share, prepared files") << false << 0555 << false << true;
    }
    void installedCopies()
    {
        QFETCH(bool, installed);
        QFETCH(int, folderMode);
        QFETCH(bool, asRoot);
        QFETCH(bool, prepared);
        const QByteArray ini("[sets]\r\nhard=1\r\npl1=Class\r\n");
        const QByteArray score = QByteArray(800, 'r') + QByteArray("\x07\0\0\0", 4);
        if (prepared) {
            writeBytes(exe + QStringLiteral("/data.ini"), ini);
            writeBytes(exe + QStringLiteral("/score.dat"), score);
            setMode(exe + QStringLiteral("/data.ini"), 0444);
            setMode(exe + QStringLiteral("/score.dat"), 0444);
        }
        setMode(exe, mode_t(folderMode));
        const QStringList before = entries(exe);
        auto choose = [&] {
            std::optional<AsOrdinaryUser> user;
            if (!asRoot)
                user.emplace();
            return pex::chooseDataDir(exe, installed ? exe : QString());
        };
        QCOMPARE(choose(), playerFolder());
        QCOMPARE(entries(exe), before);
        QCOMPARE(fileBytes(playerFolder() + QStringLiteral("data.ini")), prepared ? ini : NoFile);
        QCOMPARE(fileBytes(playerFolder() + QStringLiteral("score.dat")), prepared ? score : NoFile);
        if (!prepared)
            return;
        // The copies are the player's to write; the next start leaves what the player made of them.
        QCOMPARE(modeOf(playerFolder() + QStringLiteral("data.ini")) & 0200, mode_t(0200));
        writeBytes(playerFolder() + QStringLiteral("data.ini"), "[sets]\r\nhard=0\r\n");
        QFile::remove(playerFolder() + QStringLiteral("score.dat"));
        QCOMPARE(choose(), playerFolder());
        QCOMPARE(fileBytes(playerFolder() + QStringLiteral("data.ini")), QByteArray("[sets]\r\nhard=0\r\n"));
        QCOMPARE(fileBytes(playerFolder() + QStringLiteral("score.dat")), score);
    }

    void choice_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("scoreDat"); // none, writable, read-only, folder, link
        QTest::addColumn<bool>("beside");
        QTest::newRow("writable folder") << 0777 << "none" << true;
        QTest::newRow("writable folder, read-only score.dat") << 0777 << "read-only" << true;
        QTest::newRow("read-only folder") << 0555 << "none" << false;
        QTest::newRow("read-only folder, writable score.dat") << 0555 << "writable" << true;
        QTest::newRow("read-only folder, read-only score.dat") << 0555 << "read-only" << false;
        QTest::newRow("read-only folder, score.dat is a folder") << 0555 << "folder" << false;
        QTest::newRow("read-only folder, score.dat links to a writable file") << 0555 << "link" << true;
        QTest::newRow("folder without search right") << 0666 << "none" << false;
    }

    void choice()
    {
        QFETCH(int, folderMode);
        QFETCH(QString, scoreDat);
        QFETCH(bool, beside);
        const QString score = exe + QStringLiteral("/score.dat");
        if (scoreDat == QLatin1String("writable") || scoreDat == QLatin1String("read-only")) {
            writeBytes(score, QByteArray(804, 'x'));
            setMode(score, scoreDat == QLatin1String("writable") ? 0666 : 0444);
        } else if (scoreDat == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(score));
        } else if (scoreDat == QLatin1String("link")) {
            const QString target = path(QStringLiteral("prepared.dat"));
            writeBytes(target, QByteArray(804, 'x'));
            setMode(target, 0666);
            QVERIFY(QFile::link(target, score));
        }
        const QStringList before = entries(exe);
        setMode(exe, mode_t(folderMode));

        QString chosen;
        {
            AsOrdinaryUser user;
            if (!beside && folderTakesNewFiles(exe))
                QSKIP("a read-only folder still takes new files for this user");
            chosen = pex::chooseDataDir(exe);
        }
        setMode(exe, 0755);
        QCOMPARE(chosen, beside ? exe + QLatin1Char('/') : playerFolder());
        // The player's folder is made only when it is chosen, and is the player's alone.
        QCOMPARE(QFileInfo(playerFolder()).isDir(), !beside);
        if (!beside)
            QCOMPARE(modeOf(playerFolder()), mode_t(0700));
        // Judging the folder leaves nothing in it.
        QCOMPARE(entries(exe), before);
    }

    // The choice is made whole: both files go to the player's folder, and it works for him.
    void installedGameKeepsBothFilesInThePlayerFolder()
    {
        setMode(exe, 0555);
        ErrorBoxWatcher boxes;
        FormFixture fx;
        {
            AsOrdinaryUser user;
            if (folderTakesNewFiles(exe))
                QSKIP("a read-only folder still takes new files for this user");
            pex::setExeDirForTests(pex::chooseDataDir(exe));
            pex::MainWindow *w = fx.create();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
            QTest::mouseClick(ui::radioGroup(w, "nabor")->item(2), Qt::LeftButton);
        }
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(fileBytes(playerFolder() + QStringLiteral("score.dat")).size(), 804);
        QCOMPARE(fileBytes(playerFolder() + QStringLiteral("data.ini")),
                 QByteArray("[sets]\r\nhard=1\r\nnabor=2\r\n"));
        QCOMPARE(entries(exe), QStringList());

        // A restart finds the settings again.
        pex::MainWindow *w = nullptr;
        {
            AsOrdinaryUser user;
            w = fx.create();
        }
        QVERIFY(ui::radioGroup(w, "skill")->item(1)->isChecked());
        QVERIFY(ui::radioGroup(w, "nabor")->item(2)->isChecked());
        QCOMPARE(boxes.texts(), QStringList());
    }

    // A player's folder that cannot be made: the errors name the real path of the file.
    void errorsNameThePlayerFolder()
    {
        setMode(exe, 0555);
        setMode(home, 0555);
        ErrorBoxWatcher boxes;
        FormFixture fx;
        {
            AsOrdinaryUser user;
            if (folderTakesNewFiles(exe) || folderTakesNewFiles(home))
                QSKIP("a read-only folder still takes new files for this user");
            pex::setExeDirForTests(pex::chooseDataDir(exe));
            pex::MainWindow *w = fx.create();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // The records file could not be made either; the start-up's error names it.
            QCOMPARE(boxes.texts(), QStringList{ QStringLiteral("Invalid filename: ") + playerFolder() +
                                                 QStringLiteral("score.dat.") });
            boxes.clear();
            QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
        }
        QCOMPARE(boxes.texts(), QStringList{ QStringLiteral("Unable to write to ") + playerFolder() +
                                             QStringLiteral("data.ini.") });
        QVERIFY(!QFileInfo::exists(playerFolder()));
        QCOMPARE(entries(exe), QStringList());
    }

    // The real program, started as a player starts it.
    void realProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("installed: read-only folder") << "installed";
        QTest::newRow("portable: the player's own folder") << "portable";
        QTest::newRow("prepared: read-only folder, writable files") << "prepared";
    }

    void realProgram()
    {
        QFETCH(QString, how);
        const QString game = copyGame(QStringLiteral(PEXILON_GAME), exe);
        QVERIFY(!game.isEmpty());
        const QString tmpDir = path(QStringLiteral("tmp"));
        QVERIFY(QDir().mkdir(tmpDir) && giveToOrdinaryUser(tmpDir));
        const QString besideIni = exe + QStringLiteral("/data.ini");
        const QString besideScore = exe + QStringLiteral("/score.dat");
        const QByteArray stored("[sets]\r\nhard=7\r\n"), rewritten("[sets]\r\nhard=1\r\n");
        if (how == QLatin1String("installed")) {
            setMode(exe, 0555);
        } else if (how == QLatin1String("portable")) {
            QVERIFY(giveToOrdinaryUser(exe));
            writeBytes(besideIni, stored);
            QVERIFY(giveToOrdinaryUser(besideIni));
        } else {
            writeBytes(besideIni, stored);
            writeBytes(besideScore, QByteArray(800, '\0') + QByteArray("\x01\0\0\0", 4));
            setMode(besideIni, 0666);
            setMode(besideScore, 0666);
            setMode(exe, 0555);
        }
        const QString ownScore = playerFolder() + QStringLiteral("score.dat");
        const QString ownIni = playerFolder() + QStringLiteral("data.ini");
        const QProcessEnvironment env = playerEnvironment(home, tmpDir);
        // Runs the game until its start-up has left what `done` looks for, then ends it.
        auto runUntil = [&](const std::function<bool()> &done) {
            QProcess p;
            startGame(p, game, env);
            QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
            QTRY_VERIFY_WITH_TIMEOUT(done() || p.state() == QProcess::NotRunning, 20000);
            QCOMPARE(p.state(), QProcess::Running);
            p.kill();
            p.waitForFinished();
        };

        if (how == QLatin1String("installed")) {
            // The first start makes the player's folder and the records file in it.
            runUntil([&] { return fileBytes(ownScore).size() == 804; });
            QCOMPARE(modeOf(playerFolder()), mode_t(0700));
            QCOMPARE(entries(exe), QStringList{ QStringLiteral("pexilon") });
            // The next one reads the settings there: a stored value that needs writing back is
            // rewritten in that file.
            writeBytes(ownIni, stored);
            QVERIFY(giveToOrdinaryUser(ownIni));
            runUntil([&] { return fileBytes(ownIni) == rewritten; });
        } else {
            runUntil(
                [&] { return fileBytes(besideIni) == rewritten && fileBytes(besideScore).size() == 804; });
            QVERIFY(!QFileInfo::exists(playerFolder()));
            QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local")));
        }
    }
};

QTEST_MAIN(TestAppDir)
#include "tst_appdir.moc"
