// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The virtual clock of the tests, in the place of the game's real one (platform/process/clock.h)
// for as long as a VirtualClock lives: it starts at 0 with an empty schedule and stands still until
// it is moved on (advance(), a pause of the game, passWithoutEvents()). Its timers fire, in the order
// of their moments, only while it moves, each at its exact moment with the events of that moment
// handled before the clock goes on. So a click scheduled 200 ms into a miss's half-second pause is a
// click inside that pause, handled by the pause's own nested loop.
#pragma once

#include <QtGlobal>

namespace pex::clock
{

// One at a time, made before any timer of the game is started; its end puts the real clock back.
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

// True while a VirtualClock lives.
bool isVirtual();

// Moves the virtual clock on to now() + ms, firing every timer that falls due in the order of their
// moments (timers of equal moments in the order they were started), the events of each moment
// handled before the next. A handler that waits moves the clock itself, possibly beyond the
// target; the call returns when the clock has reached the target and nothing more is due. Without
// a virtual clock they do nothing.
void advance(qint64 ms);
void advanceTo(qint64 moment);
// The moment of the next timer on the virtual schedule, or -1 when none is running.
qint64 nextDue();

// Lets ms milliseconds pass with no event handled, as while the GUI thread is busy (a synchronous
// sound); on the real clock the thread sleeps.
void passWithoutEvents(qint64 ms);

} // namespace pex::clock
