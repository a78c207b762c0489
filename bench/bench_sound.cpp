// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What sound costs the game: the first call, the time until the device can play, the GUI thread's
// CPU while it waits for a synchronous sound, the cost of the audio thread while the device is
// open and after it has closed for quiet, and how late a sound comes when it has to open it again.
// Run with SDL_AUDIODRIVER set to pick a driver (dummy, disk, pulseaudio, alsa, ...).
#include "platform/sound/sound.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtEndian>

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace pex;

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

double cpuMs(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    const char *driver = SDL_getenv("SDL_AUDIODRIVER");
    std::printf("SDL_AUDIODRIVER=%s\n", driver ? driver : "(unset: SDL's own choice)");

    // Cold: the first call in the process, as at the program's start.
    QElapsedTimer t;
    t.start();
    prepareSound();
    const double coldCall = t.nsecsElapsed() / 1e6;
    const bool open = soundDeviceOpen(10000);
    const double coldOpen = t.nsecsElapsed() / 1e6;
    std::printf("driver in use: %s\n", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none");
    std::printf("first prepareSound(): caller blocked %.3f ms; device %s after %.1f ms\n", coldCall,
                open ? "open" : "NOT open", coldOpen);
    if (!open)
        return 1;

    // Warm: close and open again a few times (SDL's libraries are loaded by now).
    std::vector<double> calls, opens;
    for (int i = 0; i < 10; ++i) {
        shutdownSound();
        t.restart();
        prepareSound();
        calls.push_back(t.nsecsElapsed() / 1e6);
        soundDeviceOpen(10000);
        opens.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("later prepareSound() (median of 10): caller blocked %.3f ms; device open after %.1f ms\n",
                median(calls), median(opens));

    // An asynchronous call: parsing, converting, handing over.
    const QByteArray fail = makeWave(7498);
    std::vector<double> asyncCalls;
    for (int i = 0; i < 20; ++i) {
        t.restart();
        playWave(fail, PlayMode::Async);
        asyncCalls.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("async play of a 0.68 s sound: call returns after %.3f ms (median of 20)\n",
                median(asyncCalls));
    while (soundPlaying())
        SDL_Delay(10);

    // A synchronous play: wall time, CPU of the waiting thread and of the whole process.
    const QByteArray tada = makeWave(5089);
    const double length = 5089.0 * 1000 / kRate;
    for (int i = 0; i < 3; ++i) {
        const double thread0 = cpuMs(RUSAGE_THREAD), proc0 = cpuMs(RUSAGE_SELF);
        t.restart();
        playWave(tada, PlayMode::Sync);
        const double wall = t.nsecsElapsed() / 1e6;
        std::printf(
            "sync play of a %.0f ms sound: returned after %.1f ms (%+.1f); CPU: calling thread %.2f ms, "
            "process %.2f ms\n",
            length, wall, wall - length, cpuMs(RUSAGE_THREAD) - thread0, cpuMs(RUSAGE_SELF) - proc0);
    }

    // Nothing plays: first while the device is still open, then after it has closed for quiet.
    const double open0 = cpuMs(RUSAGE_SELF);
    SDL_Delay(1000);
    std::printf("open device, nothing playing: %.2f ms CPU per second\n", (cpuMs(RUSAGE_SELF) - open0) / 1);
    t.restart();
    while (soundDeviceOpen(0) && t.elapsed() < 10000)
        SDL_Delay(10);
    std::printf("device closed for quiet %.0f ms later (%.0f ms after the last sound)\n",
                t.nsecsElapsed() / 1e6, t.nsecsElapsed() / 1e6 + 1000);
    const double closed0 = cpuMs(RUSAGE_SELF);
    SDL_Delay(2000);
    std::printf("device closed: %.2f ms CPU per second\n", (cpuMs(RUSAGE_SELF) - closed0) / 2);

    // The next sound opens the device again: how late its first samples reach it, and the cost.
    std::vector<double> delays;
    for (int i = 0; i < 5; ++i) {
        while (soundDeviceOpen(0))
            SDL_Delay(10);
        t.restart();
        playWave(fail, PlayMode::Async);
        const double call = t.nsecsElapsed() / 1e6;
        while (soundPlaying())
            SDL_Delay(5);
        delays.push_back(lastSoundDelayMs());
        if (i == 0)
            std::printf("async play with the device closed: call returns after %.3f ms\n", call);
    }
    std::printf(
        "sound after the quiet close: first samples at the device %.1f ms after the call (median of 5; "
        "with the device open: one buffer, about 12 ms)\n",
        median(delays));

    t.restart();
    shutdownSound();
    std::printf("shutdownSound(): %.2f ms\n", t.nsecsElapsed() / 1e6);
    return 0;
}
