// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's clock: the time its waits and its timers take.
//
// The program runs on the real clock and nothing here changes its timing: a timer is a QTimer, a
// wait is a nested event loop woken by a precise single-shot timer. Tests put a virtual clock in its
// place for as long as a pex::clock::VirtualClock lives (tests/support/virtualclock.h): it stands
// still until the test moves it, and its timers fire at their exact moments, so that a click
// scheduled 200 ms into a miss's half-second pause is a click inside that pause however long the
// test's machine takes to get there.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace pex
{

// A timer on the game's clock: a QTimer on the real clock, an entry of the schedule on the virtual one.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    // Milliseconds between timeouts; changing it restarts a running timer, as QTimer does.
    void setInterval(int ms);
    int interval() const { return interval_; }
    void setSingleShot(bool on);
    bool isSingleShot() const { return singleShot_; }
    // How exact the real timer is (QTimer's choice); the virtual clock is always exact.
    void setTimerType(Qt::TimerType type) { real_.setTimerType(type); }

    void start();
    void start(int ms);
    void stop();
    bool isActive() const;

    // Calls fn once, ms milliseconds from now on the game's clock, unless context is gone by then.
    static void singleShot(int ms, QObject *context, std::function<void()> fn);

Q_SIGNALS:
    void timeout();

private:
    QTimer real_;
    int interval_ = 0;
    bool singleShot_ = false;
};

namespace clock
{

// Milliseconds since an arbitrary start, on the game's clock; never goes back.
qint64 now();

// Handles events for ms milliseconds: the heart of pause(). On the real clock a nested event loop
// until a precise single-shot timer ends it (it may return early when the program is ending).
void runEventsFor(qint64 ms);

// What a test's virtual clock does in the real clock's place: the time, the timers and the waits.
// A timer started on one clock is not moved to the other.
class Schedule
{
public:
    virtual qint64 now() const = 0;
    // Due one interval from now, the timer's earlier moment forgotten.
    virtual void start(Timer *timer) = 0;
    virtual void stop(const Timer *timer) = 0;
    virtual bool isActive(const Timer *timer) const = 0;
    virtual void singleShot(int ms, QObject *context, std::function<void()> fn) = 0;
    virtual void runEventsFor(qint64 ms) = 0;

protected:
    ~Schedule() = default;
};

// The schedule in the real clock's place (nullptr: none), set by the virtual clock alone.
void runOn(Schedule *schedule);

} // namespace clock

} // namespace pex
