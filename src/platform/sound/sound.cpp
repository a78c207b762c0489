// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Sound output through SDL's audio subsystem (the design and its measurements: docs/sound.md).
//
// SDL is loaded here with dlopen when the first sound is wanted, not linked: it maps 27 libraries
// more into the game (ALSA, PulseAudio, X11, Wayland, GBM, DRM, libdecor...) that would be mapped
// at every start for a game mostly looked at in silence. SDL's own thread and queue play the
// sounds. One thread is ours, for the promise SDL does not keep: that a device that cannot be had
// fails at once. With a sound server that takes the connection and never answers, SDL_InitSubSystem
// returns after 30 s (60 s with SDL's own choice of driver); with an ALSA device whose open blocks,
// SDL_OpenAudioDevice never returns. So our thread loads SDL, opens the device, and closes it after
// a quiet while (SDL's thread wakes for every buffer while a device is open); nobody waits for it
// longer than a sound may be late, the end a quarter second. Its waits are on the steady clock: the
// device plays in real time whatever the game's clock says.
#include "platform/sound/sound.h"

#include "platform/media/resources.h"
#include "platform/media/wave.h"
#include "platform/process/quiet.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <pthread.h>

namespace pex
{

namespace
{

using namespace std::chrono;
using Clock = steady_clock;

constexpr auto kRetryInterval = seconds(3); // before a failed open is tried again
// Longer than this a sound does not wait for the device: heard half a second after its click, it no
// longer belongs to it (loading SDL and opening the device take 10 to 30 ms).
constexpr auto kLateLimit = milliseconds(500);
// A synchronous play ends this long after its sound should have, should the device stop playing.
constexpr auto kSyncMargin = milliseconds(500);

// The functions of SDL used here, their types from its headers (the ABI is stable since 2.0.0).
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

    // Loads the library once, never to unload it (SDL's threads must not outlive their code).
    bool loaded = false;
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
        pending.reset();
        if (state == State::Open)
            closeLater();
        state = State::Closed;
        changed.notify_all();
        if (!again) // a quarter second; a second call does not wait again for what the first gave up on
            changed.wait_for(lock, milliseconds(250), [this] { return !busy && !toClose; });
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
        const auto length = microseconds(wave->samples.size() / wave->frameSize() * 1000000 / wave->rate);
        std::unique_lock lock(mutex);
        if (shutDown)
            return;
        if (state == State::Open && sdl.getAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
            closeLater(); // the device or its sound server went away: opened anew for this sound
            state = State::Closed;
        }
        switch (state) {
        case State::Open:
            if (start(bytes, *wave, length) && mode == PlayMode::Sync)
                waitForEnd(lock, length);
            return;
        case State::Closed:
            if (asked - failedAt < kRetryInterval)
                return; // the device could not be had a moment ago
            open(asked);
            break;
        case State::Opening:
            if (asked - openingSince > kLateLimit)
                return; // an opening that takes this long makes every sound late
            break;
        }
        pending.reset(); // a newer sound replaces one still waiting, as it would cut it off playing
        if (mode == PlayMode::Async) {
            pending = Pending{ bytes, *wave, length, asked };
            return;
        }
        changed.wait_until(lock, asked + kLateLimit, [this] { return state != State::Opening; });
        if (state == State::Open && start(bytes, *wave, length))
            waitForEnd(lock, length);
    }

private:
    enum class State {
        Closed,  // never opened, closed after a quiet while, failed to open or shut down
        Opening, // our thread is loading SDL and opening the device
        Open,    // the device runs
    };

    struct Pending {
        QByteArray bytes; // holds wave's samples
        PcmWave wave;
        Clock::duration length;
        Clock::time_point asked;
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

    // Under the lock: nothing plays on the device from now on, and our thread closes it.
    void closeLater() { toClose = std::exchange(device, 0); }

    // Under the lock, with the device open: the sound replaces whatever it still plays. Each sound is
    // converted once for the device: converting a click took the GUI thread 0.2 ms every time.
    bool start(const QByteArray &bytes, const PcmWave &wave, Clock::duration length)
    {
        auto known = std::find_if(cache.begin(), cache.end(), [&](auto &c) { return c.first == bytes; });
        if (known == cache.end()) {
            if (cache.size() == 4)
                cache.erase(cache.begin());
            known = cache.insert(cache.end(), { bytes, forDevice(sdl, wave, spec) });
        }
        const QByteArray &samples = known->second;
        sdl.clearQueuedAudio(device);
        if (samples.isEmpty() || sdl.queueAudio(device, samples.constData(), Uint32(samples.size())) != 0)
            return false;
        quietFrom = Clock::now() + length;
        return true;
    }

