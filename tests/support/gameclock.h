// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests on the game's virtual clock (support/virtualclock.h), with the chance of the deal pinned.
#pragma once

#include "platform/process/clock.h"
#include "support/pinnedchance.h"
#include "support/virtualclock.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The virtual clock for as long as it lives: at 0, nothing scheduled. Made before the window whose
// timers are to run on it.
using VirtualClock = pex::clock::VirtualClock;

// Runs fn at that moment of the game's clock (at once, when it has passed).
inline void atMoment(qint64 moment, QObject *context, std::function<void()> fn)
{
    pex::Timer::singleShot(int(std::max<qint64>(moment - pex::clock::now(), 0)), context, std::move(fn));
}

// A board pinned for the window a test opens: every deal lays out this board, and the row shifts
// take these rows first. The window owns the chance; this keeps a hand on it.
class PinnedDeal
{
public:
    explicit PinnedDeal(const QString &layout, const QList<int> &rows = {})
    {
        const std::optional<pex::Layout> pinned = layoutFromText(layout);
        ok_ = pinned.has_value();
        auto owned = std::make_unique<PinnedChance>(pinned, rows);
        chance_ = owned.get();
        owned_ = std::move(owned);
    }
    PinnedDeal(const PinnedDeal &) = delete;
    PinnedDeal &operator=(const PinnedDeal &) = delete;
    bool ok() const { return ok_; }
    // For the window (once).
    std::unique_ptr<pex::Chance> take() { return std::move(owned_); }
    // The rows of the next shifts; valid while the window that took the chance lives.
    void setRows(const QList<int> &rows) { chance_->setRows(rows); }

private:
    bool ok_ = false;
    PinnedChance *chance_ = nullptr;
    std::unique_ptr<pex::Chance> owned_;
};
