// Tests on the game's virtual clock (platform/clock.h), with the chance of the deal pinned.
#pragma once

#include "game/state.h"
#include "platform/process/clock.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The virtual clock for as long as it lives: at 0, nothing scheduled. Made before the window whose
// timers are to run on it.
struct VirtualClock {
    explicit VirtualClock(pex::clock::Mode mode = pex::clock::Mode::Virtual) { pex::clock::setMode(mode); }
    ~VirtualClock() { pex::clock::setMode(pex::clock::Mode::Real); }
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;
};

// Runs fn at that moment of the game's clock (at once, when it has passed).
inline void atMoment(qint64 moment, QObject *context, std::function<void()> fn)
{
    pex::Timer::singleShot(int(std::max<qint64>(moment - pex::clock::now(), 0)), context, std::move(fn));
}

// Every deal made while it lives lays out this board (see pex::fixDealForTests), and the row shifts
// take these rows first; afterwards chance is the clock's again.
class PinnedDeal
{
public:
    explicit PinnedDeal(const QString &layout, const QList<int> &rows = {})
    {
        ok_ = pex::fixDealForTests(layout);
        pex::fixShiftRowsForTests(rows);
    }
    ~PinnedDeal()
    {
        pex::fixDealForTests(QString());
        pex::fixShiftRowsForTests({});
        pex::seedDealsForTests(std::nullopt);
    }
    PinnedDeal(const PinnedDeal &) = delete;
    PinnedDeal &operator=(const PinnedDeal &) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};
