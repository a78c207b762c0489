// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Sound output through SDL's audio subsystem.
//
// SDL is not linked: it is loaded the first time a sound is wanted. Loading it brings some thirty
// libraries (sound servers, codecs, display protocols) that would otherwise be mapped and linked at
// every start, before the first window, for a game that is mostly looked at in silence.
//
// The device runs only while there is something to play. SDL's audio thread wakes up for every
// buffer (~12 ms) as long as a device is open, paused or not, so a device is closed, and the audio
// subsystem with it, once nothing has played for a little while; the next sound opens it again.
// Opening, closing and re-opening happen on a thread of the player's own, never on the GUI thread.
// A sound asked for while the device is being opened for it is kept and starts as soon as the
// device is there, unless that takes so long that it would come too late to belong to the click.
// A synchronous play sleeps on a condition variable that the audio callback signals, so the GUI
// thread blocks without burning the CPU and without touching the event loop.
#include "platform/sound/sound.h"

#include "platform/media/resources.h"
#include "platform/media/wave.h"
#include "platform/process/quiet.h"

#include <QCoreApplication>
#include <QPointer>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <pthread.h>

namespace pex
{

namespace
{

using Clock = std::chrono::steady_clock;
using Samples = std::vector<Uint8>;

// A failed open is tried again when a sound is asked for, but not more often than this: another
// program may have released the device meanwhile, and a failing open can take a moment.
constexpr auto kRetryInterval = std::chrono::seconds(3);

// A synchronous play gives up this long after the sound should have ended, in case the audio
// thread stalls (a device pulled out, a stuck sound server); the game must not hang on a sound.
constexpr auto kSyncMargin = std::chrono::milliseconds(500);

// Silence this long closes the device. Long enough that the sounds of one move (a click, then a
// fanfare or a failure a second or two later) usually find the device still open; short enough
// that a board left alone, the idle screen and the other windows cost nothing.
std::atomic<int> quietCloseMs{ SoundOptions{}.quietCloseMs }; // as prepareSound() was given it

// A sound that waits for the device longer than this is dropped rather than played late: it
// belongs to a click, and heard half a second after it, it no longer does. Opening takes a few
// milliseconds once the library is loaded, and loading it some ten more from a warm disk.
constexpr auto kLateLimit = std::chrono::milliseconds(500);

// The functions of SDL the player uses, from the library loaded at run time. SDL's ABI has been
// stable under this name since 2.0.0; the headers give the exact types.
struct Sdl {
    decltype(&SDL_SetHintWithPriority) setHintWithPriority = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) getAudioDeviceStatus = nullptr;
    decltype(&SDL_BuildAudioCVT) buildAudioCVT = nullptr;
    decltype(&SDL_ConvertAudio) convertAudio = nullptr;

    // Loads the library once; true when every function was found. The library is never unloaded:
    // SDL keeps threads and handlers of its own that must not outlive their code.
    bool load()
    {
        if (loaded)
            return true;
        silenceAlsa(); // the library SDL will find: no error lines of its own on a machine without sound
        void *lib = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
        auto get = [&](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            return fn != nullptr;
        };
        loaded =
            get(setHintWithPriority, "SDL_SetHintWithPriority") && get(initSubSystem, "SDL_InitSubSystem") &&
            get(quitSubSystem, "SDL_QuitSubSystem") && get(openAudioDevice, "SDL_OpenAudioDevice") &&
            get(closeAudioDevice, "SDL_CloseAudioDevice") && get(pauseAudioDevice, "SDL_PauseAudioDevice") &&
            get(getAudioDeviceStatus, "SDL_GetAudioDeviceStatus") &&
            get(buildAudioCVT, "SDL_BuildAudioCVT") && get(convertAudio, "SDL_ConvertAudio");
        return loaded;
    }

private:
    bool loaded = false;
};

// A PCM wave inside the caller's bytes.
struct Wave {
    SDL_AudioFormat format = AUDIO_U8;
    int channels = 1;
    int rate = 11025;
    const char *data = nullptr;
    qsizetype size = 0; // whole frames only
    int frameSize = 1;
    Clock::duration length() const
    {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(size / frameSize) / rate));
    }
};

