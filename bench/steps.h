// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up steps of a benchmarked program (bench/startup_steps, bench/bare_steps), marked as each
// ends: the process's CPU time (all threads, from the exec on, so the first mark holds what came
// before main()) and its page faults. Once the window's first frame has gone out, the marks are
// printed, one "step NAME CPU-MS FAULTS" line each, and the message loop ends.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace bench
{

struct Mark {
    const char *step;
    double cpuMs;
    long faults;
};

inline std::vector<Mark> &marks()
{
    static std::vector<Mark> all;
    return all;
}

// Under callgrind (bench/startup_profile.sh) each call ends a part of the count
// (--dump-before=bench::stepEnds*), so it is never inlined.
[[gnu::noinline]] inline void stepEnds(const char *step)
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    marks().push_back(
        { step, double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, usage.ru_minflt + usage.ru_majflt });
}

// Marks "first frame" once the window's frame has gone out, prints the marks and ends the loop. Qt
// paints and flushes a window's frame while it handles the native window's first expose event; a
// call queued there runs after it.
class FirstFrame : public QObject
{
public:
    explicit FirstFrame(QWidget *shown) : QObject(shown), window(shown)
    {
        if (shown->windowHandle())
            shown->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && !seen) {
            seen = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    stepEnds("first frame");
                    for (const Mark &m : marks())
                        std::printf("step %s\t%.3f\t%ld\n", m.step, m.cpuMs, m.faults);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> window;
    bool seen = false;
};

} // namespace bench
