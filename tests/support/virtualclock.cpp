// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The virtual clock of the tests: its time and the moments at which its timers fall due.
#include "support/virtualclock.h"

#include "platform/process/clock.h"
#include "platform/process/modal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <map>
#include <thread>

namespace pex::clock
{

namespace
{

class VirtualSchedule : public QObject, public Schedule
{
public:
    explicit VirtualSchedule(bool freeRunning)
    {
        if (freeRunning)
            if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
                connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] { wake(); });
    }

    qint64 now() const override { return now_; }

    void start(Timer *t) override
    {
        stop(t);
        const Key key{ now_ + std::max(t->interval(), 0), ++nextOrder };
        keys[t] = key;
        entries.emplace(key, Entry{ t, {}, false, {} });
    }

    void stop(const Timer *t) override
    {
        const auto it = keys.find(t);
        if (it == keys.end())
            return;
        entries.erase(it->second);
        keys.erase(it);
    }

    bool isActive(const Timer *t) const override { return keys.count(t) > 0; }

    void singleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        entries.emplace(Key{ now_ + std::max(ms, 0), ++nextOrder },
                        Entry{ nullptr, context, context != nullptr, std::move(fn) });
    }

    void runEventsFor(qint64 ms) override { advanceTo(now_ + ms); }

    qint64 nextDue() const { return entries.empty() ? -1 : entries.begin()->first.due; }

    void advanceTo(qint64 moment)
    {
        settle();
        while (!terminating() && !entries.empty() && entries.begin()->first.due <= moment) {
            fireFirst();
            settle();
        }
        if (!terminating() && now_ < moment) {
            now_ = moment;
            settle();
        }
    }

    qint64 now_ = 0;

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
        now_ = std::max(now_, key.due);
        if (Timer *t = entry.timer) {
            keys.erase(t);
            if (!t->isSingleShot()) {
                // As a repeating QTimer does: the next timeout one interval after this one's moment,
                // or one interval from now when it has fallen behind.
                // A repeating timer of no interval would keep the clock at one moment for ever.
                const qint64 interval = std::max(t->interval(), 1);
                qint64 next = key.due + interval;
                if (next < now_)
                    next = now_ + interval;
                const Key again{ next, ++nextOrder };
                keys[t] = again;
                entries.emplace(again, Entry{ t, {}, false, {} });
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
    std::map<const Timer *, Key> keys;
    quint64 nextOrder = 0;
    bool wakePosted = false;
};

VirtualSchedule *g_virtual = nullptr;

} // namespace

VirtualClock::VirtualClock(Pace pace) : pace_(pace)
{
    Q_ASSERT(!g_virtual);
    g_virtual = new VirtualSchedule(pace == Pace::FreeRunning);
    runOn(g_virtual);
}

VirtualClock::~VirtualClock()
{
    runOn(nullptr);
    delete g_virtual;
    g_virtual = nullptr;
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
    if (g_virtual)
        g_virtual->advanceTo(moment);
}

qint64 nextDue()
{
    return g_virtual ? g_virtual->nextDue() : -1;
}

void passWithoutEvents(qint64 ms)
{
    if (ms <= 0)
        return;
    if (g_virtual)
        g_virtual->now_ += ms;
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace pex::clock
