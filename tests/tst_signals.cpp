// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's end on SIGTERM, SIGINT and SIGHUP, and its deafness to Qt's command-line options.
//
// Each case runs a child process: this test program started again with "--child <moment> <folder>"
// builds the real main window with its data files in that folder, as the program's entry does,
// plays up to the moment (idle, the pause of a miss, a row shift, the synchronous fanfare, a modal
// window open) and prints a line when it is there. The test then sends the signal and looks at what
// a user would see: the program gone within a second, exit code 0, the data files whole.
// The last cases run the real pexilon executable.
#include "app/mainwindow.h"
#include "game/board.h"
#include "platform/files/appdir.h"
#include "platform/files/fileio.h"
#include "platform/files/inifile.h"
#include "platform/media/resources.h"
#include "platform/process/modal.h"
#include "platform/process/signals.h"
#include "platform/sound/sound.h"
#include "records/scorefile.h"
#include "support/controls.h"
#include "support/filetools.h"
#include "support/gamewindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// ---------------------------------------------------------------------------------------------
// The child: the real main window driven to one moment.

// Written with write(2), unbuffered: the fanfare's moment is out before the sound holds the GUI thread.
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

std::pair<int, int> findTiles(const pex::Board &board, bool samePicture)
{
    for (int a = 1; a <= 40; ++a)
        for (int b = a + 1; b <= 40; ++b)
            if (board.tile(a) && !board.tile(a)->isHidden() && board.tile(b) && !board.tile(b)->isHidden() &&
                (board.game().picture(a) == board.game().picture(b)) == samePicture)
                return { a, b };
    return { 0, 0 };
}

