// The program's end on SIGTERM, SIGINT and SIGHUP, and its deafness to Qt's command-line options.
//
// Each case runs a child process: this test program started again with "--child <moment> <folder>"
// builds the real main window with its data files in that folder, as the program's entry does,
// plays up to the moment (idle, the pause of a miss, a row shift, the synchronous fanfare, a modal
// window open) and prints a line when it is there. The test then sends the signal and looks at what
// a user would see: the program gone within a second, exit code 0, the data files whole.
// The last cases run the real pexilon executable.
#include "app/form1.h"
#include "game/state.h"
#include "platform/appdir.h"
#include "platform/inifile.h"
#include "platform/modal.h"
#include "platform/resources.h"
#include "platform/signals.h"
#include "platform/sound.h"
#include "records/scorefile.h"
#include "support/filetools.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{

// ---------------------------------------------------------------------------------------------
// The child: the real main window driven to one moment.

// Written with write(2): the fanfare's moment is told from a thread while the GUI thread is blocked.
void tell(const char *line)
{
    const std::string text = std::string(line) + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
}

void clickOn(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    // Tile clicks are handled from the event loop: this runs the whole handling, its waits too.
    QCoreApplication::processEvents();
}

std::pair<int, int> findTiles(bool samePicture)
{
    for (int a = 1; a <= 40; ++a)
        for (int b = a + 1; b <= 40; ++b)
            if (Tiles[a] && !Tiles[a]->isHidden() && Tiles[b] && !Tiles[b]->isHidden() &&
                (DealtTags[a] == DealtTags[b]) == samePicture)
                return { a, b };
    return { 0, 0 };
}

bool aRowIsShifting()
{
    for (int p = 1; p <= 40; ++p)
        if (Tiles[p] && (Tiles[p]->x() - 20) % 38 != 0)
            return true;
    return false;
}

QString activeModalName()
{
    QWidget *m = QApplication::activeModalWidget();
    return m ? m->objectName() : QString();
}

int runChild(const QString &moment, const QString &folder)
{
    static char name[] = "tst_signals";
    int qtArgc = 1;
    char *qtArgv[] = { name, nullptr };
    QApplication app(qtArgc, qtArgv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // As the program's entry does it: the handlers first, then the sound library starts.
    pex::endOnQuitSignals();
    pex::res::registerFonts();
    pex::setExeDirForTests(folder);
    pex::prepareSound();
    // The sound library is up (its own start-up has run, as in a game that has been on for a while)
    // unless the case plays without a sound device.
    pex::soundDeviceOpen(5000);

    TForm1 form;
    form.show();
    // Every case writes a setting first, so that data.ini exists and can be checked afterwards.
    form.Edit3->setTextByCode(QStringLiteral("Signal"));

    std::function<bool()> there; // true once the moment has come
    std::thread fanfareWatch;
    QTimer::singleShot(0, &form, [&] {
        auto deal = [&](bool hard) {
            if (hard)
                clickOn(form.skill->item(1));
            clickOn(form.Button1);
        };
        if (moment == QLatin1String("idle")) {
            there = [&] { return form.isVisible(); };
        } else if (moment == QLatin1String("miss-pause")) {
            deal(false);
            auto [a, b] = findTiles(false);
            clickOn(Tiles[a]);
            QTest::mouseClick(Tiles[b], Qt::LeftButton); // handled from the loop: the half-second begins
            there = [] { return !InputEnabled; };
        } else if (moment == QLatin1String("row-shift")) {
            deal(true);
            auto [a, b] = findTiles(true);
            clickOn(Tiles[a]);
            QTest::mouseClick(Tiles[b], Qt::LeftButton); // the pair, its fanfare, then the shift
            there = [] { return aRowIsShifting(); };
        } else if (moment == QLatin1String("fanfare")) {
            deal(false);
            auto [a, b] = findTiles(true);
            clickOn(Tiles[a]);
            // The click's own sound ends first, so that the next sound heard is the fanfare.
            while (pex::soundPlaying())
                QTest::qWait(5);
            fanfareWatch = std::thread([] {
                while (!pex::soundPlaying())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                tell("there");
            });
            QTest::mouseClick(Tiles[b], Qt::LeftButton);
            return;
        } else if (moment == QLatin1String("records")) {
            QTest::mouseClick(form.Button10, Qt::LeftButton);
            return; // the records window is open; the timer below tells it from inside its loop
        } else if (moment == QLatin1String("records-after-game")) {
            deal(false);
            for (int i = 0; i < 19; ++i) {
                auto [a, b] = findTiles(true);
                clickOn(Tiles[a]);
                clickOn(Tiles[b]);
            }
            auto [a, b] = findTiles(true);
            clickOn(Tiles[a]);
            QTest::mouseClick(Tiles[b], Qt::LeftButton); // a perfect game: a record, its window opens
        } else if (moment == QLatin1String("help")) {
            QTest::mouseClick(form.Button6, Qt::LeftButton);
            return;
        } else if (moment == QLatin1String("authors")) {
            QTest::mouseClick(form.Button5, Qt::LeftButton);
            return;
        }
    });
    if (moment == QLatin1String("records") || moment == QLatin1String("records-after-game"))
        there = [] { return activeModalName() == QLatin1String("Form4"); };
    else if (moment == QLatin1String("help"))
        there = [] { return activeModalName() == QLatin1String("Form3"); };
    else if (moment == QLatin1String("authors"))
        there = [] { return activeModalName() == QLatin1String("AvtoryForm"); };

    // Runs in every loop, the nested ones of waits and modal windows too.
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &form, [&] {
        if (there && there()) {
            look.stop();
            tell("there");
        }
    });
    look.start();

    if (!pex::terminating())
        app.exec();

    int windowsLeft = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &form && w->isVisible())
            ++windowsLeft;
    tell(qPrintable(QStringLiteral("ended, windows left: %1").arg(windowsLeft)));
    if (fanfareWatch.joinable())
        fanfareWatch.join();
    pex::shutdownSound();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The test.

