// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Frees a test that would otherwise hang on a FIFO: a program that opens a FIFO for reading waits
// for a writer for ever. After a grace time this opens the FIFO as a writer and closes it again,
// which ends the wait with an empty read, and notes that it had to.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

class FifoRescue
{
public:
    explicit FifoRescue(const QString &fifo, std::chrono::seconds grace = std::chrono::seconds(10))
        : fifo_(QFile::encodeName(fifo))
    {
        thread_ = std::thread([this, grace] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (cv.wait_for(lock, grace, [this] { return done_; }))
                return;
            rescued = true;
            // Keep freeing it until the test is done: a second access may wait again.
            while (!cv.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
                const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        });
    }
    ~FifoRescue() { finish(); }
    // True when the FIFO had to be freed: the code under test waited on it.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv.notify_all();
        if (thread_.joinable())
            thread_.join();
        return rescued;
    }

private:
    QByteArray fifo_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv;
    bool done_ = false;
    bool rescued = false;
};