bool aRowIsShifting(const pex::Board &board)
{
    for (int p = 1; p <= 40; ++p)
        if (board.tile(p) && (board.tile(p)->x() - 20) % 38 != 0)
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
    const pex::UseDataFiles files(folder);
    pex::prepareSound();
    // The sound library is up (its own start-up has run, as in a game that has been on for a while)
    // unless the case plays without a sound device.
    pex::soundDeviceOpen(5000);

    // The game's sounds go to the device, unless the case plays without hearing them. The fanfare's
    // moment is told as the synchronous sound begins, the GUI thread held by it from then on.
    bool unheard = false;
    bool tellTheFanfare = false;
    pex::MainWindow form(
        { .chance = nullptr, .sound = [&](const QString &, const QByteArray &wave, pex::PlayMode mode) {
             if (tellTheFanfare && mode == pex::PlayMode::Sync)
                 tell("there");
             if (!unheard)
                 pex::playWave(wave, mode);
         } });
    form.show();
    // Every case writes a setting first, so that data.ini exists and can be checked afterwards.
    ui::edit(&form, "Edit3")->setTextByCode(QStringLiteral("Signal"));

    std::function<bool()> there; // true once the moment has come
    QTimer::singleShot(0, &form, [&] {
        auto deal = [&](bool hard) {
            if (hard)
                clickOn(ui::radioGroup(&form, "skill")->item(1));
            clickOn(ui::button(&form, "Button1"));
        };
        if (moment == QLatin1String("idle")) {
            there = [&] { return form.isVisible(); };
        } else if (moment == QLatin1String("miss-pause")) {
            deal(false);
            auto [a, b] = findTiles(ui::boardOf(form), false);
            clickOn(ui::boardOf(form).tile(a));
            QTest::mouseClick(ui::boardOf(form).tile(b),
                              Qt::LeftButton); // handled from the loop: the half-second begins
            there = [&form] { return !ui::boardOf(form).game().inputEnabled(); };
        } else if (moment == QLatin1String("row-shift")) {
            deal(true);
            auto [a, b] = findTiles(ui::boardOf(form), true);
            clickOn(ui::boardOf(form).tile(a));
            QTest::mouseClick(ui::boardOf(form).tile(b),
                              Qt::LeftButton); // the pair, its fanfare, then the shift
            there = [&form] { return aRowIsShifting(ui::boardOf(form)); };
        } else if (moment == QLatin1String("fanfare")) {
            deal(false);
            auto [a, b] = findTiles(ui::boardOf(form), true);
            clickOn(ui::boardOf(form).tile(a));
            tellTheFanfare = true;
            QTest::mouseClick(ui::boardOf(form).tile(b), Qt::LeftButton);
            return;
        } else if (moment == QLatin1String("records")) {
            QTest::mouseClick(ui::button(&form, "Button10"), Qt::LeftButton);
            return; // the records window is open; the timer below tells it from inside its loop
        } else if (moment == QLatin1String("records-after-game")) {
            // The game before the window is played without hearing it: nineteen fanfares would
            // only take time. The window opens at the game's end all the same.
            unheard = true;
            deal(false);
            for (int i = 0; i < 19; ++i) {
                auto [a, b] = findTiles(ui::boardOf(form), true);
                clickOn(ui::boardOf(form).tile(a));
                clickOn(ui::boardOf(form).tile(b));
            }
            auto [a, b] = findTiles(ui::boardOf(form), true);
            clickOn(ui::boardOf(form).tile(a));
            QTest::mouseClick(ui::boardOf(form).tile(b),
                              Qt::LeftButton); // a perfect game: a record, its window opens
        } else if (moment == QLatin1String("save-waits")) {
            // Another copy holds the lock of the data files (another open file of the lock, which
            // locks out this one as another process would): the change of difficulty waits to save.
            const QByteArray lockPath =
                QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(pex::LockFileName));
            const int other = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (other < 0 || ::fcntl(other, F_OFD_SETLK, &fl) != 0)
                tell("could not take the lock");
            static bool saving = false;
            static int paints = 0;
            // Looked at from inside the save's wait: there once the window has painted in it.
            there = [] { return saving && paints >= 2; };
            // The window keeps painting while the save waits: asked to repaint every 20 ms, it
            // counts the paints that come.
            struct PaintCounter : QObject {
                bool eventFilter(QObject *, QEvent *e) override
                {
                    if (e->type() == QEvent::Paint && saving)
                        ++paints;
                    return false;
                }
            };
            static PaintCounter counter;
            form.installEventFilter(&counter);
            static QTimer repaint;
            QObject::connect(&repaint, &QTimer::timeout, &form, [&form] { form.update(); });
            repaint.start(20);
            saving = true;
            clickOn(ui::radioGroup(&form, "skill")->item(1));
            saving = false;
            repaint.stop();
            tell(qPrintable(QStringLiteral("paints while the save waited: %1").arg(paints)));
        } else if (moment == QLatin1String("help")) {
            QTest::mouseClick(ui::button(&form, "Button6"), Qt::LeftButton);
            return;
        } else if (moment == QLatin1String("authors")) {
            QTest::mouseClick(ui::button(&form, "Button5"), Qt::LeftButton);
            return;
        }
    });
    if (moment == QLatin1String("records") || moment == QLatin1String("records-after-game"))
        there = [] { return activeModalName() == QLatin1String("Form4"); };
    else if (moment == QLatin1String("help"))
        there = [] { return activeModalName() == QLatin1String("Form3"); };
    else if (moment == QLatin1String("authors"))
        there = [] { return activeModalName() == QLatin1String("AvtoryForm"); };

    // "ping" on stdin is answered with "pong": the test's way to see the program still at work.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &form, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            input.setEnabled(false);
        for (ssize_t i = 0; i + 4 <= n; ++i)
            if (std::memcmp(buffer + i, "ping", 4) == 0)
                tell("pong");
    });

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

    // The end hides every window at once; the game's own windows are gone by now as well.
    int windowsLeft = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &form && (w->isVisible() || qobject_cast<QDialog *>(w)))
            ++windowsLeft;
    tell(qPrintable(QStringLiteral("ended, windows left: %1").arg(windowsLeft)));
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
    qint64 ms = 0;    // from the signal to the end, on the wall clock
    qint64 ownMs = 0; // the same less the time the process waited for a CPU that others held
    QByteArray out, err;
};

// How long a process has waited, ready to run, for a CPU in all (the scheduler's run delay), in
// nanoseconds; -1 when it cannot be told.
qint64 runDelayNs(qint64 pid)
{
    const QList<QByteArray> fields = fileBytes(QStringLiteral("/proc/%1/schedstat").arg(pid)).split(' ');
    bool ok = false;
    const qint64 ns = fields.size() >= 2 ? fields[1].toLongLong(&ok) : -1;
    return ok ? ns : -1;
}

// The CPU time a process has used, in clock ticks, while it is asleep, from /proc/<pid>/stat;
// -1 when it is not asleep or cannot be read.
qint64 cpuTicksAsleep(qint64 pid)
{
    const QByteArray stat = fileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')'); // the name in brackets may hold spaces
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (close < 0 || fields.size() < 13 || fields[0] != "S")
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong(); // utime and stime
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

