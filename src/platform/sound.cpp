// Sound output through SDL's audio subsystem.
//
// The device is opened once, on a thread of its own, and then runs for the whole program with our
// callback feeding it: silence when idle, else the one current sound. Keeping it running costs a
// wake-up of SDL's audio thread every ~12 ms but means a sound starts with the next buffer, which
// matters for the click of a tile. A synchronous play sleeps on a condition variable that the
// callback signals, so the GUI thread blocks without burning the CPU and without touching the
// event loop.
#include "platform/sound.h"

#include "platform/resources.h"
#include "platform/wave.h"

#include <QCoreApplication>
#include <QPointer>

#include <SDL.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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

// A PCM wave inside the caller's bytes.
struct Wave {
    SDL_AudioFormat format = AUDIO_U8;
    int channels = 1;
    int rate = 11025;
    const char *data = nullptr;
    qsizetype size = 0; // whole frames only
    int frameSize = 1;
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
std::shared_ptr<const Samples> convert(const Wave &w, const SDL_AudioSpec &out)
{
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, w.format, Uint8(w.channels), w.rate, out.format, out.channels, out.freq) < 0)
        return nullptr;
    const qint64 room = qint64(w.size) * std::max(cvt.len_mult, 1);
    if (room > INT_MAX)
        return nullptr; // far beyond any sound the game has
    auto samples = std::make_shared<Samples>(size_t(room));
    std::memcpy(samples->data(), w.data, size_t(w.size));
    cvt.buf = samples->data();
    cvt.len = int(w.size);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        return nullptr;
    samples->resize(size_t(cvt.needed ? cvt.len_cvt : cvt.len));
    if (samples->empty())
        return nullptr;
    return samples;
}

class Player
{
public:
    ~Player() { shutdown(); }

    void prepare()
    {
        std::lock_guard lock(mutex);
        if (state == State::Closed || state == State::ShutDown)
            startOpening();
        registerExitHook();
    }

    void shutdown()
    {
        std::thread pending;
        {
            std::lock_guard lock(mutex);
            pending = std::move(opener);
        }
        if (pending.joinable())
            pending.join();
        SDL_AudioDeviceID dev = 0;
        std::vector<SDL_AudioDeviceID> stopped;
        std::shared_ptr<const Samples> dropped;
        {
            std::lock_guard lock(mutex);
            if (state == State::Closed && !subsystemUp)
                return; // never opened: nothing to close, and no SDL call at process exit
            dev = device;
            device = 0;
            stopped.swap(lost);
            state = State::ShutDown;
            dropped = std::move(current);
            finished = started;
        }
        changed.notify_all();
        // Outside the lock: closing waits for SDL's audio thread, whose callback takes the lock.
        for (SDL_AudioDeviceID d : stopped)
            SDL_CloseAudioDevice(d);
        if (dev)
            SDL_CloseAudioDevice(dev);
        if (subsystemUp) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystemUp = false;
        }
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
        return current != nullptr;
    }

    void play(const QByteArray &bytes, PlayMode mode)
    {
        const std::optional<Wave> wave = parseWave(bytes);
        if (!wave)
            return;
        SDL_AudioSpec out;
        {
            std::lock_guard lock(mutex);
            if (!usable())
                return;
            out = spec;
        }
        // Converting outside the lock keeps the audio callback from waiting on it.
        std::shared_ptr<const Samples> samples = convert(*wave, out);
        if (!samples)
            return;
        const auto length = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(wave->size / wave->frameSize) / wave->rate));

        std::shared_ptr<const Samples> cutOff; // released after the lock, off the audio thread's path
        std::unique_lock lock(mutex);
        if (state != State::Open)
            return; // shut down while we converted
        cutOff = std::move(current);
        finished = started; // the sound cut off counts as ended for anyone waiting on it
        current = std::move(samples);
        position = 0;
        const quint64 mine = ++started;
        if (mode == PlayMode::Async)
            return;
        const bool ended =
            changed.wait_until(lock, Clock::now() + length + kSyncMargin, [&] { return finished >= mine; });
        if (!ended && started == mine) {
            // The device stopped taking samples; do not let this sound surface later.
            cutOff = std::move(current);
            finished = mine;
        }
    }

