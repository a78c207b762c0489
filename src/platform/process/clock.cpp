// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's clock, real or virtual.
#include "platform/process/clock.h"

#include "platform/process/modal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <map>
#include <thread>

namespace pex
{

namespace
{
const clock::VirtualClock *g_virtual = nullptr;
} // namespace

// The virtual clock: its time and the moments at which its timers fall due.
class VirtualSchedule : public QObject
{
public:
    static VirtualSchedule &instance()
    {
        static VirtualSchedule schedule;
        return schedule;
    }

    void reset(bool freeRunning)
    {
        for (auto &[key, entry] : entries)
            if (entry.timer)
                entry.timer->virtualActive = false;
        entries.clear();
        now = 0;
        nextOrder = 0;
        wakePosted = false;
        QObject::disconnect(blockWatch);
        if (freeRunning) {
            if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
                blockWatch = connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { wake(); });
        }
    }

    void add(Timer *t)
    {
        remove(t);
        t->due_ = now + std::max(t->interval_, 0);
        t->order_ = ++nextOrder;
        t->virtualActive = true;
        entries.emplace(Key{ t->due_, t->order_ }, Entry{ t, {}, false, {} });
    }

    void remove(Timer *t)
    {
        if (!t->virtualActive)
            return;
        t->virtualActive = false;
        entries.erase(Key{ t->due_, t->order_ });
    }

    void addCall(int ms, QObject *context, std::function<void()> fn)
    {
        entries.emplace(Key{ now + std::max(ms, 0), ++nextOrder },
                        Entry{ nullptr, context, context != nullptr, std::move(fn) });
    }

    qint64 nextDue() const { return entries.empty() ? -1 : entries.begin()->first.due; }

    void advanceTo(qint64 moment)
    {
        settle();
        while (!terminating() && !entries.empty() && entries.begin()->first.due <= moment) {
            fireFirst();
            settle();
        }
        if (!terminating() && now < moment) {
            now = moment;
            settle();
        }
    }

    qint64 now = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != wakeEvent())
            return QObject::event(e);
        // The event loop had nothing else to do: the next timer's moment has come.
        wakePosted = false;
        if (!entries.empty() && !terminating())
            fireFirst();
        return true;
    }

private:
    struct Key {
        qint64 due;
        quint64 order;
        bool operator<(const Key &o) const { return due != o.due ? due < o.due : order < o.order; }
    };
    struct Entry {
        Timer *timer;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };

    // Fires the earliest entry; the clock moves to its moment unless it has passed it already
    // (a timer that fell due while the thread was busy fires late, as a real one does).
    void fireFirst()
    {
        auto it = entries.begin();
        const Key key = it->first;
        Entry entry = std::move(it->second);
        entries.erase(it);
        now = std::max(now, key.due);
        if (Timer *t = entry.timer) {
            t->virtualActive = false;
            if (!t->singleShot_) {
                // As a repeating QTimer does: the next timeout one interval after this one's moment,
                // or one interval from now when it has fallen behind.
                // A repeating timer of no interval would keep the clock at one moment for ever.
                const qint64 interval = std::max(t->interval_, 1);
                qint64 next = key.due + interval;
                if (next < now)
                    next = now + interval;
                t->due_ = next;
                t->order_ = ++nextOrder;
                t->virtualActive = true;
                entries.emplace(Key{ t->due_, t->order_ }, Entry{ t, {}, false, {} });
            }
            Q_EMIT t->timeout();
            return;
        }
        if (entry.hasContext && !entry.context)
            return;
        entry.fn();
    }

    // Handles what is pending at this moment: posted events (queued clicks among them), repaints,
    // and the work they post in turn, before the clock moves on.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
        for (int round = 0; d && round < 8 && !terminating(); ++round)
            if (!d->processEvents(QEventLoop::AllEvents))
                break;
    }

    static QEvent::Type wakeEvent()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    void wake()
    {
        if (wakePosted || entries.empty())
            return;
        wakePosted = true;
        QCoreApplication::postEvent(this, new QEvent(wakeEvent()));
    }

    std::map<Key, Entry> entries;
    quint64 nextOrder = 0;
    bool wakePosted = false;
    QMetaObject::Connection blockWatch;
};

// ---------------------------------------------------------------------------------------------
Timer::Timer(QObject *parent) : QObject(parent)
{
    connect(&real_, &QTimer::timeout, this, &Timer::timeout);
}

Timer::~Timer()
{
    if (virtualActive)
        VirtualSchedule::instance().remove(this);
}

void Timer::setInterval(int ms)
{
    interval_ = ms;
    real_.setInterval(ms);
    if (virtualActive)
        VirtualSchedule::instance().add(this);
}

void Timer::setSingleShot(bool on)
{
    singleShot_ = on;
    real_.setSingleShot(on);
}

void Timer::start()
{
    if (clock::isVirtual()) {
        real_.stop();
        VirtualSchedule::instance().add(this);
    } else {
        real_.start();
    }
}

void Timer::start(int ms)
{
    setInterval(ms);
    start();
}

void Timer::stop()
{
    real_.stop();
    if (virtualActive)
        VirtualSchedule::instance().remove(this);
}

bool Timer::isActive() const
{
    return virtualActive || real_.isActive();
}

void Timer::singleShot(int ms, QObject *context, std::function<void()> fn)
{
    if (clock::isVirtual())
        VirtualSchedule::instance().addCall(ms, context, std::move(fn));
    else
        QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(fn));
}

// ---------------------------------------------------------------------------------------------
namespace clock
{

namespace
{
qint64 realNow()
{
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}
} // namespace

qint64 now()
{
    return isVirtual() ? VirtualSchedule::instance().now : realNow();
}

void runEventsFor(qint64 ms)
{
    if (ms <= 0)
        return;
    if (isVirtual()) {
        VirtualSchedule &s = VirtualSchedule::instance();
        s.advanceTo(s.now + ms);
        return;
    }
    // Sleeps in a nested loop instead of spinning: a long pause costs no CPU.
    QEventLoop loop;
    QTimer::singleShot(int(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void passWithoutEvents(qint64 ms)
{
    if (ms <= 0)
        return;
    if (isVirtual())
        VirtualSchedule::instance().now += ms;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

VirtualClock::VirtualClock(Pace pace) : pace_(pace)
{
    Q_ASSERT(!g_virtual);
    g_virtual = this;
    VirtualSchedule::instance().reset(pace == Pace::FreeRunning);
}

VirtualClock::~VirtualClock()
{
    g_virtual = nullptr;
    VirtualSchedule::instance().reset(false);
}

bool isVirtual()
{
    return g_virtual != nullptr;
}

void advance(qint64 ms)
{
    advanceTo(now() + ms);
}

void advanceTo(qint64 moment)
{
    if (isVirtual())
        VirtualSchedule::instance().advanceTo(moment);
}

qint64 nextDue()
{
    return VirtualSchedule::instance().nextDue();
}

} // namespace clock

} // namespace pex