// The PCM wave inside the caller's bytes, in SDL's terms.
std::optional<Wave> parseWave(const QByteArray &bytes)
{
    const std::optional<PcmWave> pcm = readWave(bytes);
    if (!pcm)
        return std::nullopt;
    Wave w;
    w.format = pcm->bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    w.channels = pcm->channels;
    w.rate = pcm->rate;
    w.data = pcm->samples.data();
    w.size = pcm->samples.size();
    w.frameSize = pcm->frameSize();
    return w;
}

// Converts the wave to the device's format, rate and channels. SDL_AudioCVT rather than
// SDL_AudioStream: this SDL's stream loses the last ~46 ms of a resampled sound on flush, which
// would clip a click to two thirds of its length, while the one-shot converter keeps it whole.
std::shared_ptr<const Samples> convert(const Sdl &sdl, const Wave &w, const SDL_AudioSpec &out)
{
    SDL_AudioCVT cvt;
    if (sdl.buildAudioCVT(&cvt, w.format, Uint8(w.channels), w.rate, out.format, out.channels, out.freq) < 0)
        return nullptr;
    const qint64 room = qint64(w.size) * std::max(cvt.len_mult, 1);
    if (room > INT_MAX)
        return nullptr; // far beyond any sound the game has
    auto samples = std::make_shared<Samples>(size_t(room));
    std::memcpy(samples->data(), w.data, size_t(w.size));
    cvt.buf = samples->data();
    cvt.len = int(w.size);
    if (cvt.needed && sdl.convertAudio(&cvt) < 0)
        return nullptr;
    samples->resize(size_t(cvt.needed ? cvt.len_cvt : cvt.len));
    if (samples->empty())
        return nullptr;
    return samples;
}

// The game plays the same few sounds again and again; converting one for the device (resampling
// it four times over) is the dearest part of asking for it, and it came on the GUI thread right
// between a click and the face it turns. Each conversion is kept for the next time, a handful at
// most, matched by the sound's own bytes and the device's format.
class Conversions
{
public:
    std::shared_ptr<const Samples> get(const Sdl &sdl, const Wave &w, const SDL_AudioSpec &out)
    {
        const QByteArrayView source(w.data, w.size);
        {
            std::lock_guard lock(mutex);
            for (const Entry &e : entries)
                if (e.format == w.format && e.channels == w.channels && e.rate == w.rate &&
                    e.outFormat == out.format && e.outChannels == out.channels && e.outRate == out.freq &&
                    QByteArrayView(e.source) == source)
                    return e.samples;
        }
        std::shared_ptr<const Samples> samples = convert(sdl, w, out);
        if (!samples)
            return nullptr;
        std::lock_guard lock(mutex);
        if (entries.size() >= kKept)
            entries.erase(entries.begin());
        entries.push_back({ source.toByteArray(), w.format, w.channels, w.rate, out.format, out.channels,
                            out.freq, samples });
        return samples;
    }

private:
    static constexpr size_t kKept = 4;
    struct Entry {
        QByteArray source;
        SDL_AudioFormat format;
        int channels;
        int rate;
        SDL_AudioFormat outFormat;
        Uint8 outChannels;
        int outRate;
        std::shared_ptr<const Samples> samples;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
};

class Player
{
public:
    ~Player() { shutdown(); }

    void prepare()
    {
        std::lock_guard lock(mutex);
        registerExitHook();
        switch (state) {
        case State::Closed:
        case State::ShutDown:
        case State::Idle:
        case State::Failed:
            requestOpen();
            break;
        case State::Open:
            quietSince = Clock::now(); // a fresh while before the device closes
            changed.notify_all();
            break;
        case State::Opening:
        case State::Closing:
            break;
        }
    }

    void shutdown()
    {
        std::thread worker;
        {
            std::lock_guard lock(mutex);
            quit = true;
            worker = std::move(manager);
        }
        changed.notify_all();
        if (worker.joinable())
            worker.join();
        std::vector<SDL_AudioDeviceID> stopped;
        SDL_AudioDeviceID dev = 0;
        {
            std::lock_guard lock(mutex);
            quit = false;
            if (state == State::Closed && !subsystemUp)
                return; // never opened: nothing to close, and no SDL call at process exit
            dev = device;
            device = 0;
            stopped.swap(lost);
            state = State::ShutDown;
            dropPending();
            current.reset();
            finished = started;
        }
        changed.notify_all();
        // Outside the lock: closing waits for SDL's audio thread, whose callback takes the lock.
        closeDevices(stopped, dev);
    }

