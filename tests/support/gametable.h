// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A main window set up for a played game in a test: a fresh folder of its own, a pinned deal, every
// sound recorded, and the game's virtual clock (unless the test needs the real one). A test class
// derives from GameTable, opens the table in init() and closes it in cleanup().
#pragma once

#include "support/formfixture.h"
#include "support/gameclock.h"
#include "support/soundlog.h"

#include <memory>

// Picture n stands at positions n and n + 20.
inline constexpr const char *kHalvesBoard = " 1  2  3  4  5  6  7  8\n"
                                            " 9 10 11 12 13 14 15 16\n"
                                            "17 18 19 20  1  2  3  4\n"
                                            " 5  6  7  8  9 10 11 12\n"
                                            "13 14 15 16 17 18 19 20\n";

class GameTable
{
protected:
    std::unique_ptr<VirtualClock> virtualClock;
    std::unique_ptr<PinnedDeal> deal;
    std::unique_ptr<SoundLog> sounds;
    std::unique_ptr<FormFixture> fx; // settings written by one test never reach the next

    // Closes what an earlier test left open, then creates the window (not yet shown) on that deal;
    // null when the board's text is not a deal.
    pex::MainWindow *openTable(const char *board, bool virtualTime = true)
    {
        closeTable();
        if (virtualTime)
            virtualClock = std::make_unique<VirtualClock>();
        deal = std::make_unique<PinnedDeal>(QString::fromLatin1(board));
        if (!deal->ok())
            return nullptr;
        sounds = std::make_unique<SoundLog>();
        fx = std::make_unique<FormFixture>();
        return fx->create({ .chance = deal->take(), .sound = sounds->sink() });
    }

    // The window goes first, while the clock it ran on still stands.
    void closeTable()
    {
        fx.reset();
        sounds.reset();
        deal.reset();
        virtualClock.reset();
    }
};
