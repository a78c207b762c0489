// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Sound output through SDL's audio subsystem (the design: docs/sound.md).
//
// SDL is not linked: it is loaded here, the first time a sound is wanted. Debian's libSDL2 links 28
// libraries, ALSA, PulseAudio, X11, Wayland, GBM, DRM and libdecor among them, which would otherwise
// be mapped and relocated at every start, before the first window, for a game mostly looked at in
// silence.
//
// SDL's own audio thread and queue play the sounds: SDL_ClearQueuedAudio cuts off the sound still
// playing, SDL_QueueAudio hands over the next, and a synchronous play sleeps until SDL's queue has
// run dry and the device has played its last buffer. The device is asked for the game's own format
// (8-bit mono, 11025 Hz), so that the game's sounds go to it as they are stored.
//
// One thread is ours, for the one promise SDL does not keep: that an open which cannot be had fails
// at once. SDL opens and closes on the caller's thread, and with a sound server that accepts the
// connection and never answers SDL_InitSubSystem returns after 30 s (60 s with SDL's own choice of
// driver, whose ALSA fallback reaches the same server); with an ALSA device whose open blocks (a FIFO
// with no reader) SDL_OpenAudioDevice never returns; with a stalled server SDL_CloseAudioDevice
// waits for it. So this thread loads SDL, opens the device, and closes it after a quiet while
// (SDL's audio thread wakes for every buffer while a device is open, paused or not). The GUI thread
// waits for it no longer than a sound may be late, and the program's end a quarter second at most.
//
// The device plays in real time whatever the game's clock says, so the waits here are on the steady
// clock: the game's clock belongs to the GUI thread, and its virtual form in tests stands still.
#include "platform/sound/sound.h"

#include "platform/media/resources.h"
#include "platform/media/wave.h"
#include "platform/process/quiet.h"

#include <QCoreApplication>
#include <QPointer>

#include <SDL.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <pthread.h>

namespace pex
{

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A failed open is tried again by a sound asked for this long after it at the earliest: another
// program may have released the device meanwhile, or the sound server come back.
constexpr auto kRetryInterval = std::chrono::seconds(3);
// A sound that waits for the device longer than this is dropped rather than played late: it belongs
// to a click, and heard half a second after it, it no longer does. Opening takes a few milliseconds
// once the library is loaded, and loading it some ten more from a warm disk.
constexpr auto kLateLimit = milliseconds(500);
// A synchronous play gives up this long after the sound should have ended, should the device stop
// taking samples (a device pulled out, a stalled sound server): the game must not hang on a sound.
constexpr auto kSyncMargin = milliseconds(500);
// How long the end of the sound output waits for the device to close.
constexpr auto kShutdownWait = milliseconds(250);

Clock::duration seconds(double s)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// The functions of SDL used here, from the library loaded at run time. SDL's ABI has been stable
// under this name since 2.0.0; the headers give the exact types.
struct Sdl {
    decltype(&SDL_SetHintWithPriority) setHintWithPriority = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) getAudioDeviceStatus = nullptr;
    decltype(&SDL_QueueAudio) queueAudio = nullptr;
    decltype(&SDL_ClearQueuedAudio) clearQueuedAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) getQueuedAudioSize = nullptr;
    decltype(&SDL_BuildAudioCVT) buildAudioCVT = nullptr;
    decltype(&SDL_ConvertAudio) convertAudio = nullptr;

    // Loads the library once; true when every function was found. It is never unloaded: SDL keeps
    // threads and handlers of its own that must not outlive their code.
    bool load()
    {
        if (loaded)
            return true;
        silenceAlsa(); // the library SDL will find: no error lines of its own on a machine without sound
        void *lib = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        auto get = [lib](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            return fn != nullptr;
        };
        loaded = lib && get(setHintWithPriority, "SDL_SetHintWithPriority") &&
                 get(initSubSystem, "SDL_InitSubSystem") && get(quitSubSystem, "SDL_QuitSubSystem") &&
                 get(openAudioDevice, "SDL_OpenAudioDevice") &&
                 get(closeAudioDevice, "SDL_CloseAudioDevice") &&
                 get(pauseAudioDevice, "SDL_PauseAudioDevice") &&
                 get(getAudioDeviceStatus, "SDL_GetAudioDeviceStatus") && get(queueAudio, "SDL_QueueAudio") &&
                 get(clearQueuedAudio, "SDL_ClearQueuedAudio") &&
                 get(getQueuedAudioSize, "SDL_GetQueuedAudioSize") &&
                 get(buildAudioCVT, "SDL_BuildAudioCVT") && get(convertAudio, "SDL_ConvertAudio");
        return loaded;
    }

