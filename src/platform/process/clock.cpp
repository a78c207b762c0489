// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's clock: real, or a test's schedule in its place.
#include "platform/process/clock.h"

#include <QElapsedTimer>
#include <QEventLoop>

namespace pex
{

namespace
{
// Null while the real clock runs; the functions below test it at each call, so a switch takes
// effect at once.
clock::Schedule *g_schedule = nullptr;
} // namespace

Timer::Timer(QObject *parent) : QObject(parent)
{
    connect(&real_, &QTimer::timeout, this, &Timer::timeout);
}

Timer::~Timer()
{
    // The schedule knows timers by raw pointer, so this one is withdrawn before its address goes
    // stale.
    if (g_schedule)
        g_schedule->stop(this);
}

void Timer::setInterval(int ms)
{
    interval_ = ms;
    real_.setInterval(ms);
    // Runs after interval_ is set, so a schedule asking interval() gets the new value; an idle
    // timer stays idle.
    if (g_schedule && g_schedule->isActive(this))
        g_schedule->start(this);
}

void Timer::setSingleShot(bool on)
{
    singleShot_ = on;
    real_.setSingleShot(on);
}

void Timer::start()
{
    if (!g_schedule) {
        real_.start();
        return;
    }
    // A timer started before the schedule was set may still run on the real clock and would fire
    // there too.
    real_.stop();
    g_schedule->start(this);
}

void Timer::start(int ms)
{
    setInterval(ms);
    start();
}

void Timer::stop()
{
    real_.stop();
    if (g_schedule)
        g_schedule->stop(this);
}

bool Timer::isActive() const
{
    return real_.isActive() || (g_schedule && g_schedule->isActive(this));
}

void Timer::singleShot(int ms, QObject *context, std::function<void()> fn)
{
    if (g_schedule)
        g_schedule->singleShot(ms, context, std::move(fn));
    else
        QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(fn));
}

namespace clock
{

qint64 now()
{
    // Counting starts at the first call that gets here, so real readings begin near 0.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return g_schedule ? g_schedule->now() : started.elapsed();
}

void runEventsFor(qint64 ms)
{
    if (ms <= 0)
        return;
    if (g_schedule) {
        g_schedule->runEventsFor(ms);
        return;
    }
    // Sleeps in a nested loop instead of spinning: a long pause costs no CPU.
    QEventLoop loop;
    // With the loop as context, a shot still pending when the loop ends early is dropped with it.
    QTimer::singleShot(int(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void runOn(Schedule *schedule)
{
    g_schedule = schedule;
}

} // namespace clock

} // namespace pex