    bool deviceOpen(int waitMs)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(std::max(waitMs, 0)),
                         [this] { return state != State::Opening; });
        return state == State::Open;
    }

    bool playing()
    {
        std::lock_guard lock(mutex);
        return current != nullptr || pending.has_value();
    }

    double lastDelayMs()
    {
        std::lock_guard lock(mutex);
        return lastDelay < Clock::duration::zero()
                   ? -1
                   : std::chrono::duration<double, std::milli>(lastDelay).count();
    }

    void play(const QByteArray &bytes, PlayMode mode)
    {
        const std::optional<Wave> wave = parseWave(bytes);
        if (!wave)
            return;
        const Clock::time_point asked = Clock::now();
        SDL_AudioSpec out;
        SDL_AudioDeviceID dev = 0;
        {
            std::unique_lock lock(mutex);
            switch (usable()) {
            case Use::Drop:
                return;
            case Use::Wait:
                waitForDevice(lock, bytes, *wave, asked, mode);
                return;
            case Use::Now:
                break;
            }
            out = spec;
            dev = device;
        }
        // Converting outside the lock keeps the audio callback from waiting on it.
        std::shared_ptr<const Samples> samples = conversions.get(sdl, *wave, out);
        if (!samples)
            return;

        std::shared_ptr<const Samples> cutOff; // released after the lock, off the audio thread's path
        std::unique_lock lock(mutex);
        if (state != State::Open || device != dev) {
            // The device closed after its quiet while, or went away, as we converted.
            if (usable() == Use::Wait)
                waitForDevice(lock, bytes, *wave, asked, mode);
            return;
        }
        cutOff = std::move(current);
        finished = started; // the sound cut off counts as ended for anyone waiting on it
        const quint64 mine = ++started;
        startSound(std::move(samples), asked);
        if (mode == PlayMode::Async)
            return;
        waitForEnd(lock, mine, Clock::now() + wave->length() + kSyncMargin);
    }

