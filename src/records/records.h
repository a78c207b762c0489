// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The records as the main window keeps them: score.dat read at start-up, and a single player's
// result entered into the table of its difficulty and picture set. It shows nothing itself: a
// result that earns a place is told by a signal, and the window decides what to show.
#pragma once

#include "records/scorefile.h"

#include <QObject>
#include <QString>

#include <array>
#include <vector>

namespace pex
{

class RecordBook : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Creates score.dat when it is missing, then reads it. An existing file is never replaced here,
    // whatever it holds.
    void load();

    // A single player's result: entered into the table as the file holds it now (another copy of
    // the game may have saved records since this one read it) and saved; placeEarned tells when it
    // took a place. A failed save raises its error and tells nothing: the result is kept and saved
    // with the next one that succeeds.
    void checkRecord(bool hardMode, int pictureSet, int misses, const QString &name);

    // The records as read at start-up and as entered since.
    const TScoreRecord &scores() const { return scores_; }

Q_SIGNALS:
    // A result took this place (1 to 5) in the table of that difficulty and picture set, and the
    // file holds it.
    void placeEarned(bool hardMode, int pictureSet, int place);

private:
    // Copies a slot into the records at the slot of that difficulty and picture set; only those 80
    // bytes change.
    void storeScores(int slot, const TScoreSlot &entries);

    struct Result {
        int slot;
        int32_t misses;
        std::array<char, 12> name;
    };

    TScoreRecord scores_{};
    // Results that earned a place but whose save failed: scores_ holds them, and the next save that
    // succeeds writes them too.
    std::vector<Result> unsaved;
};

} // namespace pex
