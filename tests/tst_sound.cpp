// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the sound output, heard where the device puts it: SDL's disk driver (real-time, it writes
// what the device plays into a file), a PulseAudio server of the test's own (its sink writes what it
// plays into a FIFO the test reads), and drivers that cannot open.
//
// A bound on how soon a call returns is on the thread's own time: the wall-clock time less what the
// thread stood waiting for a CPU that other processes held, so that a loaded machine cannot fail it,
// while a call that sleeps or waits for the device still counts its wait.
#include "platform/media/resources.h"
#include "platform/sound/sound.h"
#include "support/riffbytes.h"
#include "support/soundtap.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <cmath>

using namespace pex;

namespace
{

constexpr int kRate = 11025;
// Lengths of the test sounds, in samples: long enough that a play cut short or not waited for shows
// against the device's buffers of about 12 ms, short enough to keep the test quick.
constexpr int kShort = 1654;  // 0.15 s
constexpr int kMedium = 2205; // 0.2 s

// An 8-bit unsigned mono 11025 Hz wave file with a 440 Hz tone, as the game's sounds are stored.
QByteArray makeWave(int samples, int declaredDataSize = -1)
{
    QByteArray data(samples, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        data[i] = char(128 + int(std::lround(90 * std::sin(2 * M_PI * 440 * i / kRate))));
    QByteArray fmt = le16(1) + le16(1) + le32(kRate) + le32(kRate) + le16(1) + le16(8);
    QByteArray body = "WAVE" + QByteArray("fmt ") + le32(16) + fmt + "data" +
                      le32(declaredDataSize < 0 ? samples : declaredDataSize) + data;
    if (samples & 1)
        body += '\0';
    return "RIFF" + le32(body.size()) + body;
}

qint64 lengthMs(int samples)
{
    return qint64(samples) * 1000 / kRate;
}

// The threads of SDL's audio device in this process ("SDLAudioP1", ...): each wakes up for every
// buffer it hands to the device, so while one is there the program is never idle.
int soundAudioThreads()
{
    int count = 0;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("SDLAudio"))
            ++count;
    }
    return count;
}

// How long this thread has stood ready to run while others had the CPU (the scheduler's run delay),
// in nanoseconds; 0 where the kernel does not tell.
qint64 runDelayNs()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(1).toLongLong();
}

// Runs a play and returns how long the call took, in milliseconds of the thread's own time.
template <typename F> qint64 ownMs(F play)
{
    const qint64 delay = runDelayNs();
    QElapsedTimer t;
    t.start();
    play();
    return (t.nsecsElapsed() - (runDelayNs() - delay)) / 1000000;
}

// What SDL's disk driver wrote, read as the 16-bit mono samples at 44100 Hz the device asks for and
// the driver grants, counted at the game's 11025 Hz (a quarter of them).
Heard heardOnDisk(const QString &rawFile)
{
    Heard out;
    QFile f(rawFile);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray raw = f.readAll();
    const auto *pcm = reinterpret_cast<const qint16 *>(raw.constData());
    out.samples = raw.size() / 8;
    for (qsizetype i = 0; i < raw.size() / 2; ++i) {
        if (std::abs(int(qFromLittleEndian(pcm[i]))) > 8000) {
            ++out.loud;
            if (out.first < 0)
                out.first = i / 4;
            out.last = i / 4;
        }
    }
    out.loud /= 4;
    return out;
}

// The sound device as SDL's disk driver, writing what it plays to a file of a fresh folder.
// finish() ends the sound so that the file is whole.
struct DiskDevice {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("out.raw"));
    explicit DiskDevice(const pex::SoundOptions &options = {})
    {
        shutdownSound();
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
        prepareSound(options);
    }
    Heard heard() const { return heardOnDisk(file); }
    void finish() { shutdownSound(); }
};