    // Under the lock: until the sound just queued has played (its length, SDL's queue run dry, the last
    // buffer taken from it played), at the latest a margin after its length.
    void waitForEnd(std::unique_lock<std::mutex> &lock, Clock::duration length)
    {
        const SDL_AudioDeviceID dev = device;
        const Clock::time_point giveUp = Clock::now() + length + kSyncMargin;
        const Clock::duration buffer = microseconds(spec.samples * 1000000LL / spec.freq);
        auto gone = [&] { return device != dev; };
        changed.wait_for(lock, length, gone);
        while (!gone() && sdl.getQueuedAudioSize(dev) > 0) {
            if (Clock::now() >= giveUp || sdl.getAudioDeviceStatus(dev) == SDL_AUDIO_STOPPED) {
                sdl.clearQueuedAudio(dev); // the device stopped taking samples: none surfaces later
                return;
            }
            changed.wait_for(lock, buffer, gone);
        }
        changed.wait_for(lock, buffer, gone);
    }

    // Our thread, the only one to open or close anything of SDL: closes, opens, or sleeps.
    void work()
    {
        pthread_setname_np(pthread_self(), "pexilon-sound");
        std::unique_lock lock(mutex);
        for (;;) {
            const Clock::time_point now = Clock::now();
            const Clock::time_point closeAt = quietFrom + milliseconds(quietCloseMs);
            if (state == State::Open && now >= closeAt && sdl.getQueuedAudioSize(device) == 0) {
                closeLater();
                state = State::Closed;
            }
            const SDL_AudioDeviceID closing = std::exchange(toClose, 0);
            const bool opening = !closing && state == State::Opening && served != requests;
            if (!closing && !opening) {
                if (state == State::Open) // a quiet while from now if the sound plays late
                    changed.wait_until(lock, closeAt > now ? closeAt : now + milliseconds(quietCloseMs));
                else
                    changed.wait(lock);
                continue;
            }
            const quint64 request = requests;
            busy = true;
            lock.unlock();
            SDL_AudioSpec have{};
            const SDL_AudioDeviceID dev = opening ? openDevice(have) : 0;
            if (closing)
                sdl.closeAudioDevice(closing);
            if (!dev && std::exchange(subsystemUp, false)) // some drivers look for devices 10 times a second
                sdl.quitSubSystem(SDL_INIT_AUDIO);
            lock.lock();
            busy = false;
            if (opening)
                opened(request, dev, have);
            changed.notify_all();
        }
    }

    // On our thread, which alone touches subsystemUp and loads sdl.
    SDL_AudioDeviceID openDevice(SDL_AudioSpec &have)
    {
        if (!sdl.load())
            return 0;
        if (!subsystemUp) {
            sdl.setHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pexilon", SDL_HINT_DEFAULT);
            // The program takes SIGINT and SIGTERM itself (they end it like the close box).
            sdl.setHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
            subsystemUp = sdl.initSubSystem(SDL_INIT_AUDIO) == 0;
        }
        // 16-bit mono at 44100 Hz in buffers of 512 frames (~12 ms), short enough that a click starts
        // with no audible delay, or whatever the device prefers: a sound is converted to it.
        SDL_AudioSpec want{ 44100, AUDIO_S16SYS, 1, 0, 512, 0, 0, nullptr, nullptr };
        return subsystemUp ? sdl.openAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE) : 0;
    }

    // Under the lock, on our thread: the device asked for as request is open (dev), or not (0).
    void opened(quint64 request, SDL_AudioDeviceID dev, const SDL_AudioSpec &have)
    {
        served = request;
        if (request != requests || state != State::Opening) {
            toClose = dev; // shut down, or asked again meanwhile: not the device wanted now
        } else if (!dev) {
            state = State::Closed;
            failedAt = Clock::now();
            pending.reset();
        } else {
            if (have.freq != spec.freq || have.format != spec.format || have.channels != spec.channels)
                cache.clear();
            device = dev;
            spec = have;
            state = State::Open;
            quietFrom = Clock::now();
            failedAt = {};
            if (pending && quietFrom - pending->asked <= kLateLimit)
                start(pending->bytes, pending->wave, pending->length);
            pending.reset();
            sdl.pauseAudioDevice(dev, 0);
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
    Clock::time_point quietFrom;    // when the last sound ends (or ended), or the device opened
    std::optional<Pending> pending; // an asynchronous sound that waits for the device
    std::vector<std::pair<QByteArray, QByteArray>> cache; // sounds' bytes, their samples for the device
};

Player &player()
{
    // Never destroyed, and shut down when the process ends: our thread may still be inside SDL then.
    static Player *const instance = [] {
        std::atexit(shutdownSound);
        return new Player;
    }();
    return *instance;
}

} // namespace

// A sound is never worth an error box, nor its device thread to be had: the game goes on silent.
void playSound(const QString &waveName, PlayMode mode, const SoundSink &sink)
try {
    const QByteArray bytes = res::bytes(QStringLiteral("wave"), waveName);
    if (sink)
        sink(waveName, bytes, mode);
    else if (!bytes.isEmpty())
        player().play(bytes, mode);
} catch (...) {
}

void playWave(const QByteArray &wavBytes, PlayMode mode)
try {
    player().play(wavBytes, mode);
} catch (...) {
}

void prepareSound(const SoundOptions &options)
try {
    player().prepare(options);
} catch (...) {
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
