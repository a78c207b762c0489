// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The records as the main window keeps them.
#include "records/records.h"

#include "platform/files/fileio.h"

namespace pex
{

void RecordBook::load()
{
    createScoreFile(defaultScoreRecord());
    loadScoreFile(scores_);
}

void RecordBook::storeScores(int slot, const TScoreSlot &entries)
{
    scores_.Table.Slots[size_t(slot)] = entries;
}

void RecordBook::checkRecord(bool hardMode, int pictureSet, int misses, const QString &name)
{
    const int slot = slotIndex(hardMode, pictureSet);
    const Result result{ slot, misses, copyName12(name) };
    auto enter = [](TScoreRecord &record, const Result &r) {
        return enterResult(record.Table.Slots[size_t(r.slot)], r.misses, r.name);
    };

    // The place is the one the result takes in the table as the file holds it now, so that neither
    // this copy's records nor another's are lost.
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
                record = scores_;
                changed = !unsaved.empty();
            }
            place = enter(record, result);
            table = record;
            entered = true;
            return changed || place > 0;
        });
    } catch (const Error &) {
        // A failed save: the records keep the entry for the next save, and no place is told, since
        // the file (which the records window shows) does not hold it.
        if (entered) {
            scores_ = table;
        } else {
            TScoreSlot w = scores_.Table.Slots[size_t(slot)];
            place = enterResult(w, result.misses, result.name);
            storeScores(slot, w);
        }
        if (place > 0)
            unsaved.push_back(result);
        throw;
    }
    scores_ = table;
    unsaved.clear();
    if (place > 0)
        Q_EMIT placeEarned(hardMode, pictureSet, place);
}

} // namespace pex