// The child modes of this executable, run where a test needs a process of its own. The device is the
// disk driver, writing to the file SDL_DISKAUDIOFILE names.
int childMain(int argc, char **argv)
{
    const QByteArray mode = qgetenv("PEXILON_SOUND_CHILD");
    const QString file = qEnvironmentVariable("SDL_DISKAUDIOFILE");
    auto heardWithin = [&](int ms, auto enough) {
        QElapsedTimer t;
        t.start();
        while (!enough(heardOnDisk(file)) && t.elapsed() < ms)
            QThread::msleep(5);
        return enough(heardOnDisk(file));
    };
    if (mode == "lazy") {
        // Nobody prepared the device and the sound library is not loaded yet: the first sound
        // loads it, opens the device, waits for it and is heard to its end.
        if (soundAudioThreads() != 0)
            return 5;
        QElapsedTimer t;
        t.start();
        playWave(makeWave(kShort), PlayMode::Sync);
        if (t.elapsed() < lengthMs(kShort) * 9 / 10)
            return 2;
        if (!soundDeviceOpen(0))
            return 3;
        t.restart();
        playWave(makeWave(kShort), PlayMode::Sync);
        if (t.elapsed() < lengthMs(kShort) * 9 / 10)
            return 4;
        // Both reached the device whole: a 440 Hz sine is loud about three quarters of the time.
        shutdownSound();
        return heardOnDisk(file).loud > 2 * kShort * 7 / 10 ? 0 : 6;
    }
    if (mode == "async-first") {
        // The same with an asynchronous sound: it returns at once and plays once the device is there.
        if (ownMs([] { playWave(makeWave(kShort), PlayMode::Async); }) >= 100)
            return 2;
        if (!heardWithin(5000, [](const Heard &h) { return h.ended(); }))
            return 4; // not heard: the device came too late for it
        return soundDeviceOpen(0) && heardOnDisk(file).whole(kShort) ? 0 : 3;
    }
    // The usual end while a sound plays: the application object goes away, then the process; or no
    // application object and no shutdown call, so that only the process end closes the device.
    std::optional<QCoreApplication> app;
    if (mode == "app")
        app.emplace(argc, argv);
    prepareSound();
    if (!soundDeviceOpen(5000))
        return 3;
    playWave(makeWave(5 * kRate), PlayMode::Async);
    if (!heardWithin(5000, [](const Heard &h) { return h.loud > 0; }))
        return 4;
    if (mode == "app")
        return 0;
    std::exit(0);
}

} // namespace

// The device closes after a tenth of a second of silence, as after 1.5 s in the program, so that
// the tests of the closing take little time.
constexpr pex::SoundOptions QuietSoon{ .quietCloseMs = 100 };

class TstSound : public QObject
{
    Q_OBJECT
    std::unique_ptr<DiskDevice> disk;

    // Waits until the device has played a sound to its end.
    bool heardToTheEnd()
    {
        QElapsedTimer t;
        t.start();
        while (!disk->heard().ended() && t.elapsed() < 5000)
            QThread::msleep(5);
        return disk->heard().ended();
    }

private Q_SLOTS:
    void init()
    {
        disk = std::make_unique<DiskDevice>();
        QVERIFY(disk->dir.isValid());
        QVERIFY(soundDeviceOpen(5000));
    }

    void cleanup()
    {
        // Leaves each test with a fresh device, whatever the test did to it.
        shutdownSound();
        disk.reset();
    }

    void asyncReturnsAtOnceAndPlaysToTheEnd()
    {
        const int samples = kMedium;
        QElapsedTimer t;
        t.start();
        QVERIFY(ownMs([&] { playWave(makeWave(samples), PlayMode::Async); }) < 100);
        QVERIFY(heardToTheEnd());
        QVERIFY(t.elapsed() >= lengthMs(samples) * 8 / 10);
        QVERIFY2(disk->heard().whole(samples), qPrintable(disk->heard().text()));
    }

