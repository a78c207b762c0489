// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What sound costs the game and how soon it is heard, measured where a device puts what it plays:
// a PulseAudio server of the benchmark's own whose sink plays in real time into a FIFO read here
// (tests/support/soundtap.h), or, without pulseaudio or with --disk, SDL's disk driver writing into
// such a FIFO. A sound is heard when its first loud sample comes through the FIFO. The disk driver
// writes through C's 4 KiB file buffer, 46 ms of its format: its times heard are late by as much.
//
//   - the first sound of a fresh process, SDL not loaded yet: loaded by that sound, or got ready
//     beforehand as pressing "Играть" does, then heard;
//   - a sound with the device open, and after the device has closed for quiet;
//   - a synchronous play: how long it holds the caller, and the CPU it takes meanwhile;
//   - the game's own three sounds, each heard from its first sample to its last;
//   - the process's CPU while the device is open and nothing plays, and after it has closed;
//   - the end of the sound output.
//
// The benchmark does not link SDL (the game does not), so that a fresh process loads it as the game
// does: run as "bench_sound [--disk] [--runs N]".
#include "platform/media/resources.h"
#include "platform/media/wave.h"
#include "platform/sound/sound.h"
#include "support/soundtap.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace pex;
using Clock = std::chrono::steady_clock;

