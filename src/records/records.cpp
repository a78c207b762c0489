// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The records as the main window keeps them.
#include "records/records.h"

#include "platform/files/fileio.h"
#include "records/recordswindow.h"

namespace pex
{

void RecordBook::load()
{
    createScoreFile(defaultScoreRecord());
    loadScoreFile(Scores);
}

void RecordBook::StoreScores(int slot, const TScoreSlot &entries)
{
    Scores.Table.Slots[size_t(slot)] = entries;
}

void RecordBook::CheckRecord(bool hardMode, int pictureSet, int misses, const QString &name)
{
    const int slot = slotIndex(hardMode, pictureSet);
    const Result result{ slot, misses, CopyName12(name) };
    auto enter = [](TScoreRecord &record, const Result &r) {
        return enterResult(record.Table.Slots[size_t(r.slot)], r.misses, r.name);
    };

    // The place (the row that blinks) is the one the result takes in the table as the file holds
    // it now, so that neither this copy's records nor another's are lost.
    int place = 0;
    bool entered = false;
    TScoreRecord table;
    try {
        updateScoreFile([&](TScoreRecord &record, bool fromFile) {
            bool changed = false;
            if (fromFile) {
                for (const Result &r : unsaved)
                    changed |= enter(record, r) > 0;
            } else {
                // No table to read (the file is missing or cannot be read): ours stands in for it,
                // and it holds the unsaved results already.
                record = Scores;
                changed = !unsaved.empty();
            }
            place = enter(record, result);
            table = record;
            entered = true;
            return changed || place > 0;
        });
    } catch (const Error &) {
        // A failed save: Scores keeps the entry for the next save, and no window opens, since the
        // window would show the file, which does not hold it.
        if (entered) {
            Scores = table;
        } else {
            TScoreSlot w = Scores.Table.Slots[size_t(slot)];
            place = enterResult(w, result.misses, result.name);
            StoreScores(slot, w);
        }
        if (place > 0)
            unsaved.push_back(result);
        throw;
    }
    Scores = table;
    unsaved.clear();
    if (place == 0)
        return;
    // A window of its own, as the records window always was.
    showRecords(nullptr, hardMode, pictureSet, place);
}

} // namespace pex
