// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Where data.ini and score.dat live: beside the executable where the player may write there, in the
// player's own data folder where not (an installed game, however it was installed). Each case is
// tried as an ordinary user (and as root where root could write anywhere), first on the choice
// itself, then on a main window, then on the real program, installed as a package or an
// administrator installs it.
#include "app/mainwindow.h"
#include "platform/files/appdir.h"
#include "platform/files/fileio.h"
#include "platform/files/inifile.h"
#include "records/scorefile.h"
#include "support/controls.h"
#include "support/filetools.h"
#include "support/formfixture.h"
#include "support/gamerun.h"
#include "support/gamewindow.h"
#include "support/modals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/fsuid.h>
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

// The names in a folder as their bytes, for names that are not UTF-8.
QList<QByteArray> entryBytes(const QByteArray &dir)
{
    QList<QByteArray> names;
    if (DIR *d = ::opendir(dir.constData())) {
        while (const dirent *e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                names << QByteArray(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of the file at a path given as bytes, or NoFile.
QByteArray bytesAt(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return NoFile;
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

// The home the password database gives the user of this file-system identity.
QString passwordHome()
{
    const passwd *pw = ::getpwuid(uid_t(::setfsuid(uid_t(-1))));
    return pw && pw->pw_dir ? QString::fromLocal8Bit(pw->pw_dir) : QString();
}

// Whether a box's text is `what` followed by the folder and the file's name: whole (broken into lines
// where it is long), or, too long for the screen, its start and its end around "…".
bool showsWhole(const QString &text, const QString &what, const QString &folder, const char *name)
{
    const QString joined = QString(text).remove(QLatin1Char('\n'));
    const QString whole = what + folder + QLatin1String(name);
    const qsizetype gap = joined.indexOf(QChar(0x2026));
    const bool ok = gap < 0 ? joined == whole
                            : whole.startsWith(joined.left(gap)) && whole.endsWith(joined.mid(gap + 1)) &&
                                  joined.startsWith(what) && joined.endsWith(QLatin1String(name));
    if (!ok)
        qWarning("the box shows: %s\nexpected: %s", qPrintable(text), qPrintable(whole));
    return ok;
}

// An error box as the player sees it: its text, and whether it lies within the screen with every
// line of its text inside its label.
class MeasuredErrorBoxes : public ErrorBoxWatcher
{
public:
    QStringList problems;

protected:
    void handle(QWidget *window) override
    {
        auto *box = qobject_cast<QMessageBox *>(window);
        const auto *label = box ? box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")) : nullptr;
        if (box && label) {
            const QRect screen = box->screen()->availableGeometry();
            const QRect frame = box->frameGeometry();
            if (frame.width() > screen.width() || frame.height() > screen.height())
                problems << QStringLiteral("a box of %1 x %2 on a screen of %3 x %4")
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(screen.width())
                                .arg(screen.height());
            const QFontMetrics metrics = label->fontMetrics();
            for (const QString &line : label->text().split(QLatin1Char('\n')))
                if (metrics.horizontalAdvance(line) > label->contentsRect().width())
                    problems << QStringLiteral("a line of %1 pixels in a label of %2: %3")
                                    .arg(metrics.horizontalAdvance(line))
                                    .arg(label->contentsRect().width())
                                    .arg(line.left(40));
        }
        ErrorBoxWatcher::handle(window);
    }
};

} // namespace

class TestAppDir : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString home; // HOME for the player
    QString exe;  // the executable's folder
    QByteArray savedHome, savedDataHome;
    bool hadHome = false, hadDataHome = false;

    QString path(const QString &name) const { return tmp->filePath(name); }
    QString playerFolder() const { return home + QStringLiteral("/.local/share/pexilon/"); }

private Q_SLOTS:
    void initTestCase()
    {
        hadHome = qEnvironmentVariableIsSet("HOME");
        savedHome = qgetenv("HOME");
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        savedDataHome = qgetenv("XDG_DATA_HOME");
    }
    void cleanupTestCase()
    {
        if (hadHome)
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
        // The test may have left read-only folders, and names that are not UTF-8 (which Qt's own
        // removal cannot name): make everything removable again, and remove it byte for byte.
        if (tmp) {
            QProcess::execute(QStringLiteral("chmod"),
                              { QStringLiteral("-R"), QStringLiteral("u+rwX"), tmp->path() });
            QProcess::execute(QStringLiteral("rm"), { QStringLiteral("-rf"), tmp->path() });
        }
        tmp.reset();
    }

    void playerFolderFollowsTheXdgRules()
    {
        QCOMPARE(pex::playerDataDir(), playerFolder());
        const QString dataHome = path(QStringLiteral("data-home"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        QCOMPARE(pex::playerDataDir(), dataHome + QStringLiteral("/pexilon/"));
        // A relative path is invalid by those rules and ignored, whatever the working folder; so is
        // the root folder, which would put the game's folder right below it.
        for (const char *ignored : { "data-home", "", "/", "//" }) {
            qputenv("XDG_DATA_HOME", ignored);
            QCOMPARE(pex::playerDataDir(), playerFolder());
        }
    }

    // Without a usable HOME (unset, empty, relative or the root folder: a service, `env -i`, a cron
    // job) the home is the one the password database gives the user, never a folder right below
    // the root folder.
    void homeFromThePasswordDatabase_data()
    {
        QTest::addColumn<QByteArray>("homeVariable"); // null: unset
        QTest::addColumn<bool>("asPlayer");
        QTest::newRow("unset, root") << QByteArray() << false;
        QTest::newRow("empty, root") << QByteArray("") << false;
        QTest::newRow("relative, root") << QByteArray("home") << false;
        QTest::newRow("the root folder, root") << QByteArray("/") << false;
        QTest::newRow("unset, a player") << QByteArray() << true;
        QTest::newRow("relative, a player") << QByteArray("home") << true;
    }
    void homeFromThePasswordDatabase()
    {
        QFETCH(QByteArray, homeVariable);
        QFETCH(bool, asPlayer);
        if (homeVariable.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", homeVariable);
        std::optional<AsOrdinaryUser> user;
        if (asPlayer)
            user.emplace();
        const QString expected = passwordHome();
        QVERIFY(expected.startsWith(QLatin1Char('/')) && expected != QLatin1String("/"));
        QCOMPARE(pex::homeDir(), expected);
        QCOMPARE(pex::playerDataDir(), expected + QStringLiteral("/.local/share/pexilon/"));
        QVERIFY(!pex::playerDataDir().startsWith(QLatin1String("//")));
    }

    // An installed copy is known by the desktop entry its install put beside it, whatever the
    // prefix: the package's /usr, another prefix, a copy staged below DESTDIR. The build folder and a
    // copy of the program alone are no installed copies.
    void installedCopyIsKnownByItsInstall_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("installed");
        QTest::newRow("prefix/games with prefix/share") << "prefix/games" << true;
        QTest::newRow("below DESTDIR") << "stage/usr/games" << true;
        QTest::newRow("a copy of the program alone") << "alone" << false;
        QTest::newRow("the entry is a folder") << "folder/games" << false;
    }
    void installedCopyIsKnownByItsInstall()
    {
        QFETCH(QString, layout);
        QFETCH(bool, installed);
        const QString games = path(layout);
        QVERIFY(QDir().mkpath(games));
        const QString applications = games + QStringLiteral("/../share/applications");
        const QString entry = applications + QStringLiteral("/io.github.pexilon.pexilon.desktop");
        if (layout != QLatin1String("alone")) {
            QVERIFY(QDir().mkpath(applications));
            if (layout.startsWith(QLatin1String("folder")))
                QVERIFY(QDir().mkdir(entry));
            else
                writeBytes(entry, "[Desktop Entry]\n");
        }
        QCOMPARE(pex::isInstalledCopy(games), installed);
        QCOMPARE(pex::isInstalledCopy(games + QLatin1Char('/')), installed);
        QVERIFY(!pex::isInstalledCopy(QFileInfo(QStringLiteral(PEXILON_GAME)).path()));
    }

    // An installed copy keeps its files in the player's folder, root's copy too, though it could
    // write beside itself. Files an administrator put in the seed folder are the first start's
    // starting point, copied once and never written; what stands beside an installed copy (an older
    // version's records of root, say) seeds nobody. A copy that is not installed (a read-only share)
    // starts from the files beside it.
    void installedCopies_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<QString>("prepared"); // where data.ini and score.dat stand, read-only
        QTest::addColumn<bool>("seeded");
        QTest::newRow("installed, run by root") << true << 0755 << true << "none" << false;
        QTest::newRow("installed, run by root, files beside it") << true << 0755 << true << "beside" << false;
        QTest::newRow("installed, run by a player, files beside it")
            << true << 0755 << false << "beside" << false;
        QTest::newRow("installed, run by root, administrator's files")
            << true << 0755 << true << "seed" << true;
        QTest::newRow("installed, run by a player, administrator's files")
            << true << 0755 << false << "seed" << true;
        QTest::newRow("read-only share, prepared files") << false << 0555 << false << "beside" << true;
    }
    void installedCopies()
    {
        QFETCH(bool, installed);
        QFETCH(int, folderMode);
        QFETCH(bool, asRoot);
        QFETCH(QString, prepared);
        QFETCH(bool, seeded);
        const QByteArray ini("[sets]\r\nhard=1\r\npl1=Class\r\n");
        const QByteArray score = QByteArray(800, 'r') + QByteArray("\x07\0\0\0", 4);
        const QString seed = path(QStringLiteral("etc-pexilon"));
        QVERIFY(QDir().mkdir(seed));
        const QString preparedIn = prepared == QLatin1String("seed") ? seed : exe;
        if (prepared != QLatin1String("none")) {
            writeBytes(preparedIn + QStringLiteral("/data.ini"), ini);
            writeBytes(preparedIn + QStringLiteral("/score.dat"), score);
            setMode(preparedIn + QStringLiteral("/data.ini"), 0444);
            setMode(preparedIn + QStringLiteral("/score.dat"), 0444);
        }
        setMode(exe, mode_t(folderMode));
        const QStringList before = entries(exe);
        auto choose = [&] {
            std::optional<AsOrdinaryUser> user;
            if (!asRoot)
                user.emplace();
            return pex::chooseDataDir(exe, installed, installed ? seed : exe);
        };
        QCOMPARE(choose(), playerFolder());
        QCOMPARE(entries(exe), before);
        QCOMPARE(fileBytes(playerFolder() + QStringLiteral("data.ini")), seeded ? ini : NoFile);
        QCOMPARE(fileBytes(playerFolder() + QStringLiteral("score.dat")), seeded ? score : NoFile);
        if (!seeded)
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
        QTest::addColumn<QString>("scoreDat"); // none, writable, read-only, folder, link, device
        QTest::addColumn<bool>("beside");
        QTest::newRow("writable folder") << 0777 << "none" << true;
        QTest::newRow("writable folder, read-only score.dat") << 0777 << "read-only" << true;
        QTest::newRow("read-only folder") << 0555 << "none" << false;
        QTest::newRow("read-only folder, writable score.dat") << 0555 << "writable" << true;
        QTest::newRow("read-only folder, read-only score.dat") << 0555 << "read-only" << false;
        QTest::newRow("read-only folder, score.dat is a folder") << 0555 << "folder" << false;
        QTest::newRow("read-only folder, score.dat links to a writable file") << 0555 << "link" << true;
        // A device takes every write and keeps nothing: no place for the records.
        QTest::newRow("read-only folder, score.dat links to the null device") << 0555 << "device" << false;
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
        } else if (scoreDat == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), score));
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
            chosen = pex::chooseDataDir(exe, false, exe);
        }
        setMode(exe, 0755);
        QCOMPARE(chosen, beside ? exe + QLatin1Char('/') : playerFolder());
        // The player's folder is made only when it is chosen, and is the player's alone, as are the
        // folders above it that were made for it.
        QCOMPARE(QFileInfo(playerFolder()).isDir(), !beside);
        if (!beside)
            for (const QString &made :
                 { home + QStringLiteral("/.local"), home + QStringLiteral("/.local/share"), playerFolder() })
                QCOMPARE(modeOf(made), mode_t(0700));
        // Judging the folder leaves nothing in it.
        QCOMPARE(entries(exe), before);
    }

    // A data folder whose name is not UTF-8 (the environment gives bytes) is made and used under
    // that very name, and no other.
    void folderNamesAreBytes()
    {
        const QByteArray base = QFile::encodeName(home);
        const QByteArray dataHome = base + "/d\xff\xfe";
        qputenv("XDG_DATA_HOME", dataHome);
        setMode(exe, 0555);
        QString chosen;
        {
            AsOrdinaryUser user;
            if (folderTakesNewFiles(exe))
                QSKIP("a read-only folder still takes new files for this user");
            chosen = pex::chooseDataDir(exe, false, exe);
        }
        QVERIFY(::mkdir(dataHome.constData(), 0777) != 0 && errno == EEXIST); // it was made
        QCOMPARE(entryBytes(base).contains(QByteArray("d\xff\xfe")), true);
        for (const QByteArray &name : entryBytes(base))
            QVERIFY2(!name.contains("\xef\xbf\xbd"), name.constData()); // no U+FFFD in place of a byte
        const pex::UseDataFiles files(chosen);
        pex::IniFile(pex::dataDir() + QStringLiteral("data.ini"))
            .writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1);
        QCOMPARE(bytesAt(dataHome + "/pexilon/data.ini"), QByteArray("[sets]\r\nhard=1\r\n"));
    }

    // The choice is made whole: both files go to the player's folder, and it works for him.
    void installedGameKeepsBothFilesInThePlayerFolder()
    {
        setMode(exe, 0555);
        ErrorBoxWatcher boxes;
        FormFixture fx;
        std::optional<pex::UseDataFiles> files;
        {
            AsOrdinaryUser user;
            if (folderTakesNewFiles(exe))
                QSKIP("a read-only folder still takes new files for this user");
            files.emplace(pex::chooseDataDir(exe, false, exe));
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

    // A player's folder that cannot be made: the errors name the real path of the file, shown
    // readably (a byte that is no UTF-8 as \xHH), and a path too long for the screen is broken into
    // lines that fit it, or shortened in its middle.
    // No home at all (HOME unset, and a user the password database does not know): no folder, so
    // that every access fails with "Invalid filename" and nothing is written anywhere else, not beside
    // an installed copy or a read-only one either.
    void noHomeNoFolder()
    {
        if (!runAsRoot())
            QSKIP("needs root to take on a user the password database does not know");
        qunsetenv("HOME");
        setMode(exe, 0555);
        const QStringList before = entries(exe);
        QStringList chosen;
        {
            AsOrdinaryUser unknown(54321);
            for (const bool installed : { false, true })
                chosen << pex::chooseDataDir(exe, installed, exe);
        }
        QCOMPARE(chosen, QStringList({ QString(), QString() }));
        QCOMPARE(entries(exe), before);
    }

    void errorsNameThePlayerFolder_data()
    {
        QTest::addColumn<QByteArray>("dataHome"); // below the home, which the player may not write
        QTest::addColumn<QString>("shown");
        QTest::newRow("the usual folder") << QByteArray() << "<home>/.local/share/pexilon/";
        QTest::newRow("a name that is no UTF-8") << QByteArray("/d\xff\xfe") << "<home>/d\\xff\\xfe/pexilon/";
        QByteArray deep;
        while (deep.size() < 4000)
            deep += '/' + QByteArray(199, char('a' + deep.size() % 26));
        QTest::newRow("4000 characters") << deep << QString::fromLatin1("<home>" + deep + "/pexilon/");
    }
    void errorsNameThePlayerFolder()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, shown);
        shown.replace(QLatin1String("<home>"), home);
        if (!dataHome.isNull())
            qputenv("XDG_DATA_HOME", QFile::encodeName(home) + dataHome);
        setMode(exe, 0555);
        setMode(home, 0555);
        MeasuredErrorBoxes boxes;
        FormFixture fx;
        std::optional<pex::UseDataFiles> files;
        QString chosen;
        {
            AsOrdinaryUser user;
            if (folderTakesNewFiles(exe) || folderTakesNewFiles(home))
                QSKIP("a read-only folder still takes new files for this user");
            chosen = pex::chooseDataDir(exe, false, exe);
            files.emplace(chosen);
            pex::MainWindow *w = fx.create();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // The records file could not be made either; the start-up's error names it.
            QCOMPARE(boxes.texts().size(), 1);
            QVERIFY(showsWhole(boxes.texts().value(0), QStringLiteral("Invalid filename: "), shown,
                               "score.dat."));
            boxes.clear();
            QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
        }
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(
            showsWhole(boxes.texts().value(0), QStringLiteral("Unable to write to "), shown, "data.ini."));
        QVERIFY2(boxes.problems.isEmpty(), qPrintable(boxes.problems.join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(chosen));
        QCOMPARE(entries(exe), QStringList());
        QCOMPARE(entries(home), QStringList());
    }

    // A settings file over the size bound is not read, and the start-up says so (the records load as
    // ever); a change of a setting is then refused as for any file that cannot be written, the file
    // left as it was.
    void settingsFileOverTheBound()
    {
        ErrorBoxWatcher boxes;
        FormFixture fx;
        const QString ini = fx.path(QStringLiteral("data.ini"));
        QByteArray big = "[sets]\r\nhard=1\r\nnabor=3\r\n;";
        big += QByteArray(pex::MaxFileBytes + 1 - big.size() - 2, 'x') + "\r\n";
        writeBytes(ini, big);
        const QByteArray score = QByteArray(800, 'r') + QByteArray("\x05\0\0\0", 4);
        writeBytes(fx.path(QStringLiteral("score.dat")), score);
        pex::MainWindow *w = fx.create();
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(boxes.texts().value(0).remove(QLatin1Char('\n')),
                 QStringLiteral("The settings file is larger than 65536 bytes and was not read; no change "
                                "of a setting is saved until it is made smaller or removed: ") +
                     ini + QLatin1Char('.'));
        QVERIFY(ui::radioGroup(w, "skill")->item(0)->isChecked());
        QVERIFY(ui::radioGroup(w, "nabor")->item(0)->isChecked());
        QCOMPARE(pex::scoreRecordBytes(ui::recordsOf(w).scores()), score);
        boxes.clear();
        QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
        QCOMPARE(boxes.texts(),
                 QStringList{ QStringLiteral("Unable to write to ") + ini + QLatin1Char('.') });
        QCOMPARE(fileBytes(ini), big);
    }

    // The real program, started as a player starts it, or as root.
    void realProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("portable: the player's own folder") << "portable";
        QTest::newRow("portable, in a folder whose name is no UTF-8") << "portable, not UTF-8";
        QTest::newRow("prepared: read-only folder, writable files") << "prepared";
        QTest::newRow("installed with a prefix given at install time") << "prefix";
        QTest::newRow("installed below DESTDIR") << "destdir";
        QTest::newRow("installed, run by root") << "prefix, root";
        // What seeds the player's folder: a copy that is not installed, in a read-only share, starts
        // from the files beside it; an installed copy never from files beside itself.
        QTest::newRow("read-only share with prepared files") << "share";
        QTest::newRow("installed, files beside it") << "prefix, files beside";
    }

    void realProgram()
    {
        QFETCH(QString, how);
        const bool asRoot = how.endsWith(QLatin1String("root"));
        if (asRoot && ::geteuid() != 0)
            QSKIP("needs root");
        QString game;
        QByteArray folder; // the executable's folder, as bytes
        if (how.startsWith(QLatin1String("prefix")) || how == QLatin1String("destdir")) {
            // Installed as an administrator does it, with the prefix given at install time only (the
            // build was configured with another one), or staged below DESTDIR for a package.
            QProcess install;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            QString prefix = path(QStringLiteral("prefix"));
            if (how == QLatin1String("destdir")) {
                env.insert(QStringLiteral("DESTDIR"), path(QStringLiteral("stage")));
                prefix = QStringLiteral("/usr/local/pexilon-test-prefix");
            }
            install.setProcessEnvironment(env);
            install.start(QStringLiteral(PEXILON_CMAKE),
                          { QStringLiteral("--install"), QStringLiteral(PEXILON_BUILD_DIR),
                            QStringLiteral("--prefix"), prefix });
            QVERIFY(install.waitForFinished(120000));
            QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
            game = how == QLatin1String("destdir")
                       ? path(QStringLiteral("stage")) + prefix + QStringLiteral("/games/pexilon")
                       : prefix + QStringLiteral("/games/pexilon");
            QVERIFY2(QFileInfo(game).isExecutable(), qPrintable(game));
            folder = QFile::encodeName(QFileInfo(game).path());
            // A folder anyone may write: only knowing itself installed keeps the game out of it.
            setMode(QFileInfo(game).path(), 0777);
        } else {
            game = copyGame(QStringLiteral(PEXILON_GAME), exe);
            QVERIFY(!game.isEmpty());
            folder = QFile::encodeName(exe);
        }
        const QString tmpDir = path(QStringLiteral("tmp"));
        QVERIFY(QDir().mkdir(tmpDir) && giveToOrdinaryUser(tmpDir));
        const QByteArray stored("[sets]\r\nhard=7\r\n"), rewritten("[sets]\r\nhard=1\r\n");
        if (how == QLatin1String("read-only")) {
            setMode(exe, 0555);
        } else if (how.startsWith(QLatin1String("portable"))) {
            QVERIFY(giveToOrdinaryUser(exe));
            writeBytes(exe + QStringLiteral("/data.ini"), stored);
            QVERIFY(giveToOrdinaryUser(exe + QStringLiteral("/data.ini")));
            if (how.endsWith(QLatin1String("UTF-8"))) {
                // The folder takes its name as bytes; the game is started through a link of an
                // ordinary name, and finds its own folder from the system.
                folder = QFile::encodeName(path(QStringLiteral("game"))) + "\xff";
                QVERIFY(::rename(QFile::encodeName(exe).constData(), folder.constData()) == 0);
                game = path(QStringLiteral("start-game"));
                QVERIFY(::symlink((folder + "/pexilon").constData(), QFile::encodeName(game).constData()) ==
                        0);
            }
        } else if (how == QLatin1String("share") || how == QLatin1String("prefix, files beside")) {
            const QString beside = QFileInfo(game).path();
            writeBytes(beside + QStringLiteral("/data.ini"), "[sets]\r\npl1=Class\r\n");
            writeBytes(beside + QStringLiteral("/score.dat"),
                       QByteArray(800, 'p') + QByteArray("\x03\0\0\0", 4));
            setMode(beside + QStringLiteral("/data.ini"), 0444);
            setMode(beside + QStringLiteral("/score.dat"), 0444);
            setMode(beside, 0555);
        } else if (how == QLatin1String("prepared")) {
            writeBytes(exe + QStringLiteral("/data.ini"), stored);
            writeBytes(exe + QStringLiteral("/score.dat"),
                       QByteArray(800, '\0') + QByteArray("\x01\0\0\0", 4));
            setMode(exe + QStringLiteral("/data.ini"), 0666);
            setMode(exe + QStringLiteral("/score.dat"), 0666);
            setMode(exe, 0555);
        }
        const QList<QByteArray> besideBefore = entryBytes(folder);
        const QString ownScore = playerFolder() + QStringLiteral("score.dat");
        const QString ownIni = playerFolder() + QStringLiteral("data.ini");
        const QProcessEnvironment env = playerEnvironment(home, tmpDir);
        if (asRoot)
            setMode(home, 0700); // root's own home, which root may write as ever
        // Runs the game until its start-up has left what `done` looks for, then ends it.
        auto runUntil = [&](const std::function<bool()> &done) {
            QProcess p;
            if (asRoot) {
                p.setProgram(game);
                p.setWorkingDirectory(QDir::rootPath());
                p.setProcessEnvironment(env);
                p.start();
            } else {
                startGame(p, game, env);
            }
            QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
            QTRY_VERIFY_WITH_TIMEOUT(done() || p.state() == QProcess::NotRunning, 20000);
            QCOMPARE(p.state(), QProcess::Running);
            p.kill();
            p.waitForFinished();
        };

        if (how == QLatin1String("share") || how == QLatin1String("prefix, files beside")) {
            const bool seeded = how == QLatin1String("share");
            const QString beside = QString::fromLocal8Bit(folder);
            runUntil([&] { return fileBytes(ownScore).size() == 804; });
            QCOMPARE(fileBytes(ownScore) == fileBytes(beside + QStringLiteral("/score.dat")), seeded);
            QCOMPARE(fileBytes(ownIni) == fileBytes(beside + QStringLiteral("/data.ini")), seeded);
            QCOMPARE(entryBytes(folder), besideBefore);
        } else if (how == QLatin1String("read-only") || how.startsWith(QLatin1String("prefix")) ||
                   how == QLatin1String("destdir")) {
            // The first start makes the player's folder and the records file in it.
            runUntil([&] { return fileBytes(ownScore).size() == 804; });
            QCOMPARE(modeOf(playerFolder()), mode_t(0700));
            QCOMPARE(entryBytes(folder), besideBefore);
            // The next one reads the settings there: a stored value that needs writing back is
            // rewritten in that file.
            writeBytes(ownIni, stored);
            if (!asRoot)
                QVERIFY(giveToOrdinaryUser(ownIni));
            runUntil([&] { return fileBytes(ownIni) == rewritten; });
            QCOMPARE(entryBytes(folder), besideBefore);
        } else {
            runUntil([&] {
                return bytesAt(folder + "/data.ini") == rewritten &&
                       bytesAt(folder + "/score.dat").size() == 804;
            });
            QVERIFY(!QFileInfo::exists(playerFolder()));
            QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local")));
        }
    }
};

QTEST_MAIN(TestAppDir)
#include "tst_appdir.moc"
