// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Hearing what a sound device played, and when: a SoundTap reads a FIFO into which a device writes
// its samples in real time (SDL's disk driver given the FIFO as its file, or a PulseAudio server's
// pipe sink), and tells where the loud samples lie and at which moment the first came. A
// PulseServer is a PulseAudio server of the caller's own, as a desktop runs one, whose sink plays into
// such a tap.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Where the loud samples of what a device played lie, counted in samples at 11025 Hz (the game's
// rate): how many, the first and the last (-1 when none is), among how many samples in all.
struct Heard {
    qsizetype samples = 0, loud = 0, first = -1, last = -1;
    // The tone played whole: its loud part spans the expected number of samples, within a few.
    bool whole(qsizetype expected) const
    {
        return first >= 0 && last - first >= expected * 9 / 10 && last - first <= expected + 16;
    }
    // All of a tone played, though perhaps not at one go (a device that fell behind for a moment
    // plays a gap of silence): loud as long as a sine of that length is, about three quarters of it.
    bool complete(qsizetype expected) const
    {
        return first >= 0 && last - first >= expected * 9 / 10 && loud >= expected * 7 / 10;
    }
    // A tone played to its end: a few buffers of quiet after its last loud sample.
    bool ended() const { return first >= 0 && samples - last > 400; }
    QString text() const
    {
        return QStringLiteral("%1 loud of %2, from %3 to %4").arg(loud).arg(samples).arg(first).arg(last);
    }
};

class SoundTap
{
public:
    // The FIFO's samples, 16-bit at 44100 Hz: mono (SDL's disk driver, in the format the sound
    // output asks for) or stereo (PulseAudio's default).
    enum class Format { S16Mono44100, S16Stereo44100 };

    // Makes the FIFO at path and reads it from now on, until this object goes.
    SoundTap(const QString &path, Format format) : format_(format)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0)
            return;
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0)
            reader = std::thread([this, fd] { read(fd); });
    }
    ~SoundTap()
    {
        stopping = true;
        if (reader.joinable())
            reader.join();
    }
    SoundTap(const SoundTap &) = delete;
    SoundTap &operator=(const SoundTap &) = delete;

    bool isValid() const { return reader.joinable(); }

    Heard heard()
    {
        std::lock_guard lock(mutex);
        Heard h = heard_;
        h.loud /= 4; // counted in frames at 44100 Hz
        return h;
    }
    // When the first loud sample came through the FIFO, on the steady clock; none before.
    std::optional<std::chrono::steady_clock::time_point> firstLoudAt()
    {
        std::lock_guard lock(mutex);
        return firstLoudAt_;
    }
    // How loud a 16-bit sample must be to count as loud: 8000 unless told (a quarter of full scale,
    // which a sine of the tests' loudness passes three quarters of the time).
    void setLoudLevel(int level) { loudLevel = level; }
    // The CPU time the tap's own reading has taken so far, in milliseconds.
    double cpuMs() const { return cpuUs / 1000.0; }
    // Forgets what was heard so far.
    void clear()
    {
        std::lock_guard lock(mutex);
        heard_ = {};
        firstLoudAt_.reset();
        frames = 0;
    }

private:
    void read(int fd)
    {
        const int frameBytes = format_ == Format::S16Stereo44100 ? 4 : 2;
        const int framesPerSample = 4; // 44100 / 11025
        unsigned char buffer[8192];
        int kept = 0; // bytes of a frame cut by the previous read
        while (!stopping) {
            pollfd ready{ fd, POLLIN, 0 };
            if (::poll(&ready, 1, 100) <= 0 || !(ready.revents & POLLIN)) {
                if (ready.revents & POLLHUP)
                    QThread::msleep(5); // no writer now: the next device opens it again
                continue;
            }
            const ssize_t n = ::read(fd, buffer + kept, sizeof buffer - size_t(kept));
            if (n <= 0)
                continue;
            const auto now = std::chrono::steady_clock::now();
            const int bytes = kept + int(n);
            std::lock_guard lock(mutex);
            int at = 0;
            for (; at + frameBytes <= bytes; at += frameBytes, ++frames) {
                const int level = std::abs(int(qFromLittleEndian<qint16>(buffer + at)));
                const qsizetype sample = frames / framesPerSample;
                heard_.samples = sample + 1;
                if (level > loudLevel) {
                    ++heard_.loud;
                    if (heard_.first < 0) {
                        heard_.first = sample;
                        firstLoudAt_ = now;
                    }
                    heard_.last = sample;
                }
            }
            kept = bytes - at;
            std::memmove(buffer, buffer + at, size_t(kept));
            rusage own{};
            ::getrusage(RUSAGE_THREAD, &own);
            cpuUs = (own.ru_utime.tv_sec + own.ru_stime.tv_sec) * 1000000LL + own.ru_utime.tv_usec +
                    own.ru_stime.tv_usec;
        }
        ::close(fd);
    }

    Format format_;
    std::thread reader;
    std::atomic<bool> stopping = false;
    std::mutex mutex;
    Heard heard_;
    qint64 frames = 0;
    std::atomic<qint64> cpuUs = 0;
    std::atomic<int> loudLevel = 8000;
    std::optional<std::chrono::steady_clock::time_point> firstLoudAt_;
};

// A PulseAudio server on a socket of the given folder, its sink a pipe timed by the system clock
// (it plays in real time, as a sound card does) into a SoundTap. restart() ends the server and
// starts another on the same socket, heard by a fresh tap.
class PulseServer
{
public:
    explicit PulseServer(const QString &folder) : folder_(folder) {}
    ~PulseServer() { stop(); }
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty();
    }
    QString socket() const { return folder_ + QStringLiteral("/native"); }
    SoundTap &tap() { return *tap_; }

    bool start()
    {
        const QString fifo = folder_ + QStringLiteral("/sink%1").arg(++starts);
        tap_ = std::make_unique<SoundTap>(fifo, SoundTap::Format::S16Stereo44100);
        if (!tap_->isValid())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME" })
            env.insert(QLatin1String(name), folder_);
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("pulseaudio"),
                     { "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--system=no",
                       "--log-target=stderr", "--log-level=error", "-L",
                       "module-native-protocol-unix auth-anonymous=1 socket=" + socket(), "-L",
                       "module-pipe-sink use_system_clock_for_timing=yes file=" + fifo });
        if (!server.waitForStarted())
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && server.state() == QProcess::Running) {
            if (accepts())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    void stop()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
            server.waitForFinished();
        }
        tap_.reset();
        QFile::remove(socket());
    }

    bool restart()
    {
        stop();
        return start();
    }

private:
    // True once the server takes connections on its socket.
    bool accepts() const
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socket());
        if (size_t(path.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }

    QString folder_;
    QProcess server;
    int starts = 0;
    std::unique_ptr<SoundTap> tap_;
};