// Started as from a desktop session: none of the three signals ignored, whatever the test's own
// parent (a script's background job ignores SIGINT) left to it.
void defaultSignals()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
}

// No display and no sound card needed.
QProcessEnvironment headless()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    return env;
}

struct Ended {
    bool finished = false;
    qint64 ms = 0;
    QByteArray out, err;
};

// Reads the process's output until the line comes, the process ends or the time is up.
bool waitForLine(QProcess &p, QByteArray &out, const QByteArray &line, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!out.contains(line)) {
        if (t.elapsed() > timeoutMs || p.state() == QProcess::NotRunning)
            return false;
        p.waitForReadyRead(50);
        out += p.readAllStandardOutput();
    }
    return true;
}

// Sends the signal and waits for the end.
Ended signalAndWait(QProcess &p, int sig, QByteArray out)
{
    Ended e;
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(p.processId()), sig);
    e.finished = p.waitForFinished(5000);
    e.ms = clock.elapsed();
    if (!e.finished) {
        p.kill();
        p.waitForFinished();
    }
    e.out = out + p.readAllStandardOutput();
    e.err = p.readAllStandardError();
    return e;
}

// /proc/<pid>/status tells which signals the process catches.
bool catches(qint64 pid, int sig)
{
    const QByteArray status = fileBytes(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT

    void checkEnd(const Ended &e, QProcess &p)
    {
        QVERIFY2(e.finished, "still running a few seconds after the signal:\n" + e.err);
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, "ended by the signal itself:\n" + e.err);
        QCOMPARE(p.exitCode(), 0);
        qInfo("ended %lld ms after the signal", e.ms);
        QVERIFY2(e.ms < 1000, qPrintable(QStringLiteral("ended %1 ms after the signal").arg(e.ms)));
    }

private Q_SLOTS:
    void endsAtEveryMoment_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("sig");
        const QStringList moments = { "idle",    "miss-pause",         "row-shift", "fanfare",
                                      "records", "records-after-game", "help",      "authors" };
        for (const QString &m : moments)
            QTest::newRow(qPrintable(m + QStringLiteral(" SIGTERM"))) << m << SIGTERM;
        for (const char *m : { "idle", "miss-pause", "fanfare", "records" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1 SIGINT").arg(QLatin1String(m)))) << m << SIGINT;
            QTest::newRow(qPrintable(QStringLiteral("%1 SIGHUP").arg(QLatin1String(m)))) << m << SIGHUP;
        }
    }

    void endsAtEveryMoment()
    {
        QFETCH(QString, moment);
        QFETCH(int, sig);
        QTemporaryDir dir;
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({ QStringLiteral("--child"), moment, dir.path() });
        child.setProcessEnvironment(headless());
        child.setChildProcessModifier(defaultSignals);
        child.start();
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // A whole game of twenty pairs with their fanfares comes before the records window.
        const bool there = waitForLine(child, out, "there\n", 60000);
        if (!there) {
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(there, "never came to the moment:\n" + out + child.readAllStandardError());

        const Ended e = signalAndWait(child, sig, out);
        checkEnd(e, child);
        if (QTest::currentTestFailed())
            return;
        // Every window closed on the way out.
        QVERIFY2(e.out.contains("ended, windows left: 0\n"), e.out);

        // The data files are whole: data.ini holds the setting written, score.dat its 804 bytes
        // (with the new record after a perfect game), and no temporary file is left beside them.
        const QByteArray ini = fileBytes(dir.filePath(QStringLiteral("data.ini")));
        QCOMPARE(pex::ini::findValue(ini, "sets", "pl1").value_or("(missing)"), QByteArray("Signal"));
        QVERIFY(ini.endsWith("\r\n"));
        if (moment == QLatin1String("row-shift"))
            QCOMPARE(pex::ini::findValue(ini, "sets", "hard").value_or("(missing)"), QByteArray("1"));
        const QByteArray score = fileBytes(dir.filePath(QStringLiteral("score.dat")));
        QCOMPARE(score.size(), 804);
        TScoreRecord expected = DefaultScoreRecord();
        if (moment == QLatin1String("records-after-game"))
            EnterResult(expected.Table.Slots[SlotIndex(false, 0)], 0, CopyName12(QStringLiteral("Signal")));
        QCOMPARE(score, ScoreRecordBytes(expected));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({ "data.ini", "score.dat" }));
    }

    // A signal that the program was started with ignored (nohup, a script's background job)
    // stays ignored: the program goes on, and ends on the next signal it does take.
    void ignoredSignalStaysIgnored()
    {
        QTemporaryDir dir;
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({ QStringLiteral("--child"), QStringLiteral("idle"), dir.path() });
        child.setProcessEnvironment(headless());
        child.setChildProcessModifier([] {
            defaultSignals();
            ::signal(SIGHUP, SIG_IGN);
        });
        child.start();
        QByteArray out;
        QVERIFY(waitForLine(child, out, "there\n", 20000));
        ::kill(pid_t(child.processId()), SIGHUP);
        QVERIFY(!child.waitForFinished(300));
        const Ended e = signalAndWait(child, SIGTERM, out);
        checkEnd(e, child);
    }

    // The real program under the offscreen platform, started with options that Qt would read from
    // a command line: it reads none (an unknown platform would stop it at once), and SIGTERM
    // ends it with code 0, also while the start-up shows an error box (the box's loop takes the
    // signal before the main loop has begun).
    void theProgramReadsNoCommandLineAndEndsOnSigterm_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("errorAtStart"); // score.dat cannot be read: an error box before the main loop
        QTest::newRow("no arguments") << QStringList() << false;
        QTest::newRow("Qt's options") << QStringList({ "-platform", "no-such-platform", "-reverse", "-style",
                                                       "windows", "-widgetcount" })
                                      << false;
        QTest::newRow("error box at start-up") << QStringList() << true;
    }

    void theProgramReadsNoCommandLineAndEndsOnSigterm()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, errorAtStart);
        // A copy of its own, so that its data files go into a fresh folder beside it.
        QTemporaryDir dir;
        if (errorAtStart)
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("score.dat")));
        const QString exe = dir.filePath(QStringLiteral("pexilon"));
        QVERIFY(QFile::copy(QStringLiteral(PEXILON_EXECUTABLE), exe));
        QProcess program;
        program.setProgram(exe);
        program.setArguments(arguments);
        program.setProcessEnvironment(headless());
        program.setChildProcessModifier(defaultSignals);
        program.start();
        QVERIFY(program.waitForStarted());
        // Up: the records file made at start-up, and SIGTERM caught (by the program, or by the
        // sound library's own handler where the program leaves it that).
        QElapsedTimer t;
        t.start();
        while (!(QFile::exists(dir.filePath(QStringLiteral("score.dat"))) &&
                 catches(program.processId(), SIGTERM)) &&
               program.state() == QProcess::Running && t.elapsed() < 20000)
            QTest::qWait(20);
        QVERIFY2(program.state() == QProcess::Running, "did not start:\n" + program.readAllStandardError());
        const Ended e = signalAndWait(program, SIGTERM, program.readAllStandardOutput());
        checkEnd(e, program);
        if (!errorAtStart)
            QCOMPARE(fileBytes(dir.filePath(QStringLiteral("score.dat"))),
                     ScoreRecordBytes(DefaultScoreRecord()));
        // Nothing that Qt prints for its own options ("-widgetcount" prints the count at the end).
        QVERIFY2(!e.err.contains("Widgets left"), e.err);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    TestSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signals.moc"
