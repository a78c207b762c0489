// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the sound output, with SDL's dummy driver (real-time, silent), its disk driver (writes
// what the device would play into a file) and drivers that cannot open.
#include "platform/media/resources.h"
#include "platform/sound/sound.h"
#include "support/riffbytes.h"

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

// Runs a play and returns how long the call took, in milliseconds.
template <typename F> qint64 timed(F play)
{
    QElapsedTimer t;
    t.start();
    play();
    return t.elapsed();
}

void reopenWith(const QByteArray &driver, const pex::SoundOptions &options = {})
{
    shutdownSound();
    qputenv("SDL_AUDIODRIVER", driver);
    prepareSound(options);
}

// What SDL's disk driver wrote, read as the 16-bit mono samples at 44100 Hz the device asks for and
// the driver grants: how many are loud, and the first and the last loud one (-1 when none is, or
// the file cannot be read).
struct Loudness {
    qsizetype loud = 0, first = -1, last = -1;
};
Loudness loudSamples(const QString &rawFile)
{
    Loudness out;
    QFile f(rawFile);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray raw = f.readAll();
    const auto *pcm = reinterpret_cast<const qint16 *>(raw.constData());
    for (qsizetype i = 0; i < raw.size() / 2; ++i) {
        if (std::abs(int(qFromLittleEndian(pcm[i]))) > 8000) {
            ++out.loud;
            if (out.first < 0)
                out.first = i;
            out.last = i;
        }
    }
    return out;
}

// The child modes of this executable, run where a test needs a process of its own.
int childMain(int argc, char **argv)
{
    const QByteArray mode = qgetenv("PEXILON_SOUND_CHILD");
    if (mode == "lazy") {
        // Nobody prepared the device and the sound library is not loaded yet: the first sound
        // loads it, opens the device, waits for it and is heard to its end.
        if (soundAudioThreads() != 0)
            return 5;
        QElapsedTimer t;
        t.start();
        playWave(makeWave(kShort), PlayMode::Sync);
        if (t.elapsed() < lengthMs(kShort) * 9 / 10 || soundPlaying())
            return 2;
        if (!soundDeviceOpen(0))
            return 3;
        t.restart();
        playWave(makeWave(kShort), PlayMode::Sync);
        return t.elapsed() >= lengthMs(kShort) * 9 / 10 ? 0 : 4;
    }
    if (mode == "async-first") {
        // The same with an asynchronous sound: it returns at once and plays once the device is there.
        QElapsedTimer t;
        t.start();
        playWave(makeWave(kShort), PlayMode::Async);
        if (t.elapsed() >= 100 || !soundPlaying())
            return 2;
        while (soundPlaying() && t.elapsed() < 5000)
            QThread::msleep(5);
        if (t.elapsed() < lengthMs(kShort) * 9 / 10)
            return 3;
        return soundDeviceOpen(0) && lastSoundDelayMs() >= 0 ? 0 : 4;
    }
    if (mode == "app") {
        // The usual end while a sound plays: the application object goes away, then the process.
        QCoreApplication app(argc, argv);
        prepareSound();
        if (!soundDeviceOpen(5000))
            return 3;
        playWave(makeWave(5 * kRate), PlayMode::Async);
        return soundPlaying() ? 0 : 4;
    }
    // No application object and no shutdown call: only the process end closes the device.
    prepareSound();
    if (!soundDeviceOpen(5000))
        return 3;
    playWave(makeWave(5 * kRate), PlayMode::Async);
    std::exit(soundPlaying() ? 0 : 4);
}

} // namespace

// The device closes after a tenth of a second of silence, as after 1.5 s in the program, so that
// the tests of the closing take little time.
constexpr pex::SoundOptions QuietSoon{ .quietCloseMs = 100 };

// The sound device as SDL's disk driver, writing what it plays to a file of a fresh folder.
// finish() ends the sound so that the file is whole, and goes back to the usual driver's setting.
struct DiskDevice {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("out.raw"));
    explicit DiskDevice(const pex::SoundOptions &options = {})
    {
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
        reopenWith("disk", options);
    }
    void finish()
    {
        shutdownSound();
        qunsetenv("SDL_DISKAUDIOFILE");
    }
};