namespace
{

constexpr int kRate = 11025;

QByteArray makeWave(int samples)
{
    QByteArray data(samples, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        data[i] = char(128 + int(std::lround(90 * std::sin(2 * M_PI * 440 * i / kRate))));
    QByteArray header(44, '\0');
    char *h = header.data();
    std::memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(36 + samples, h + 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(1, h + 22);
    qToLittleEndian<quint32>(kRate, h + 24);
    qToLittleEndian<quint32>(kRate, h + 28);
    qToLittleEndian<quint16>(1, h + 32);
    qToLittleEndian<quint16>(8, h + 34);
    std::memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(samples, h + 40);
    return header + data;
}

const QByteArray &click()
{
    static const QByteArray wave = makeWave(1585); // as long as the game's click
    return wave;
}

double cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Milliseconds from `asked` until the tap heard the sound, waiting up to two seconds; NAN if never.
double heardAfter(SoundTap &tap, Clock::time_point asked)
{
    for (int i = 0; i < 2000 && !tap.firstLoudAt(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto at = tap.firstLoudAt();
    return at ? msBetween(asked, *at) : NAN;
}

// Waits until the tap has heard a sound to its end.
void awaitEnd(SoundTap &tap)
{
    for (int i = 0; i < 5000 && !tap.heard().ended(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A fresh process of this benchmark: prints the steady clock's reading at its first sound (the clock
// is the system's monotonic one, the same in every process), which it plays with SDL not loaded yet.
int child(bool prepared)
{
    if (prepared) {
        prepareSound(); // as pressing "Играть" does, some time before the first tile's click
        soundDeviceOpen(5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const Clock::time_point asked = Clock::now();
    playWave(click(), PlayMode::Async);
    std::printf("%lld\n", qlonglong(asked.time_since_epoch().count()));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    shutdownSound();
    return 0;
}

// Runs fresh processes one after another and returns how soon each one's first sound was heard.
std::vector<double> firstSounds(SoundTap &tap, const QProcessEnvironment &env, bool prepared, int runs)
{
    std::vector<double> heard;
    for (int i = 0; i < runs; ++i) {
        tap.clear();
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(
            QCoreApplication::applicationFilePath(),
            { QStringLiteral("--child"), prepared ? QStringLiteral("prepared") : QStringLiteral("cold") });
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            continue;
        const Clock::time_point asked{ Clock::duration(p.readAllStandardOutput().trimmed().toLongLong()) };
        heard.push_back(heardAfter(tap, asked));
        awaitEnd(tap);
    }
    return heard;
}

void printSpread(const char *what, const std::vector<double> &v)
{
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s: median %.1f ms, min %.1f, max %.1f (of %zu)\n", what, median(v),
                sorted.empty() ? NAN : sorted.front(), sorted.empty() ? NAN : sorted.back(), v.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return child(std::strcmp(argv[2], "prepared") == 0);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool disk = args.contains(QStringLiteral("--disk")) || !PulseServer::available();
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt > 0 ? args.value(runsAt + 1).toInt() : 21;

    QTemporaryDir folder;
    std::unique_ptr<PulseServer> server;
    std::unique_ptr<SoundTap> diskTap;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (disk) {
        const QString fifo = folder.filePath(QStringLiteral("disk"));
        diskTap = std::make_unique<SoundTap>(fifo, SoundTap::Format::S16Mono44100);
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(fifo));
        std::printf(
            "device: SDL's disk driver, written into a FIFO read as it plays (its times heard are late by\n"
            "up to a third of a second: the driver's writes go through a 4 KiB buffer)\n");
    } else {
        server = std::make_unique<PulseServer>(folder.path());
        if (!server->start()) {
            std::printf("the PulseAudio server did not start\n");
            return 1;
        }
        qputenv("SDL_AUDIODRIVER", "pulseaudio");
        qputenv("PULSE_SERVER", QFile::encodeName("unix:" + server->socket()));
        std::printf("device: a PulseAudio server of its own, its sink a pipe played in real time\n");
    }
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), qEnvironmentVariable("SDL_AUDIODRIVER"));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), qEnvironmentVariable("SDL_DISKAUDIOFILE"));
    env.insert(QStringLiteral("PULSE_SERVER"), qEnvironmentVariable("PULSE_SERVER"));
    SoundTap &tap = disk ? *diskTap : server->tap();

    // The first sound of a fresh process, the library loaded by it or got ready beforehand.
    printSpread("first sound, SDL loaded by it: heard after", firstSounds(tap, env, false, runs));
    printSpread("first sound, SDL got ready beforehand: heard after", firstSounds(tap, env, true, runs));

    // In this process from here on: SDL loaded once.
    QElapsedTimer t;
    t.start();
    prepareSound();
    const double call = t.nsecsElapsed() / 1e6;
    const bool open = soundDeviceOpen(10000);
    std::printf("prepareSound(): caller held %.3f ms; device %s after %.1f ms\n", call,
                open ? "open" : "NOT open", t.nsecsElapsed() / 1e6);
    if (!open)
        return 1;

    std::vector<double> asyncCalls, heardOpen;
    for (int i = 0; i < runs; ++i) {
        tap.clear();
        const Clock::time_point asked = Clock::now();
        playWave(click(), PlayMode::Async);
        asyncCalls.push_back(msBetween(asked, Clock::now()));
        heardOpen.push_back(heardAfter(tap, asked));
        awaitEnd(tap);
    }
    std::printf("asynchronous play, device open: the call returns after %.3f ms (median)\n",
                median(asyncCalls));
    printSpread("sound with the device open: heard after", heardOpen);

    // A synchronous play of the fanfare's length: how long it holds the caller, what it costs.
    const QByteArray tada = makeWave(5089);
    const double length = 5089.0 * 1000 / kRate;
    for (int i = 0; i < 3; ++i) {
        tap.clear();
        const double thread0 = cpuMs(RUSAGE_THREAD), proc0 = cpuMs(RUSAGE_SELF) - tap.cpuMs();
        const Clock::time_point asked = Clock::now();
        playWave(tada, PlayMode::Sync);
        const double held = msBetween(asked, Clock::now());
        const double cpuThread = cpuMs(RUSAGE_THREAD) - thread0,
                     cpuProc = cpuMs(RUSAGE_SELF) - tap.cpuMs() - proc0;
        const double heard = heardAfter(tap, asked);
        awaitEnd(tap);
        const Heard h = tap.heard();
        std::printf(
            "synchronous play of a %.0f ms sound: held the caller %.1f ms, heard after %.1f ms for %.1f ms; "
            "CPU: calling thread %.2f ms, process %.2f ms\n",
            length, held, heard, (h.last - h.first) * 1000.0 / kRate, cpuThread, cpuProc);
    }

    // The game's own sounds, each to its end: from its first to its last sample above a whisper (an
    // eighth of the 8-bit scale's step above silence, times 256 in 16 bits), as stored and as heard.
    tap.setLoudLevel(600);
    for (const char *name : { "CLICK", "TADA", "FAIL" }) {
        const std::optional<PcmWave> stored =
            readWave(res::bytes(QStringLiteral("wave"), QLatin1String(name)));
        if (!stored)
            continue;
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < stored->samples.size(); ++i)
            if (std::abs(int(quint8(stored->samples[i])) - 128) * 256 > 600) {
                first = first < 0 ? i : first;
                last = i;
            }
        tap.clear();
        const Clock::time_point asked = Clock::now();
        playSound(QLatin1String(name), PlayMode::Sync);
        const double heard = heardAfter(tap, asked);
        awaitEnd(tap);
        const Heard h = tap.heard();
        std::printf("%s played synchronously: heard after %.1f ms, for %.1f ms; stored, %.1f ms\n", name,
                    heard, (h.last - h.first) * 1000.0 / kRate, (last - first) * 1000.0 / kRate);
    }
    tap.setLoudLevel(8000);

    // Nothing plays: first while the device is still open, then after it has closed for quiet.
    // The tap's own reading is left out of the process's CPU.
    auto soundCpuMs = [&tap] { return cpuMs(RUSAGE_SELF) - tap.cpuMs(); };
    const double open0 = soundCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("open device, nothing playing: %.2f ms CPU per second\n", soundCpuMs() - open0);
    t.restart();
    while (soundDeviceOpen(0) && t.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::printf("device closed for quiet %.0f ms after the last sound\n", t.nsecsElapsed() / 1e6 + 1000);
    const double closed0 = soundCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("device closed: %.2f ms CPU per second\n", (soundCpuMs() - closed0) / 2);

    // The next sound opens the device again.
    std::vector<double> heardReopened;
    for (int i = 0; i < std::min(runs, 5); ++i) {
        while (soundDeviceOpen(0))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tap.clear();
        const Clock::time_point asked = Clock::now();
        playWave(click(), PlayMode::Async);
        heardReopened.push_back(heardAfter(tap, asked));
        awaitEnd(tap);
    }
    printSpread("sound after the quiet close (the device opens again): heard after", heardReopened);

    t.restart();
    shutdownSound();
    std::printf("shutdownSound(): %.2f ms\n", t.nsecsElapsed() / 1e6);
    return 0;
}
