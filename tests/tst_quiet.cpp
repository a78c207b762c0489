// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A quiet console: the libraries beneath the game print nothing on a normal start, with or without a
// sound device, while Qt's notes about real faults still get through.
#include "platform/process/quiet.h"
#include "platform/sound/sound.h"
#include "support/gamerun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{

// What the code under test writes to the process's stderr (file descriptor 2, where ALSA writes).
QByteArray stderrOf(const std::function<void()> &fn)
{
    QTemporaryFile capture;
    if (!capture.open())
        return "cannot capture stderr";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    fn();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}

using AlsaErrorHandler = void (*)(const char *, int, const char *, int, const char *, ...);
struct Alsa {
    void *lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    int (*pcmOpen)(void **, const char *, int, int) = nullptr;
    int (*pcmClose)(void *) = nullptr;
    int (*setErrorHandler)(AlsaErrorHandler) = nullptr;
    Alsa()
    {
        if (!lib)
            return;
        pcmOpen = reinterpret_cast<decltype(pcmOpen)>(::dlsym(lib, "snd_pcm_open"));
        pcmClose = reinterpret_cast<decltype(pcmClose)>(::dlsym(lib, "snd_pcm_close"));
        setErrorHandler =
            reinterpret_cast<decltype(setErrorHandler)>(::dlsym(lib, "snd_lib_error_set_handler"));
    }
    bool usable() const { return pcmOpen && pcmClose && setErrorHandler; }
    // Asks for a device that exists on no machine: ALSA reports it whether there is a card or not.
    void openMissingDevice() const
    {
        void *pcm = nullptr;
        if (pcmOpen(&pcm, "pexilon_no_such_device", 0 /* playback */, 0) == 0)
            pcmClose(pcm);
    }
};

QStringList passed; // the messages the filter handed on
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    passed.append(message);
}

bool waylandPluginInstalled()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({ QStringLiteral("*wayland*") }, QDir::Files).isEmpty();
}

} // namespace

