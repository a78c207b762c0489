// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's end on SIGTERM, SIGINT and SIGHUP, taken from the event loop through a self-pipe.
#include "platform/process/signals.h"

#include "platform/process/errors.h"
#include "platform/process/modal.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pex
{

namespace
{

int wakeRead = -1;
int wakeWrite = -1;
QPointer<QSocketNotifier> notifier;

// Only what is safe in a signal handler: one write() into a non-blocking pipe, errno kept.
// A full pipe already holds a wake-up, so a failed write loses nothing.
extern "C" void onQuitSignal(int sig)
{
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

void drainWakeUps()
{
    char buffer[64];
    while (::read(wakeRead, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

bool endOnQuitSignals()
{
    if (wakeRead < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
    // One reader per application object (a test may build the window under a fresh one).
    if (!notifier && QCoreApplication::instance()) {
        notifier = new QSocketNotifier(wakeRead, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, guarded([] {
                             drainWakeUps();
                             terminate();
                         }));
    }
    for (const int sig : { SIGTERM, SIGINT, SIGHUP }) {
        struct sigaction old {
        };
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {
        };
        action.sa_handler = &onQuitSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted reads and writes go on where they were instead of failing half-way.
        action.sa_flags = SA_RESTART;
        ::sigaction(sig, &action, nullptr);
    }
    return true;
}

} // namespace pex
