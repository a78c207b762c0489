// Records on the main window: the file at start-up, a single player's result, the records button.
#include "records/records.h"

#include "app/form1.h"
#include "game/state.h"
#include "platform/files/fileio.h"
#include "platform/process/modal.h"
#include "records/form4.h"

#include <vector>

void StoreScores(const TScoreSlot &slot)
{
    Form1->Scores.Table.Slots[pex::slotIndex(Form1->HardMode, Form1->nabor->itemIndex())] = slot;
}

void TForm1::loadScores()
{
    // An existing file is never replaced here, whatever it holds.
    pex::createScoreFile(pex::defaultScoreRecord());
    pex::loadScoreFile(Scores);
}

namespace
{

struct Result {
    int slot;
    int32_t misses;
    std::array<char, 12> name;
};

// Results that earned a place but whose save failed: Scores holds them, and the next save that
// succeeds writes them too.
std::vector<Result> unsaved;

int enter(TScoreRecord &record, const Result &r)
{
    return pex::enterResult(record.Table.Slots[r.slot], r.misses, r.name);
}

} // namespace

void TForm1::CheckRecord()
{
    const int slot = pex::slotIndex(HardMode, nabor->itemIndex());
    const Result result{ slot, Misses[-1], CopyName12(Edit3->text()) };

    // Another copy of the game may have saved records since this one loaded the file: the result
    // goes into the table as the file holds it now, so that neither copy's records are lost, and the
    // place (the row that blinks) is the one it takes there.
    int place = 0;
    bool entered = false;
    TScoreRecord table;
    try {
        pex::updateScoreFile([&](TScoreRecord &record, bool fromFile) {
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
    } catch (const pex::Error &) {
        // A failed save: Scores keeps the entry for the next save, and no window opens, since the
        // window would show the file, which does not hold it.
        if (entered) {
            Scores = table;
        } else {
            TScoreSlot w = Scores.Table.Slots[slot];
            place = pex::enterResult(w, result.misses, result.name);
            StoreScores(w);
        }
        if (place > 0)
            unsaved.push_back(result);
        throw;
    }
    Scores = table;
    unsaved.clear();
    if (place == 0)
        return;
    pex::showModalWindow(Form4, [place] {
        auto *window = new TForm4;
        window->Blim(place);
        return window;
    });
}

void TForm1::Button10Click()
{
    pex::showModalWindow(Form4, [] { return new TForm4; });
}