// One case of the test: a process started, the signal sent the moment it is ready, what came of it.
struct Case {
    enum Kind { Child, IgnoredHangup, Program };
    Kind kind = Child;
    QString moment; // Child and IgnoredHangup
    int sig = SIGTERM;
    QStringList arguments; // Program
    bool errorAtStart = false;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QProcess> process;
    QByteArray out;
    bool there = false; // it came to its moment
    bool signalled = false;
    int pongs = 0;         // IgnoredHangup: answers after the ignored SIGHUP
    qint64 lastTicks = -1; // Program: its CPU time when last looked at, while asleep
    int idleLooks = 0;     // Program: looks in a row that found it asleep, its CPU time unchanged
    QElapsedTimer sinceSignal;
    qint64 delayAtSignalNs = -1, lastDelayNs = -1; // runDelayNs() at the signal and when last read
    Ended ended;
    bool started = false;
    bool done = false;
};

// Runs the cases a few at a time and sends each its signal as soon as it is there: the moments
// that last only a moment (a miss's half-second, a row shift, the fanfare) are met while they last.
// Twenty processes starting at once on two cores would mostly measure each other's queue; a few at
// a time still overlap, and what the bound is checked against is the program's own time from the
// signal to its end: the wall time less the time it stood ready to run while other processes had the
// CPU (on a loaded machine, some hundreds of milliseconds).
class Cases : public QObject
{
public:
    static constexpr int AtOnce = 5;
    std::map<QString, std::unique_ptr<Case>> cases;

    Case &add(const QString &name, std::unique_ptr<Case> c) { return *(cases[name] = std::move(c)); }

    void runAll(int timeoutMs)
    {
        startMore();
        QTimer poll; // the real program tells nothing: it is looked at
        connect(&poll, &QTimer::timeout, this, [this] {
            for (auto &[name, c] : cases) {
                if (!c->started)
                    continue;
                if (c->kind == Case::Program)
                    look(*c);
                if (c->signalled && !c->done)
                    if (const qint64 d = runDelayNs(c->process->processId()); d >= 0)
                        c->lastDelayNs = d;
            }
        });
        poll.start(5);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs &&
               std::any_of(cases.begin(), cases.end(), [](const auto &e) { return !e.second->done; }))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        for (auto &[name, c] : cases)
            if (!c->done) {
                c->process->kill();
                c->process->waitForFinished();
                finish(*c);
            }
    }