private:
    enum class State { Closed, Opening, Open, Failed, ShutDown };

    // Whether a sound can be played right now; under the lock. A sound asked for while the device
    // is still being opened is dropped rather than waited for: the caller is the GUI thread, the
    // open may take long (a busy or slow sound server), and a late sound is worse than a missing
    // one. In practice the device is open long before the first tile is turned.
    bool usable()
    {
        switch (state) {
        case State::Open:
            if (SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_STOPPED)
                return true;
            // The device went away (unplugged, sound server gone): give it up and try anew later.
            state = State::Failed;
            lost.push_back(device);
            device = 0;
            lastAttempt = Clock::now();
            return false;
        case State::Closed:
            // Nobody prepared the device: start opening now, in the background, and drop this one.
            startOpening();
            return false;
        case State::Failed:
            if (Clock::now() - lastAttempt >= kRetryInterval)
                startOpening();
            return false;
        case State::Opening:
        case State::ShutDown:
            return false;
        }
        return false;
    }

    // Under the lock. The previous opener, if any, has set its final state already and takes
    // the lock no more, so joining it here is immediate.
    void startOpening()
    {
        if (opener.joinable())
            opener.join();
        state = State::Opening;
        lastAttempt = Clock::now();
        opener = std::thread([this] { openDevice(); });
    }

    // On the opener thread. subsystemUp is touched only here and by shutdown() after joining
    // this thread, so it needs no lock.
    void openDevice()
    {
        std::vector<SDL_AudioDeviceID> stopped;
        {
            std::lock_guard lock(mutex);
            stopped.swap(lost);
        }
        for (SDL_AudioDeviceID dev : stopped)
            SDL_CloseAudioDevice(dev); // outside the lock: closing waits for the device's thread
        if (!subsystemUp) {
            SDL_SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Pexilon", SDL_HINT_DEFAULT);
            // The program takes SIGINT and SIGTERM itself (they end it like the close box).
            SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
            subsystemUp = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        SDL_AudioDeviceID dev = 0;
        SDL_AudioSpec have{};
        if (subsystemUp) {
            SDL_AudioSpec want{};
            want.freq = 44100;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512; // ~12 ms: short enough that a click starts with no audible delay
            want.callback = &Player::callback;
            want.userdata = this;
            // Whatever the device prefers; each sound is converted to it before it is played.
            dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
        }
        {
            std::lock_guard lock(mutex);
            device = dev;
            spec = have;
            state = dev ? State::Open : State::Failed;
            lastAttempt = Clock::now();
        }
        if (dev)
            SDL_PauseAudioDevice(dev, 0);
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
                    copied = int(std::min<size_t>(size_t(len), current->size() - position));
                    std::memcpy(out, current->data() + position, size_t(copied));
                    position += size_t(copied);
                } else {
                    // The last samples went out with the previous buffer, which the device has
                    // been playing since: only now has the sound been heard to its end.
                    done = std::move(current);
                    finished = started;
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

    std::mutex mutex;
    std::condition_variable changed; // state changes and ends of sounds
    State state = State::Closed;
    std::thread opener;
    bool subsystemUp = false;
    std::vector<SDL_AudioDeviceID> lost; // devices that stopped; closed off the GUI thread
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    Clock::time_point lastAttempt;

    std::shared_ptr<const Samples> current; // the sound being played, null when silent
    size_t position = 0;                    // bytes of it handed to the device
    quint64 started = 0;                    // sounds started so far
    quint64 finished = 0;                   // all sounds up to this number have ended
};

Player &player()
{
    static Player instance;
    return instance;
}

SoundSink &sink()
{
    static SoundSink instance;
    return instance;
}

} // namespace

void setSoundSinkForTests(SoundSink s)
{
    sink() = std::move(s);
}

void playSound(const QString &waveName, PlayMode mode)
{
    try {
        const QByteArray bytes = res::bytes(QStringLiteral("wave"), waveName);
        if (sink())
            sink()(waveName, bytes, mode);
        else if (!bytes.isEmpty())
            player().play(bytes, mode);
    } catch (...) {
        // A sound is never worth an error box.
    }
}

void playWave(const QByteArray &wavBytes, PlayMode mode)
{
    try {
        if (sink())
            sink()(QString(), wavBytes, mode);
        else
            player().play(wavBytes, mode);
    } catch (...) {
    }
}

void prepareSound()
{
    try {
        player().prepare();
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

bool soundPlaying()
{
    return player().playing();
}

} // namespace pex