private:
    bool loaded = false;
};

// The wave's samples in the device's format: as they are stored when the device took the format
// asked for. SDL_AudioCVT rather than SDL_AudioStream: this SDL's stream loses the last ~46 ms of a
// resampled sound on flush, the one-shot converter keeps it whole.
QByteArray forDevice(const Sdl &sdl, const PcmWave &w, const SDL_AudioSpec &out)
{
    SDL_AudioCVT cvt;
    const int needed = sdl.buildAudioCVT(&cvt, w.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB,
                                         Uint8(w.channels), w.rate, out.format, out.channels, out.freq);
    if (needed == 0)
        return w.samples.toByteArray();
    if (needed < 0 || qint64(w.samples.size()) * cvt.len_mult > INT_MAX)
        return {};
    QByteArray buffer(w.samples.size() * cvt.len_mult, Qt::Uninitialized);
    std::memcpy(buffer.data(), w.samples.data(), size_t(w.samples.size()));
    cvt.buf = reinterpret_cast<Uint8 *>(buffer.data());
    cvt.len = int(w.samples.size());
    if (sdl.convertAudio(&cvt) < 0)
        return {};
    buffer.truncate(cvt.len_cvt);
    return buffer;
}

class Player
{
public:
    void prepare(const SoundOptions &options)
    {
        std::lock_guard lock(mutex);
        registerExitHook();
        quietCloseMs = options.quietCloseMs;
        shutDown = false;
        if (state == State::Open)
            quietFrom = Clock::now(); // a fresh while before the device closes
        else if (state != State::Opening)
            open(Clock::now());
    }

    void shutdown()
    {
        std::unique_lock lock(mutex);
        const bool again = std::exchange(shutDown, true);
        quietCloseMs = SoundOptions{}.quietCloseMs;
        pending.reset();
        if (state == State::Open)
            closeLater();
        state = State::Closed;
        changed.notify_all();
        // A second call does not wait again for what the first gave up on.
        if (!again)
            changed.wait_for(lock, kShutdownWait, [this] { return !busy && !toClose; });
    }

    bool deviceOpen(int waitMs)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, milliseconds(std::max(waitMs, 0)), [this] { return state != State::Opening; });
        return state == State::Open;
    }

    void play(const QByteArray &bytes, PlayMode mode)
    {
        const std::optional<PcmWave> wave = readWave(bytes);
        if (!wave)
            return;
        const Clock::time_point asked = Clock::now();
        const Clock::duration length = seconds(double(wave->samples.size() / wave->frameSize()) / wave->rate);
        std::unique_lock lock(mutex);
        if (shutDown)
            return;
        registerExitHook();
        if (state == State::Open && sdl.getAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
            // The device or its sound server went away: it is opened anew for this sound.
            closeLater();
            state = State::Closed;
        }
        switch (state) {
        case State::Open:
            if (start(*wave) && mode == PlayMode::Sync)
                waitForEnd(lock, length);
            return;
        case State::Failed:
            if (asked - failedAt < kRetryInterval)
                return;
            [[fallthrough]];
        case State::Closed:
            open(asked);
            break;
        case State::Opening:
            if (asked - openingSince > kLateLimit)
                return; // an opening that takes this long makes every sound late
            break;
        }
        // Kept until the device is there; a newer sound replaces it, as it would cut it off playing.
        const quint64 mine = ++asks;
        pending = Pending{ bytes, *wave, asked, mine };
        if (mode == PlayMode::Async)
            return;
        changed.wait_until(lock, asked + kLateLimit, [&] { return !pending || pending->number != mine; });
        if (pending && pending->number == mine)
            pending.reset(); // too late now
        else if (startedNumber == mine)
            waitForEnd(lock, length);
    }

