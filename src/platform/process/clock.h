// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's clock: the time its waits, its timers and its synchronous sound take.
//
// The program runs on the real clock and nothing here changes its timing: a timer is a QTimer, a
// wait is a nested event loop woken by a precise single-shot timer. Tests switch to a virtual clock
// that stands still until they move it: its timers fire, in the order of their moments, only while
// the clock is moved on (by the test, or by a wait of the game inside it), and each fires at its
// exact moment with the events of that moment handled before the clock goes on. So a click
// scheduled 200 ms into a miss's half-second pause is a click inside that pause, handled by the
// pause's own nested loop, however long the test's machine takes to get there.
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
    friend class VirtualSchedule;
    QTimer real_;
    int interval_ = 0;
    bool singleShot_ = false;
    bool virtualActive = false;
    qint64 due_ = 0;
    quint64 order_ = 0;
};

namespace clock
{

// Milliseconds since an arbitrary start, on the game's clock; never goes back.
qint64 now();

// Handles events for ms milliseconds: the heart of pause(). On the real clock a nested event loop
// until a precise single-shot timer ends it (it may return early when the program is ending);
// on the virtual one the clock moves on by ms, firing what falls due.
void runEventsFor(qint64 ms);

// Lets ms milliseconds pass with no event handled: the GUI thread is busy (a synchronous sound in
// tests; the real sound device blocks by itself). On the real clock the thread sleeps.
void passWithoutEvents(qint64 ms);

// True while a VirtualClock lives.
bool isVirtual();

// The virtual clock, for as long as this object lives (one at a time): it starts at 0 with an empty
// schedule and stands still until it is moved on (advance(), a pause, passWithoutEvents()); its
// timers fire, in the order of their moments, only while it moves. Made before any timer of the
// game is started (a timer started on one clock is not moved to the other); its end puts the real
// clock back.
class VirtualClock
{
public:
    enum class Pace {
        Stepped,
        // Also jumps to the next timer's moment whenever the event loop would wait: time runs as
        // fast as the events can be handled, in modal windows too. For long random runs, not for
        // exact tests.
        FreeRunning,
    };
    explicit VirtualClock(Pace pace = Pace::Stepped);
    ~VirtualClock();
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;
    Pace pace() const { return pace_; }

private:
    Pace pace_;
};

// Moves the virtual clock on to now() + ms, firing every timer that falls due in the order of their
// moments (timers of equal moments in the order they were started), the events of each moment
// handled before the next. A handler that waits moves the clock itself, possibly beyond the
// target; the call returns when the clock has reached the target and nothing more is due. The
// real clock cannot be moved: there they do nothing.
void advance(qint64 ms);
void advanceTo(qint64 moment);
// The moment of the next timer on the virtual schedule, or -1 when none is running.
qint64 nextDue();

} // namespace clock

} // namespace pex
