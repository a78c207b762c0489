// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The records as the main window keeps them: score.dat read at start-up, and a single player's
// result entered into the table of its difficulty and picture set.
#pragma once

#include "records/scorefile.h"

#include <QString>

#include <array>
#include <vector>

namespace pex
{

class RecordBook
{
public:
    // Creates score.dat when it is missing, then reads it. An existing file is never replaced here,
    // whatever it holds.
    void load();

    // A single player's result: entered into the table as the file holds it now (another copy of
    // the game may have saved records since this one read it), saved, and, when it earned a place,
    // the records window opens with that place blinking. A failed save raises its error; the
    // result is kept and saved with the next one that succeeds.
    void CheckRecord(bool hardMode, int pictureSet, int misses, const QString &name);

    // The records as read at start-up and as entered since.
    const TScoreRecord &scores() const { return Scores; }

private:
    // Copies a slot into Scores at the slot of that difficulty and picture set; only those 80
    // bytes change.
    void StoreScores(int slot, const TScoreSlot &entries);

    struct Result {
        int slot;
        int32_t misses;
        std::array<char, 12> name;
    };

    TScoreRecord Scores{};
    // Results that earned a place but whose save failed: Scores holds them, and the next save that
    // succeeds writes them too.
    std::vector<Result> unsaved;
};

} // namespace pex