class TstSound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        prepareSound();
        QVERIFY(soundDeviceOpen(5000));
    }

    void cleanup()
    {
        // Leaves each test with a fresh dummy device, whatever the test did to it.
        shutdownSound();
    }

    void asyncReturnsAtOnceAndPlaysToTheEnd()
    {
        const int samples = kMedium;
        QVERIFY(timed([&] { playWave(makeWave(samples), PlayMode::Async); }) < 100);
        QVERIFY(soundPlaying());
        QElapsedTimer t;
        t.start();
        QTRY_VERIFY_WITH_TIMEOUT(!soundPlaying(), 5000);
        QVERIFY(t.elapsed() >= lengthMs(samples) * 8 / 10);
    }

    void syncReturnsWhenTheSoundHasEnded()
    {
        const int samples = kShort;
        const qint64 ms = timed([&] { playWave(makeWave(samples), PlayMode::Sync); });
        QVERIFY2(ms >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(ms)));
        QVERIFY2(ms < lengthMs(samples) + 1000, qPrintable(QString::number(ms)));
        QVERIFY(!soundPlaying());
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
        QVERIFY(soundPlaying());
        const qint64 ms = timed([&] { playWave(makeWave(shortSamples), PlayMode::Sync); });
        QVERIFY2(ms >= lengthMs(shortSamples) * 9 / 10, qPrintable(QString::number(ms)));
        QVERIFY2(ms < lengthMs(shortSamples) + 1000, qPrintable(QString::number(ms)));
        QVERIFY(!soundPlaying()); // the long one does not come back
    }

    void asyncAfterAsyncCutsTheFirstOff()
    {
        playWave(makeWave(3 * kRate), PlayMode::Async);
        playWave(makeWave(1585), PlayMode::Async);
        QElapsedTimer t;
        t.start();
        QTRY_VERIFY_WITH_TIMEOUT(!soundPlaying(), 5000);
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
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
        QVERIFY(timed([&] { playWave(bytes, PlayMode::Sync); }) < 100);
        QVERIFY(!soundPlaying());
    }

    void dataChunkLongerThanTheFilePlaysWhatIsThere()
    {
        const int samples = kShort;
        const qint64 ms = timed([&] { playWave(makeWave(samples, 0x7fffffff), PlayMode::Sync); });
        QVERIFY2(ms >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(ms)));
        QVERIFY2(ms < lengthMs(samples) + 1000, qPrintable(QString::number(ms)));
    }

    void unknownNameIsDroppedAtOnce()
    {
        QVERIFY(timed([] { playSound(QStringLiteral("NOSUCHSOUND"), PlayMode::Sync); }) < 100);
        QVERIFY(!soundPlaying());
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
        const qint64 ms = timed([] { playSound(QStringLiteral("click"), PlayMode::Sync); });
        QVERIFY2(ms >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(ms)));
        QVERIFY2(ms < lengthMs(samples) + 1000, qPrintable(QString::number(ms)));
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
        qputenv("SDL_DISKAUDIOFILE", diskFile);
        reopenWith(driver);
        QVERIFY(!soundDeviceOpen(5000));
        QVERIFY(timed([] { playWave(makeWave(5089), PlayMode::Sync); }) < 100);
        QVERIFY(timed([] { playWave(makeWave(5089), PlayMode::Async); }) < 100);
        QVERIFY(!soundPlaying());
        qunsetenv("SDL_DISKAUDIOFILE");
    }

    void afterShutdownOnlyPrepareOpensAgain()
    {
        shutdownSound();
        // After a shutdown only prepareSound() opens again, so a sound now is simply dropped.
        QVERIFY(timed([] { playWave(makeWave(5089), PlayMode::Sync); }) < 100);
        QVERIFY(!soundDeviceOpen(0));
        prepareSound();
        prepareSound(); // again: harmless
        QVERIFY(soundDeviceOpen(5000));
        QVERIFY(timed([] { playWave(makeWave(kShort), PlayMode::Sync); }) >= lengthMs(kShort) * 9 / 10);
    }

    void shutdownStopsAPlayingSound()
    {
        playWave(makeWave(5 * kRate), PlayMode::Async);
        QVERIFY(soundPlaying());
        QVERIFY(timed([] { shutdownSound(); }) < 1000);
        QVERIFY(!soundPlaying());
        QVERIFY(!soundDeviceOpen(0));
    }

    void theDeviceReceivesTheSound()
    {
        DiskDevice disk;
        QVERIFY(disk.dir.isValid());
        QVERIFY(soundDeviceOpen(5000));
        const int samples = kMedium;
        const qint64 ms = timed([&] { playWave(makeWave(samples), PlayMode::Sync); });
        QVERIFY2(ms >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(ms)));
        disk.finish();

        const auto [loud, first, last] = loudSamples(disk.file);
        const qsizetype expected = qsizetype(samples) * 44100 / kRate;
        // A 440 Hz sine is above this level for about two thirds of the time.
        QVERIFY2(loud > expected / 2, qPrintable(QStringLiteral("%1 of %2").arg(loud).arg(expected)));
        QVERIFY2(last - first <= expected + 64 && last - first >= expected * 9 / 10,
                 qPrintable(QStringLiteral("%1 of %2").arg(last - first).arg(expected)));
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
        const qint64 ms = timed([&] { playWave(makeWave(samples), PlayMode::Sync); });
        QVERIFY2(ms >= lengthMs(samples) * 9 / 10, qPrintable(QString::number(ms)));
        QVERIFY2(ms < lengthMs(samples) + 1000, qPrintable(QString::number(ms)));
        QVERIFY(soundDeviceOpen(0));
    }

    // A sound asked for while the device opens again reaches the device whole: what the disk
    // driver writes after the reopening holds the whole tone.
    void soundAfterTheQuietCloseReachesTheDevice()
    {
        DiskDevice disk(QuietSoon);
        QVERIFY(disk.dir.isValid());
        QVERIFY(soundDeviceOpen(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!soundDeviceOpen(0), 10000);
        const int samples = 3000;
        playWave(makeWave(samples), PlayMode::Async);
        QTRY_VERIFY_WITH_TIMEOUT(!soundPlaying(), 5000);
        disk.finish();

        const auto [loud, first, last] = loudSamples(disk.file);
        QVERIFY(loud > 0);
        const qsizetype expected = qsizetype(samples) * 44100 / kRate;
        QVERIFY2(first >= 0 && last - first >= expected * 9 / 10 && last - first <= expected + 64,
                 qPrintable(QStringLiteral("%1 of %2").arg(last - first).arg(expected)));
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
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PEXILON_SOUND_CHILD"), QString::fromLatin1(mode));
            env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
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