class TestQuiet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { startAll(); }

    // ALSA's own reporting, as the game would meet it without the silencing. Runs first, before
    // anything in this process silences ALSA, and shows that the capture sees what ALSA prints.
    void alsaSpeaksUnlessSilenced()
    {
        const Alsa alsa;
        if (!alsa.usable())
            QSKIP("no ALSA library on this system");
        QVERIFY(stderrOf([&] { alsa.openMissingDevice(); }).contains("pexilon_no_such_device"));
    }

    void alsaIsSilenced()
    {
        const Alsa alsa;
        if (!alsa.usable())
            QSKIP("no ALSA library on this system");
        QCOMPARE(stderrOf([] { pex::quietLibraryChatter(); }), QByteArray());
        QCOMPARE(stderrOf([&] { alsa.openMissingDevice(); }), QByteArray());
    }

    void qtMessages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");
        const QByteArray general("default"), plugin("qt.qpa.plugin");
        QTest::newRow("XDG_RUNTIME_DIR not set")
            << int(QtWarningMsg) << general
            << "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-nobody'" << false;
        QTest::newRow("runtime folder not a folder")
            << int(QtWarningMsg) << general
            << "QStandardPaths: runtime directory '/run/user/1000' is not a directory, but a regular file"
            << true;
        QTest::newRow("runtime folder of another user")
            << int(QtWarningMsg) << general
            << "QStandardPaths: runtime directory '/tmp/runtime-x' is not owned by UID 1000, but a directory"
            << true;
        QTest::newRow("no Wayland plugin")
            << int(QtWarningMsg) << plugin << R"(Could not find the Qt platform plugin "wayland" in "")"
            << false;
        QTest::newRow("no X plugin") << int(QtWarningMsg) << plugin
                                     << R"(Could not find the Qt platform plugin "xcb" in "")" << true;
        QTest::newRow("the same words, another category")
            << int(QtWarningMsg) << general << R"(Could not find the Qt platform plugin "wayland" in "")"
            << true;
        QTest::newRow("a critical message")
            << int(QtCriticalMsg) << general << "QStandardPaths: XDG_RUNTIME_DIR not set, and more" << true;
        QTest::newRow("any other warning")
            << int(QtWarningMsg) << general << "QWidget: something is wrong" << true;
    }

    void qtMessages()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(QString, message);
        QFETCH(bool, shown);
        // The filter hands on to whatever handler was there before it: here a recorder.
        static const bool installed = [] {
            qInstallMessageHandler(recordMessage);
            pex::quietLibraryChatter();
            return true;
        }();
        Q_UNUSED(installed);
        passed.clear();
        const QLoggingCategory cat(category.constData());
        QMessageLogger logger(__FILE__, __LINE__, Q_FUNC_INFO, cat.categoryName());
        if (type == QtCriticalMsg)
            logger.critical("%s", qPrintable(message));
        else
            logger.warning("%s", qPrintable(message));
        QCOMPARE(passed, shown ? QStringList{ message } : QStringList());
    }

    // The first sound of a game loads the sound library and opens the device, long after the
    // start: still not a word on the console, whatever the sound system lacks.
    void firstSoundIsQuiet_data()
    {
        QTest::addColumn<QString>("audioDriver"); // empty: SDL's own choice
        QTest::addColumn<QString>("audioDevice"); // AUDIODEV, ALSA's device name
        QTest::newRow("ALSA, no card") << "alsa"
                                       << "";
        QTest::newRow("ALSA, a device that is not there") << "alsa"
                                                          << "pexilon_no_such_device";
        QTest::newRow("SDL's own choice of sound") << ""
                                                   << "";
        QTest::newRow("dummy sound") << "dummy"
                                     << "";
    }

    void firstSoundIsQuiet()
    {
        QFETCH(QString, audioDriver);
        QFETCH(QString, audioDevice);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PEXILON_QUIET_SOUND_CHILD"), QStringLiteral("1"));
        env.remove(QStringLiteral("AUDIODEV"));
        if (audioDriver.isEmpty())
            env.remove(QStringLiteral("SDL_AUDIODRIVER"));
        else
            env.insert(QStringLiteral("SDL_AUDIODRIVER"), audioDriver);
        if (!audioDevice.isEmpty())
            env.insert(QStringLiteral("AUDIODEV"), audioDevice);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), QByteArray());
        QCOMPARE(child.readAllStandardError(), QByteArray());
    }

    // The real program, started for a moment as a player would start it and ended again: nothing
    // on its stdout or stderr. Every case's program is started at once by initTestCase() and each is
    // ended the moment its start-up is over; the rows then read what each said.
    void programStartsQuietly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected"); // a piece of stderr, or empty for none at all
        for (const Start &s : starts)
            QTest::newRow(qPrintable(s.name)) << s.name << s.expected;
    }

    void programStartsQuietly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        const auto it =
            std::find_if(starts.begin(), starts.end(), [&](const Start &s) { return s.name == name; });
        QVERIFY(it != starts.end());
        if (!it->skip.isEmpty())
            QSKIP(qPrintable(it->skip));
        QVERIFY2(it->started, qPrintable(it->error));
        QVERIFY2(it->upAndRunning, "ended during its start-up:\n" + it->err);
        QCOMPARE(it->out, QByteArray());
        if (expected.isEmpty())
            QCOMPARE(it->err, QByteArray());
        else
            QVERIFY2(it->err.contains(expected), it->err.constData());
    }