private:
    void startMore()
    {
        int running = 0;
        for (auto &[name, c] : cases)
            running += c->started && !c->done;
        for (auto &[name, c] : cases)
            if (!c->started && running < AtOnce) {
                start(*c);
                ++running;
            }
    }

    void start(Case &c)
    {
        c.started = true;
        c.dir = std::make_unique<QTemporaryDir>();
        c.process = std::make_unique<QProcess>();
        QProcess &p = *c.process;
        if (c.kind == Case::Program) {
            // A copy of its own, so that its data files go into a fresh folder beside it.
            if (c.errorAtStart)
                QDir(c.dir->path()).mkdir(QStringLiteral("score.dat"));
            const QString exe = c.dir->filePath(QStringLiteral("pexilon"));
            QFile::copy(QStringLiteral(PEXILON_EXECUTABLE), exe);
            p.setProgram(exe);
            p.setArguments(c.arguments);
        } else {
            p.setProgram(QCoreApplication::applicationFilePath());
            p.setArguments({ QStringLiteral("--child"), c.moment, c.dir->path() });
        }
        p.setProcessEnvironment(headless());
        if (c.kind == Case::IgnoredHangup)
            p.setChildProcessModifier([] {
                defaultSignals();
                ::signal(SIGHUP, SIG_IGN);
            });
        else
            p.setChildProcessModifier(defaultSignals);
        connect(&p, &QProcess::readyReadStandardOutput, this, [this, &c] {
            c.out += c.process->readAllStandardOutput();
            look(c);
        });
        connect(&p, &QProcess::finished, this, [this, &c] { finish(c); });
        p.start();
    }

    void signal(Case &c, int sig)
    {
        c.signalled = true;
        c.delayAtSignalNs = c.lastDelayNs = runDelayNs(c.process->processId());
        c.sinceSignal.start();
        ::kill(pid_t(c.process->processId()), sig);
    }

    void look(Case &c)
    {
        if (c.done || (c.signalled && c.kind != Case::IgnoredHangup))
            return;
        if (c.kind == Case::Program) {
            // Up: the records file made at start-up (unless it cannot be), SIGTERM caught (by the
            // program, or by the sound library's own handler where the program leaves it that), and
            // waiting in an event loop, the main one or the start-up's error box: asleep, its CPU
            // time unchanged over 20 ms.
            const qint64 pid = c.process->processId();
            const qint64 ticks = c.process->state() == QProcess::Running ? cpuTicksAsleep(pid) : -1;
            c.idleLooks = ticks >= 0 && ticks == c.lastTicks ? c.idleLooks + 1 : 0;
            c.lastTicks = ticks;
            if (c.idleLooks >= 4 &&
                (c.errorAtStart || QFile::exists(c.dir->filePath(QStringLiteral("score.dat")))) &&
                catches(pid, SIGTERM)) {
                c.there = true;
                signal(c, SIGTERM);
            }
            return;
        }
        if (!c.there && c.out.contains("there\n")) {
            c.there = true;
            if (c.kind == Case::IgnoredHangup) {
                ::kill(pid_t(c.process->processId()), SIGHUP);
                c.process->write("ping\n");
            } else {
                signal(c, c.sig);
            }
            return;
        }
        // The ignored SIGHUP: two answers in a row show the program still at work after it (the
        // first could come from the same turn of its loop as the signal), then SIGTERM ends it.
        if (c.kind == Case::IgnoredHangup && c.there && !c.signalled) {
            const int pongs = int(c.out.count("pong\n"));
            if (pongs > c.pongs) {
                c.pongs = pongs;
                if (pongs < 2)
                    c.process->write("ping\n");
                else
                    signal(c, SIGTERM);
            }
        }
    }

    void finish(Case &c)
    {
        if (c.done)
            return;
        c.done = true;
        c.ended.finished = c.signalled;
        c.ended.ms = c.signalled ? c.sinceSignal.elapsed() : -1;
        const qint64 waitedNs = c.delayAtSignalNs >= 0 ? c.lastDelayNs - c.delayAtSignalNs : 0;
        c.ended.ownMs = c.ended.ms - waitedNs / 1000000;
        c.out += c.process->readAllStandardOutput();
        c.ended.out = c.out;
        c.ended.err = c.process->readAllStandardError();
        startMore();
    }
};

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT
    Cases cases;

    static QString childCase(const QString &moment, int sig)
    {
        return moment + QLatin1Char(' ') +
               QString::fromLatin1(sig == SIGTERM  ? "SIGTERM"
                                   : sig == SIGINT ? "SIGINT"
                                                   : "SIGHUP");
    }

    // The case of the running row, after all have run.
    Case *theCase(const QString &name)
    {
        auto it = cases.cases.find(name);
        return it == cases.cases.end() ? nullptr : it->second.get();
    }

    void checkEnd(Case &c)
    {
        QProcess &p = *c.process;
        QVERIFY2(c.there, "never came to the moment:\n" + c.out + c.ended.err);
        QVERIFY2(c.ended.finished && p.state() == QProcess::NotRunning,
                 "still running a few seconds after the signal:\n" + c.ended.err);
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, "ended by the signal itself:\n" + c.ended.err);
        QCOMPARE(p.exitCode(), 0);
        qInfo("ended %lld ms after the signal, %lld ms of its own (the rest waiting for a CPU)", c.ended.ms,
              c.ended.ownMs);
        QVERIFY2(c.ended.ownMs < 1000,
                 qPrintable(QStringLiteral("ended %1 ms after the signal, %2 ms of its own")
                                .arg(c.ended.ms)
                                .arg(c.ended.ownMs)));
    }

