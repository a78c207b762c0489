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
        : m_fifo(QFile::encodeName(fifo))
    {
        m_thread = std::thread([this, grace] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cv.wait_for(lock, grace, [this] { return m_done; }))
                return;
            m_rescued = true;
            // Keep freeing it until the test is done: a second access may wait again.
            while (!m_cv.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; })) {
                const int fd = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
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
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    QByteArray m_fifo;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    bool m_rescued = false;
};