private:
    struct Start {
        QString name;
        QString audioDriver; // empty: SDL's own choice
        QString audioDevice; // AUDIODEV, ALSA's device name
        QString platform;
        bool runtimeDirIsAFile = false;
        QByteArray expected;
        QString skip;
        std::unique_ptr<QTemporaryDir> tmp;
        std::unique_ptr<QProcess> process;
        QString score;
        bool started = false, upAndRunning = false, done = false;
        QString error;
        QByteArray out, err;
    };
    std::vector<Start> starts;

    void startAll()
    {
        const auto add = [&](const char *name, const char *driver, const char *device, const char *platform,
                             bool runtimeDirIsAFile, const QByteArray &expected) {
            Start s;
            s.name = QString::fromUtf8(name);
            s.audioDriver = QString::fromLatin1(driver);
            s.audioDevice = QString::fromLatin1(device);
            s.platform = QString::fromLatin1(platform);
            s.runtimeDirIsAFile = runtimeDirIsAFile;
            s.expected = expected;
            starts.push_back(std::move(s));
        };
        add("ALSA, no card", "alsa", "", "offscreen", false, QByteArray());
        add("ALSA, a device that is not there", "alsa", "pexilon_no_such_device", "offscreen", false,
            QByteArray());
        add("dummy sound", "dummy", "", "offscreen", false, QByteArray());
        add("SDL's own choice of sound", "", "", "offscreen", false, QByteArray());
        add("Wayland session without its plugin", "dummy", "", "wayland;offscreen", false, QByteArray());
        // A real fault of the set-up still shows.
        add("runtime folder is a file", "dummy", "", "offscreen", true, QByteArray("is not a directory"));
        for (Start &s : starts)
            start(s);
        // Start-up is over once the records file stands: settings read, window made, sound asked for.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && std::any_of(starts.begin(), starts.end(),
                                                  [](const Start &s) { return s.started && !s.done; })) {
            for (Start &s : starts) {
                if (!s.started || s.done)
                    continue;
                const bool up = QFileInfo(s.score).size() == 804;
                if (up || s.process->state() == QProcess::NotRunning) {
                    s.upAndRunning = up && s.process->state() == QProcess::Running;
                    endGame(*s.process);
                    s.out = s.process->readAllStandardOutput();
                    s.err = s.process->readAllStandardError();
                    s.done = true;
                }
            }
            QTest::qWait(5);
        }
        for (Start &s : starts)
            if (s.started && !s.done) {
                endGame(*s.process);
                s.err = s.process->readAllStandardError();
                s.done = true;
            }
    }

    void start(Start &s)
    {
        if (s.platform.startsWith(QLatin1String("wayland")) && waylandPluginInstalled()) {
            s.skip = QStringLiteral("Qt's Wayland plugin is installed here; it would look for a compositor");
            return;
        }
        s.tmp = std::make_unique<QTemporaryDir>();
        QTemporaryDir &tmp = *s.tmp;
        ::chmod(QFile::encodeName(tmp.path()).constData(), 0755);
        const QString folder = tmp.filePath(QStringLiteral("game")),
                      home = tmp.filePath(QStringLiteral("home")),
                      scratch = tmp.filePath(QStringLiteral("tmp"));
        for (const QString &dir : { folder, home, scratch })
            if (!QDir().mkdir(dir) || !giveToOrdinaryUser(dir)) {
                s.error = QStringLiteral("cannot make ") + dir;
                return;
            }
        const QString game = copyGame(QStringLiteral(PEXILON_GAME), folder);
        if (game.isEmpty()) {
            s.error = QStringLiteral("cannot copy the game");
            return;
        }
        s.score = folder + QStringLiteral("/score.dat");

        QProcessEnvironment env = playerEnvironment(home, scratch);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), s.platform);
        if (s.audioDriver.isEmpty())
            env.remove(QStringLiteral("SDL_AUDIODRIVER"));
        else
            env.insert(QStringLiteral("SDL_AUDIODRIVER"), s.audioDriver);
        if (!s.audioDevice.isEmpty())
            env.insert(QStringLiteral("AUDIODEV"), s.audioDevice);
        if (s.runtimeDirIsAFile) {
            const QString file = tmp.filePath(QStringLiteral("runtime"));
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly)) {
                s.error = QStringLiteral("cannot make ") + file;
                return;
            }
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), file);
        }
        s.process = std::make_unique<QProcess>();
        startGame(*s.process, game, env);
        s.started = s.process->waitForStarted();
        if (!s.started)
            s.error = s.process->errorString();
    }
};

// A child of this executable, started as the game starts: the filters first, then what pressing
// "Играть" does, which is when the sound library is loaded and the device first opened.
static int soundChild()
{
    pex::quietLibraryChatter();
    pex::prepareSound();
    pex::soundDeviceOpen(5000);
    pex::shutdownSound();
    return 0;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("PEXILON_QUIET_SOUND_CHILD"))
        return soundChild();
    QApplication app(argc, argv);
    TestQuiet test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_quiet.moc"