    void syncReturnsWhenTheSoundHasEnded()
    {
        const int samples = kShort;
        QElapsedTimer t;
        t.start();
        const qint64 own = ownMs([&] { playWave(makeWave(samples), PlayMode::Sync); });
        QVERIFY2(t.elapsed() >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(own < lengthMs(samples) + 1000, qPrintable(QString::number(own)));
        // By then the device has had the whole sound: closing it now cuts nothing off.
        disk->finish();
        QVERIFY2(disk->heard().whole(samples), qPrintable(disk->heard().text()));
    }

    void syncProcessesNoEvents()
    {
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        playWave(makeWave(2000), PlayMode::Sync);
        QVERIFY(!fired);
        QTRY_VERIFY(fired);
    }

    void newSoundStopsThePlayingOne()
    {
        const int longSamples = 3 * kRate;
        const int shortSamples = 1585; // 0.14 s
        playWave(makeWave(longSamples), PlayMode::Async);
        QElapsedTimer t;
        t.start();
        const qint64 own = ownMs([&] { playWave(makeWave(shortSamples), PlayMode::Sync); });
        QVERIFY2(t.elapsed() >= lengthMs(shortSamples) * 9 / 10, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(own < lengthMs(shortSamples) + 1000, qPrintable(QString::number(own)));
        // The long one does not come back: nothing loud after the short one has ended.
        QVERIFY(heardToTheEnd());
        const Heard atEnd = disk->heard();
        QThread::msleep(300);
        QCOMPARE(disk->heard().last, atEnd.last);
        QVERIFY2(atEnd.last - atEnd.first < shortSamples + kRate / 10, qPrintable(atEnd.text()));
    }

    void asyncAfterAsyncCutsTheFirstOff()
    {
        QElapsedTimer t;
        t.start();
        playWave(makeWave(3 * kRate), PlayMode::Async);
        playWave(makeWave(1585), PlayMode::Async);
        QVERIFY(heardToTheEnd());
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(disk->heard().whole(1585), qPrintable(disk->heard().text()));
    }

    void badBytesAreDroppedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = makeWave(5089);
        auto patched = [&](int at, const QByteArray &with) {
            QByteArray b = good;
            b.replace(at, with.size(), with);
            return b;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not RIFF") << patched(0, "RIFX");
        QTest::newRow("not WAVE") << patched(8, "AVI ");
        QTest::newRow("header only") << good.left(12);
        QTest::newRow("cut inside fmt") << good.left(30);
        QTest::newRow("no data chunk") << good.left(36);
        QTest::newRow("empty data chunk") << makeWave(0);
        QTest::newRow("data before fmt") << patched(12, "data");
        QTest::newRow("not PCM") << patched(20, QByteArray("\x03\x00", 2));
        QTest::newRow("no channels") << patched(22, QByteArray("\x00\x00", 2));
        QTest::newRow("rate 0") << patched(24, QByteArray(4, '\0'));
        QTest::newRow("12 bits") << patched(34, QByteArray("\x0c\x00", 2));
        QTest::newRow("fmt chunk too short") << patched(16, QByteArray("\x08\x00\x00\x00", 4));
        QTest::newRow("garbage") << QByteArray(5000, '\xa5');
    }

    void badBytesAreDroppedAtOnce()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(ownMs([&] { playWave(bytes, PlayMode::Sync); }) < 100);
        QThread::msleep(100);
        QCOMPARE(disk->heard().loud, 0);
    }

    void dataChunkLongerThanTheFilePlaysWhatIsThere()
    {
        const int samples = kShort;
        QElapsedTimer t;
        t.start();
        const qint64 own = ownMs([&] { playWave(makeWave(samples, 0x7fffffff), PlayMode::Sync); });
        QVERIFY2(t.elapsed() >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(own < lengthMs(samples) + 1000, qPrintable(QString::number(own)));
        disk->finish();
        QVERIFY2(disk->heard().whole(samples), qPrintable(disk->heard().text()));
    }

    void unknownNameIsDroppedAtOnce()
    {
        QVERIFY(ownMs([] { playSound(QStringLiteral("NOSUCHSOUND"), PlayMode::Sync); }) < 100);
        QThread::msleep(100);
        QCOMPARE(disk->heard().loud, 0);
    }

    // A game sound by its name, in any case, to its end: the click, the shortest of them.
    void namedSoundPlaysByName()
    {
        const QByteArray click = res::bytes(QStringLiteral("wave"), QStringLiteral("CLICK"));
        const qsizetype data = click.indexOf("data");
        if (data < 0 || data + 8 > click.size())
            QSKIP("the wave resources are not built in yet");
        const qint64 samples = std::min<qint64>(qFromLittleEndian<quint32>(click.constData() + data + 4),
                                                click.size() - data - 8);
        QElapsedTimer t;
        t.start();
        const qint64 own = ownMs([] { playSound(QStringLiteral("click"), PlayMode::Sync); });
        QVERIFY2(t.elapsed() >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(own < lengthMs(samples) + 1000, qPrintable(QString::number(own)));
        disk->finish();
        QVERIFY(disk->heard().loud > 0);
    }

    void noDeviceDropsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<QByteArray>("diskFile");
        // SDL cannot start audio at all.
        QTest::newRow("no such driver") << QByteArray("pexilon-no-such-driver") << QByteArray();
        // SDL starts, but the device cannot be opened.
        QTest::newRow("device cannot open") << QByteArray("disk") << QByteArray("/nonexistent-dir/x/out.raw");
    }

    void noDeviceDropsAtOnce()
    {
        QFETCH(QByteArray, driver);
        QFETCH(QByteArray, diskFile);
        shutdownSound();
        qputenv("SDL_AUDIODRIVER", driver);
        qputenv("SDL_DISKAUDIOFILE", diskFile);
        prepareSound();
        QVERIFY(!soundDeviceOpen(5000));
        QVERIFY(ownMs([] { playWave(makeWave(5089), PlayMode::Sync); }) < 100);
        QVERIFY(ownMs([] { playWave(makeWave(5089), PlayMode::Async); }) < 100);
    }

    void afterShutdownOnlyPrepareOpensAgain()
    {
        shutdownSound();
        // After a shutdown only prepareSound() opens again, so a sound now is simply dropped.
        QVERIFY(ownMs([] { playWave(makeWave(5089), PlayMode::Sync); }) < 100);
        QVERIFY(!soundDeviceOpen(0));
        prepareSound();
        prepareSound(); // again: harmless
        QVERIFY(soundDeviceOpen(5000));
        QElapsedTimer t;
        t.start();
        playWave(makeWave(kShort), PlayMode::Sync);
        QVERIFY(t.elapsed() >= lengthMs(kShort) * 9 / 10);
        disk->finish();
        QVERIFY2(disk->heard().whole(kShort), qPrintable(disk->heard().text()));
    }

    void shutdownStopsAPlayingSound()
    {
        playWave(makeWave(5 * kRate), PlayMode::Async);
        QTRY_VERIFY(disk->heard().loud > 0);
        QVERIFY(ownMs([] { shutdownSound(); }) < 1000);
        QVERIFY(!soundDeviceOpen(0));
        // The device stops playing it: the file grows no more.
        QThread::msleep(100);
        const qsizetype atEnd = disk->heard().samples;
        QThread::msleep(200);
        QCOMPARE(disk->heard().samples, atEnd);
        QVERIFY(atEnd < 5 * kRate);
    }

    void theDeviceReceivesTheSound()
    {
        const int samples = kMedium;
        QElapsedTimer t;
        t.start();
        playWave(makeWave(samples), PlayMode::Sync);
        QVERIFY2(t.elapsed() >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(t.elapsed())));
        disk->finish();

        const Heard heard = disk->heard();
        // A 440 Hz sine is above this level for about two thirds of the time.
        QVERIFY2(heard.loud > samples / 2, qPrintable(heard.text()));
        QVERIFY2(heard.whole(samples), qPrintable(heard.text()));
    }

    // Nothing playing: after a quiet moment the device closes and its thread is gone, so an idle
    // game wakes up for no sound buffer. The next sound opens it again and is heard to its end.
    void quietDeviceClosesAndOpensForTheNextSound()
    {
        prepareSound(QuietSoon);
        playWave(makeWave(1585), PlayMode::Sync);
        QVERIFY(soundAudioThreads() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!soundDeviceOpen(0), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(soundAudioThreads(), 0, 5000);
        const int samples = kShort;
        QElapsedTimer t;
        t.start();
        const qint64 own = ownMs([&] { playWave(makeWave(samples), PlayMode::Sync); });
        QVERIFY2(t.elapsed() >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(own < lengthMs(samples) + 1000, qPrintable(QString::number(own)));
        QVERIFY(soundDeviceOpen(0));
    }

    // A sound asked for while the device opens again reaches the device whole: what the disk
    // driver writes after the reopening holds the whole tone.
    void soundAfterTheQuietCloseReachesTheDevice()
    {
        disk = std::make_unique<DiskDevice>(QuietSoon);
        QVERIFY(soundDeviceOpen(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!soundDeviceOpen(0), 10000);
        const int samples = 3000;
        playWave(makeWave(samples), PlayMode::Async);
        QVERIFY(heardToTheEnd());
        disk->finish();
        QVERIFY2(disk->heard().whole(samples), qPrintable(disk->heard().text()));
    }

    // A real sound server that goes away and comes back between two sounds: the second finds it
    // gone, reaches the new server and is heard there whole, whether the device was still open when
    // the server went (it is lost then) or had closed after its quiet while.
    void aRestartedSoundServerIsReachedAgain_data()
    {
        QTest::addColumn<bool>("closedMeanwhile");
        QTest::newRow("device open") << false;
        QTest::newRow("device closed for quiet") << true;
    }

    void aRestartedSoundServerIsReachedAgain()
    {
        QFETCH(bool, closedMeanwhile);
        if (!PulseServer::available())
            QSKIP("pulseaudio is missing (Debian package pulseaudio)");
        disk.reset();
        shutdownSound();
        QTemporaryDir folder;
        PulseServer server(folder.path());
        QVERIFY(server.start());
        qputenv("SDL_AUDIODRIVER", "pulseaudio");
        qputenv("PULSE_SERVER", QFile::encodeName("unix:" + server.socket()));
        prepareSound(closedMeanwhile ? QuietSoon : SoundOptions{});
        QVERIFY(soundDeviceOpen(5000));
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                QVERIFY(server.restart());
                if (closedMeanwhile)
                    QTRY_VERIFY_WITH_TIMEOUT(!soundDeviceOpen(0), 10000);
            }
            playWave(makeWave(kMedium), PlayMode::Sync);
            QTRY_VERIFY_WITH_TIMEOUT(server.tap().heard().ended(), 5000);
            const Heard heard = server.tap().heard();
            QVERIFY2(heard.complete(kMedium),
                     qPrintable(QStringLiteral("round %1: ").arg(round) + heard.text()));
        }
        shutdownSound();
        qunsetenv("PULSE_SERVER");
    }

    void inAProcessOfItsOwn_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("first sound unprepared opens the device") << QByteArray("lazy");
        QTest::newRow("first sound unprepared, asynchronous") << QByteArray("async-first");
        QTest::newRow("end with the application object while playing") << QByteArray("app");
        QTest::newRow("end without one while playing") << QByteArray("exit");
    }

    void inAProcessOfItsOwn()
    {
        QFETCH(QByteArray, mode);
        // A first asynchronous sound whose device took longer than half a second to open is
        // dropped, as it should be (4: no sound heard); on a loaded machine that can happen, so
        // such a run is tried again, up to three times in all.
        for (int attempt = 1;; ++attempt) {
            QTemporaryDir dir;
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PEXILON_SOUND_CHILD"), QString::fromLatin1(mode));
            env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
            env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), dir.filePath(QStringLiteral("out.raw")));
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForFinished(20000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            if (mode == "async-first" && child.exitCode() == 4 && attempt < 3)
                continue;
            QCOMPARE(child.exitCode(), 0);
            break;
        }
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("PEXILON_SOUND_CHILD"))
        return childMain(argc, argv);
    QApplication app(argc, argv);
    TstSound test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sound.moc"