private:
    enum class State {
        Closed,   // never prepared
        Opening,  // the manager thread is loading SDL and opening the device
        Open,     // the device runs
        Closing,  // the manager thread closes the device after a quiet while
        Idle,     // prepared, and closed after a quiet while: the next sound opens it again
        Failed,   // the last open failed
        ShutDown, // after shutdownSound(): only prepareSound() opens again
    };
    enum class Use { Now, Wait, Drop };

    struct Pending {
        QByteArray bytes; // keeps wave.data alive
        Wave wave;
        Clock::time_point asked;
        quint64 number;
    };

    // Under the lock: what a sound asked for now can do.
    Use usable()
    {
        switch (state) {
        case State::Open:
            if (sdl.getAudioDeviceStatus(device) != SDL_AUDIO_STOPPED)
                return Use::Now;
            // The device went away (unplugged, sound server gone): give it up and try anew later.
            state = State::Failed;
            lost.push_back(device);
            device = 0;
            lastAttempt = Clock::now();
            return Use::Drop;
        case State::Closed:
        case State::Idle:
        case State::Closing:
            // Never opened, or closed after a quiet while: it opens now, and the sound waits for it.
            registerExitHook();
            requestOpen();
            return Use::Wait;
        case State::Opening:
            return Use::Wait;
        case State::Failed:
            if (Clock::now() - lastAttempt >= kRetryInterval)
                requestOpen();
            return Use::Drop;
        case State::ShutDown:
            return Use::Drop;
        }
        return Use::Drop;
    }

    // Under the lock: the manager thread opens the device (starting the thread the first time).
    void requestOpen()
    {
        if (!manager.joinable())
            manager = std::thread([this] { manage(); }); // may throw: then nothing has changed
        if (state != State::Closing)
            state = State::Opening;
        openWanted = true;
        lastAttempt = Clock::now();
        changed.notify_all();
    }

    // Under the lock.
    void startSound(std::shared_ptr<const Samples> samples, Clock::time_point asked)
    {
        current = std::move(samples);
        position = 0;
        currentAsked = asked;
        currentHeard = false;
    }

    // Under the lock: a sound still waiting for the device ends unheard.
    void dropPending()
    {
        if (pending) {
            finished = std::max(finished, pending->number);
            pending.reset();
        }
    }

    // Under the lock: the device is being opened for this sound, which starts as soon as the device
    // is there. A newer sound replaces one still waiting, as it would cut it off playing.
    void waitForDevice(std::unique_lock<std::mutex> &lock, const QByteArray &bytes, const Wave &wave,
                       Clock::time_point asked, PlayMode mode)
    {
        dropPending();
        pending = Pending{ bytes, wave, asked, ++started };
        const quint64 mine = pending->number;
        if (mode == PlayMode::Sync)
            waitForEnd(lock, mine, asked + kLateLimit + wave.length() + kSyncMargin);
    }

    // Under the lock: until sound number `mine` has ended, or the deadline.
    void waitForEnd(std::unique_lock<std::mutex> &lock, quint64 mine, Clock::time_point deadline)
    {
        const bool ended = changed.wait_until(lock, deadline, [&] { return finished >= mine; });
        if (!ended && finished < mine && started == mine) {
            // The device stopped taking samples, or never came: do not let this sound surface later.
            dropPending();
            std::shared_ptr<const Samples> stale = std::move(current);
            finished = mine;
            quietSince = Clock::now(); // silent from now: the device closes after the quiet while
            lock.unlock();             // the samples are freed outside the lock
            changed.notify_all();
        }
    }

    // The manager thread: opens the device when asked, closes it after a quiet while, and
    // otherwise sleeps without a timeout.
    void manage()
    {
        pthread_setname_np(pthread_self(), "pexilon-sound");
        std::unique_lock lock(mutex);
        while (!quit) {
            if (openWanted && state != State::Opening)
                openWanted = false; // still closing: the close below ends in Opening
            if (openWanted) {
                openWanted = false;
                lock.unlock();
                openDevice();
                lock.lock();
                continue;
            }
            if (state == State::Open && !current && !pending) {
                const Clock::time_point closeAt = quietSince + std::chrono::milliseconds(quietCloseMs.load());
                if (Clock::now() < closeAt) {
                    changed.wait_until(lock, closeAt);
                    continue;
                }
                state = State::Closing;
                const SDL_AudioDeviceID dev = device;
                device = 0;
                std::vector<SDL_AudioDeviceID> stopped;
                stopped.swap(lost);
                lock.unlock();
                closeDevices(stopped, dev);
                lock.lock();
                if (state == State::Closing)
                    state = openWanted ? State::Opening : State::Idle;
                changed.notify_all();
                continue;
            }
            changed.wait(lock);
        }
    }

    // On the manager thread, or on the caller of shutdown() once the manager has ended. Closing a
    // device waits for its audio thread; the audio subsystem goes too, since some drivers keep a
    // thread of their own that looks for new devices every tenth of a second.
    void closeDevices(const std::vector<SDL_AudioDeviceID> &stopped, SDL_AudioDeviceID dev)
    {
        for (SDL_AudioDeviceID d : stopped)
            sdl.closeAudioDevice(d);
        if (dev)
            sdl.closeAudioDevice(dev);
        if (subsystemUp) {
            sdl.quitSubSystem(SDL_INIT_AUDIO);
            subsystemUp = false;
        }
    }

    // On the manager thread. sdl and subsystemUp are touched only here and by closeDevices(),
    // which runs on this thread or after it has ended, so they need no lock.
    void openDevice()
    {
        std::vector<SDL_AudioDeviceID> stopped;
        {
            std::lock_guard lock(mutex);
            stopped.swap(lost);
        }
        if (!stopped.empty())
            closeDevices(stopped, 0);
        SDL_AudioDeviceID dev = 0;
        SDL_AudioSpec have{};
        if (sdl.load()) {
            if (!subsystemUp) {
                sdl.setHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pexilon", SDL_HINT_DEFAULT);
                // The program takes SIGINT and SIGTERM itself (they end it like the close box).
                sdl.setHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
                subsystemUp = sdl.initSubSystem(SDL_INIT_AUDIO) == 0;
            }
            if (subsystemUp) {
                SDL_AudioSpec want{};
                want.freq = 44100;
                want.format = AUDIO_S16SYS;
                want.channels = 1;
                want.samples = 512; // ~12 ms: short enough that a click starts with no audible delay
                want.callback = &Player::callback;
                want.userdata = this;
                // Whatever the device prefers; each sound is converted to it before it is played.
                dev = sdl.openAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
            }
        }
        if (!dev && subsystemUp) {
            // Nothing to play on: no driver thread either while the game waits to try again.
            sdl.quitSubSystem(SDL_INIT_AUDIO);
            subsystemUp = false;
        }
        std::shared_ptr<const Samples> dropped;
        bool run = false;
        {
            std::lock_guard lock(mutex);
            lastAttempt = Clock::now();
            if (quit || state != State::Opening) {
                // Shut down meanwhile: the device is not wanted any more.
                if (dev)
                    lost.push_back(dev);
            } else if (dev) {
                device = dev;
                spec = have;
                state = State::Open;
                quietSince = Clock::now();
                if (pending) {
                    Pending p = std::move(*pending);
                    pending.reset();
                    // The device is paused until below, so nobody else touches the sound meanwhile.
                    std::shared_ptr<const Samples> samples =
                        Clock::now() - p.asked <= kLateLimit ? conversions.get(sdl, p.wave, spec) : nullptr;
                    if (samples && p.number == started) {
                        dropped = std::move(current);
                        startSound(std::move(samples), p.asked);
                    } else {
                        finished = std::max(finished, p.number);
                    }
                }
                run = true;
            } else {
                state = State::Failed;
                dropPending();
            }
        }
        if (run)
            sdl.pauseAudioDevice(dev, 0);
        changed.notify_all();
    }

    static void SDLCALL callback(void *self, Uint8 *stream, int len)
    {
        static_cast<Player *>(self)->fill(stream, len);
    }

    // On SDL's audio thread.
    void fill(Uint8 *out, int len)
    {
        std::shared_ptr<const Samples> done;
        bool ended = false;
        {
            std::lock_guard lock(mutex);
            int copied = 0;
            if (current) {
                if (position < current->size()) {
                    if (!currentHeard) {
                        currentHeard = true;
                        lastDelay = Clock::now() - currentAsked;
                    }
                    copied = int(std::min<size_t>(size_t(len), current->size() - position));
                    std::memcpy(out, current->data() + position, size_t(copied));
                    position += size_t(copied);
                } else {
                    // The last samples went out with the previous buffer, which the device has
                    // been playing since: only now has the sound been heard to its end.
                    done = std::move(current);
                    finished = started;
                    quietSince = Clock::now();
                    ended = true;
                }
            }
            std::memset(out + copied, spec.silence, size_t(len - copied));
        }
        if (ended)
            changed.notify_all();
    }

    // Hooked to the application object so that the device is closed while Qt still runs, and
    // this object's destructor covers a program that ends without one.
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
    Conversions conversions;
    std::mutex mutex;
    std::condition_variable changed; // state changes, ends of sounds, work for the manager
    State state = State::Closed;
    bool openWanted = false;
    bool quit = false;
    std::thread manager;
    bool subsystemUp = false;
    std::vector<SDL_AudioDeviceID> lost; // devices that stopped; closed off the GUI thread
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    Clock::time_point lastAttempt;
    Clock::time_point quietSince; // since when nothing has played on the open device

    std::optional<Pending> pending;         // a sound waiting for the device to open
    std::shared_ptr<const Samples> current; // the sound being played, null when silent
    size_t position = 0;                    // bytes of it handed to the device
    Clock::time_point currentAsked;         // when it was asked for
    bool currentHeard = false;              // its first samples have gone to the device
    Clock::duration lastDelay{ -1 };        // asked for to first samples, of the last sound heard
    quint64 started = 0;                    // sounds started (or waiting) so far
    quint64 finished = 0;                   // all sounds up to this number have ended
};

Player &player()
{
    static Player instance;
    return instance;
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
    quietCloseMs = options.quietCloseMs;
    try {
        player().prepare();
    } catch (...) {
        // No thread to be had: the game goes on without sound.
    }
}

void shutdownSound()
{
    player().shutdown();
    quietCloseMs = SoundOptions{}.quietCloseMs;
}

bool soundDeviceOpen(int waitMs)
{
    return player().deviceOpen(waitMs);
}

bool soundPlaying()
{
    return player().playing();
}

double lastSoundDelayMs()
{
    return player().lastDelayMs();
}

} // namespace pex