private:
    enum class State {
        Closed,  // never opened, closed after a quiet while, or shut down: a sound opens it
        Opening, // our thread is loading SDL and opening the device
        Open,    // the device runs
        Failed,  // the last open failed: sounds are dropped until the next try
    };

    struct Pending {
        QByteArray bytes; // holds wave's samples
        PcmWave wave;
        Clock::time_point asked;
        quint64 number;
    };

    // Under the lock: our thread opens the device (the thread starts the first time).
    void open(Clock::time_point now)
    {
        if (!threadStarted) {
            std::thread([this] { work(); }).detach(); // may throw: then nothing has changed
            threadStarted = true;
        }
        state = State::Opening;
        openingSince = now;
        ++requests;
        changed.notify_all();
    }

    // Under the lock: our thread closes the device; nothing plays on it from now on.
    void closeLater()
    {
        toClose = device;
        device = 0;
    }

    // Under the lock, with the device open: the sound replaces whatever it still plays.
    bool start(const PcmWave &wave)
    {
        const QByteArray samples = forDevice(sdl, wave, spec);
        if (samples.isEmpty())
            return false;
        sdl.clearQueuedAudio(device);
        if (sdl.queueAudio(device, samples.constData(), Uint32(samples.size())) != 0)
            return false;
        const int bytesPerSecond = spec.freq * spec.channels * int(SDL_AUDIO_BITSIZE(spec.format)) / 8;
        quietFrom = Clock::now() + seconds(double(samples.size()) / bytesPerSecond);
        return true;
    }

    // Under the lock: until the sound just queued has been played, SDL's queue empty and the last
    // buffer taken from it played too.
    void waitForEnd(std::unique_lock<std::mutex> &lock, Clock::duration length)
    {
        const SDL_AudioDeviceID dev = device;
        const Clock::time_point giveUp = Clock::now() + length + kSyncMargin;
        const double bytesPerSecond = spec.freq * spec.channels * int(SDL_AUDIO_BITSIZE(spec.format)) / 8.0;
        const Clock::duration buffer = seconds(double(spec.samples) / spec.freq);
        auto gone = [&] { return device != dev; };
        while (!gone()) {
            const Uint32 left = sdl.getQueuedAudioSize(dev);
            const Clock::time_point now = Clock::now();
            if (left == 0) {
                changed.wait_until(lock, now + buffer, gone);
                return;
            }
            if (now >= giveUp || sdl.getAudioDeviceStatus(dev) == SDL_AUDIO_STOPPED) {
                // The device stopped taking samples: what is left must not surface later.
                sdl.clearQueuedAudio(dev);
                return;
            }
            changed.wait_until(lock, std::min(giveUp, now + seconds(left / bytesPerSecond)), gone);
        }
    }

    // Our thread: opens the device when asked, closes it when asked or after a quiet while, and
    // otherwise sleeps. It is the only one that opens, closes, starts or ends anything of SDL.
    void work()
    {
        pthread_setname_np(pthread_self(), "pexilon-sound");
        std::unique_lock lock(mutex);
        for (;;) {
            if (toClose) {
                const SDL_AudioDeviceID dev = toClose;
                busy = true;
                lock.unlock();
                closeDevice(dev);
                lock.lock();
                busy = false;
                toClose = 0;
                changed.notify_all();
            } else if (state == State::Opening && served != requests) {
                openDevice(lock);
            } else if (state == State::Open) {
                const Clock::time_point closeAt = quietFrom + milliseconds(quietCloseMs);
                if (Clock::now() < closeAt)
                    changed.wait_until(lock, closeAt);
                else if (sdl.getQueuedAudioSize(device) == 0) {
                    closeLater();
                    state = State::Closed;
                } else {
                    quietFrom = Clock::now();
                }
            } else {
                changed.wait(lock);
            }
        }
    }

    // On our thread. The audio subsystem goes with the device: some drivers keep a thread of their
    // own that looks for new devices every tenth of a second.
    void closeDevice(SDL_AudioDeviceID dev)
    {
        if (dev)
            sdl.closeAudioDevice(dev);
        if (subsystemUp)
            sdl.quitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }

    // On our thread, which alone touches subsystemUp and loads sdl.
    void openDevice(std::unique_lock<std::mutex> &lock)
    {
        const quint64 request = requests;
        busy = true;
        lock.unlock();
        SDL_AudioSpec have{};
        SDL_AudioDeviceID dev = 0;
        if (sdl.load()) {
            if (!subsystemUp) {
                sdl.setHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pexilon", SDL_HINT_DEFAULT);
                // The program takes SIGINT and SIGTERM itself (they end it like the close box).
                sdl.setHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
                subsystemUp = sdl.initSubSystem(SDL_INIT_AUDIO) == 0;
            }
            SDL_AudioSpec want{};
            want.freq = 11025;
            want.format = AUDIO_U8;
            want.channels = 1;
            want.samples = 128; // ~12 ms: short enough that a click starts with no audible delay
            if (subsystemUp)    // whatever the device prefers: a sound is converted to it if need be
                dev = sdl.openAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
        }
        if (!dev)
            closeDevice(0); // nothing to play on: no driver thread while the game waits to try again
        lock.lock();
        busy = false;
        served = request;
        const Clock::time_point now = Clock::now();
        if (request != requests || state != State::Opening) {
            toClose = dev; // shut down, or asked again meanwhile: not the device wanted now
        } else if (!dev) {
            state = State::Failed;
            failedAt = now;
            pending.reset();
        } else {
            device = dev;
            spec = have;
            state = State::Open;
            quietFrom = now;
            if (pending && now - pending->asked <= kLateLimit && start(pending->wave))
                startedNumber = pending->number;
            pending.reset();
            sdl.pauseAudioDevice(dev, 0);
        }
        changed.notify_all();
    }

    // Hooked to the application object so that the device is closed while Qt still runs.
    void registerExitHook()
    {
        static QPointer<QCoreApplication> hooked;
        QCoreApplication *app = QCoreApplication::instance();
        if (app && hooked != app) {
            hooked = app;
            qAddPostRoutine(&shutdownSound);
        }
    }

    Sdl sdl;
    std::mutex mutex;
    std::condition_variable changed; // the state, the device, a sound's start; work for our thread
    State state = State::Closed;
    bool shutDown = false; // after shutdownSound(): only prepareSound() opens again
    bool threadStarted = false;
    bool busy = false; // our thread is inside SDL
    bool subsystemUp = false;
    quint64 requests = 0, served = 0; // openings asked for, and the last one our thread took on
    SDL_AudioDeviceID device = 0;     // open and running, or 0
    SDL_AudioDeviceID toClose = 0;    // for our thread to close
    SDL_AudioSpec spec{};
    int quietCloseMs = SoundOptions{}.quietCloseMs;
    Clock::time_point openingSince, failedAt;
    Clock::time_point quietFrom; // when the last sound ends (or ended), or the device opened
    std::optional<Pending> pending;
    quint64 asks = 0, startedNumber = 0; // sounds that waited for the device, and the last one started
};

Player &player()
{
    // Never destroyed: our thread may still be inside SDL when the process ends.
    static Player *const instance = [] {
        auto *p = new Player;
        std::atexit([] { shutdownSound(); });
        return p;
    }();
    return *instance;
}

} // namespace

void playSound(const QString &waveName, PlayMode mode)
{
    playSound(waveName, mode, {});
}

void playSound(const QString &waveName, PlayMode mode, const SoundSink &sink)
{
    try {
        const QByteArray bytes = res::bytes(QStringLiteral("wave"), waveName);
        if (sink)
            sink(waveName, bytes, mode);
        else if (!bytes.isEmpty())
            player().play(bytes, mode);
    } catch (...) {
        // A sound is never worth an error box.
    }
}

void playWave(const QByteArray &wavBytes, PlayMode mode)
{
    try {
        player().play(wavBytes, mode);
    } catch (...) {
    }
}

void prepareSound(const SoundOptions &options)
{
    try {
        player().prepare(options);
    } catch (...) {
        // No thread to be had: the game goes on without sound.
    }
}

void shutdownSound()
{
    player().shutdown();
}

bool soundDeviceOpen(int waitMs)
{
    return player().deviceOpen(waitMs);
}

} // namespace pex