private Q_SLOTS:
    // Every process of the cases below is started here at once; each takes its signal the moment
    // it is ready, and the rows then look at what came of it.
    void initTestCase()
    {
        for (const QString &m : moments())
            for (int sig : { SIGTERM, SIGINT, SIGHUP })
                if (sig == SIGTERM || kAlsoByOtherSignals.contains(m)) {
                    auto c = std::make_unique<Case>();
                    c->moment = m;
                    c->sig = sig;
                    cases.add(childCase(m, sig), std::move(c));
                }
        auto ignored = std::make_unique<Case>();
        ignored->kind = Case::IgnoredHangup;
        ignored->moment = QStringLiteral("idle");
        cases.add(QStringLiteral("ignored SIGHUP"), std::move(ignored));
        for (const auto &[name, arguments, errorAtStart] : programCases()) {
            auto c = std::make_unique<Case>();
            c->kind = Case::Program;
            c->arguments = arguments;
            c->errorAtStart = errorAtStart;
            cases.add(name, std::move(c));
        }
        cases.runAll(180000);
    }

    void endsAtEveryMoment_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("sig");
        for (const QString &m : moments())
            QTest::newRow(qPrintable(childCase(m, SIGTERM))) << m << SIGTERM;
        for (const QString &m : kAlsoByOtherSignals) {
            QTest::newRow(qPrintable(childCase(m, SIGINT))) << m << SIGINT;
            QTest::newRow(qPrintable(childCase(m, SIGHUP))) << m << SIGHUP;
        }
    }

    void endsAtEveryMoment()
    {
        QFETCH(QString, moment);
        QFETCH(int, sig);
        Case *c = theCase(childCase(moment, sig));
        QVERIFY(c);
        checkEnd(*c);
        if (QTest::currentTestFailed())
            return;
        // Every window closed on the way out.
        QVERIFY2(c->ended.out.contains("ended, windows left: 0\n"), c->ended.out);

        // The data files are whole: data.ini holds the setting written, score.dat its 804 bytes
        // (with the new record after a perfect game), and no temporary file is left beside them.
        const QDir dir(c->dir->path());
        const QByteArray ini = fileBytes(dir.filePath(QStringLiteral("data.ini")));
        QCOMPARE(pex::ini::findValue(ini, "sets", "pl1").value_or("(missing)"), QByteArray("Signal"));
        QVERIFY(ini.endsWith("\r\n"));
        if (moment == QLatin1String("save-waits")) {
            const qsizetype at = c->ended.out.indexOf("paints while the save waited: ");
            QVERIFY2(at >= 0, c->ended.out);
            const int paints = c->ended.out.mid(at + 30).split('\n').value(0).toInt();
            qInfo("%d paints while the save waited", paints);
            QVERIFY2(paints > 0, c->ended.out);
        }
        // The change whose save waited for the lock when the signal came is saved all the same.
        if (moment == QLatin1String("row-shift") || moment == QLatin1String("save-waits"))
            QCOMPARE(pex::ini::findValue(ini, "sets", "hard").value_or("(missing)"), QByteArray("1"));
        const QByteArray score = fileBytes(dir.filePath(QStringLiteral("score.dat")));
        QCOMPARE(score.size(), 804);
        pex::TScoreRecord expected = pex::defaultScoreRecord();
        if (moment == QLatin1String("records-after-game"))
            pex::enterResult(expected.Table.Slots[pex::slotIndex(false, 0)], 0,
                             pex::copyName12(QStringLiteral("Signal")));
        QCOMPARE(score, pex::scoreRecordBytes(expected));
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({ QLatin1String(pex::LockFileName), "data.ini", "score.dat" }));
    }

    // A signal that the program was started with ignored (nohup, a script's background job)
    // stays ignored: the program goes on, and ends on the next signal it does take.
    void ignoredSignalStaysIgnored()
    {
        Case *c = theCase(QStringLiteral("ignored SIGHUP"));
        QVERIFY(c);
        QCOMPARE(c->pongs, 2);
        checkEnd(*c);
    }

    // The real program under the offscreen platform, started with options that Qt would read from
    // a command line: it reads none (an unknown platform would stop it at once), and SIGTERM
    // ends it with code 0, also while the start-up shows an error box (the box's loop takes the
    // signal before the main loop has begun).
    void theProgramReadsNoCommandLineAndEndsOnSigterm_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &[name, arguments, errorAtStart] : programCases())
            QTest::newRow(qPrintable(name)) << name;
    }

    void theProgramReadsNoCommandLineAndEndsOnSigterm()
    {
        QFETCH(QString, name);
        Case *c = theCase(name);
        QVERIFY(c);
        QVERIFY2(c->there, "did not start:\n" + c->ended.err);
        checkEnd(*c);
        if (!c->errorAtStart)
            QCOMPARE(fileBytes(c->dir->filePath(QStringLiteral("score.dat"))),
                     pex::scoreRecordBytes(pex::defaultScoreRecord()));
        // Nothing that Qt prints for its own options ("-widgetcount" prints the count at the end).
        QVERIFY2(!c->ended.err.contains("Widgets left"), c->ended.err);
    }

private:
    static QStringList moments()
    {
        return { "idle", "miss-pause", "row-shift", "fanfare", "records", "records-after-game",
                 "help", "authors",    "save-waits" };
    }
    inline static const QStringList kAlsoByOtherSignals = { "idle", "miss-pause", "fanfare", "records",
                                                            "save-waits" };

    struct ProgramCase {
        QString name;
        QStringList arguments;
        bool errorAtStart; // score.dat cannot be read: an error box before the main loop
    };
    static QList<ProgramCase> programCases()
    {
        return {
            { QStringLiteral("no arguments"), {}, false },
            { QStringLiteral("Qt's options"),
              { "-platform", "no-such-platform", "-reverse", "-style", "windows", "-widgetcount" },
              false },
            { QStringLiteral("error box at start-up"), {}, true },
        };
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
