// Records on the main window: the file at start-up, a single player's result, the records button.
#include "records/records.h"

#include "app/form1.h"
#include "game/state.h"
#include "platform/fileio.h"
#include "platform/modal.h"
#include "records/form4.h"

void StoreScores(const TScoreSlot &slot)
{
    Form1->Scores.Table.Slots[SlotIndex(Form1->HardMode, Form1->nabor->itemIndex())] = slot;
}

void TForm1::LoadScores()
{
    const TScoreRecord defaults = DefaultScoreRecord();
    // An existing file is never replaced here, whatever it holds.
    if (!pex::fileExists(ScoreFilePath()))
        CreateScoreFile(defaults);
    LoadScoreFile(Scores);
}

void TForm1::CheckRecord()
{
    TScoreSlot w = Scores.Table.Slots[SlotIndex(HardMode, nabor->itemIndex())];
    const int place = EnterResult(w, Misses[-1], CopyName12(Edit3->text()));
    if (place == 0)
        return;
    StoreScores(w);
    // A failed save ends here: Scores keeps the entry for the next save, and no window opens,
    // since the window would show the file, which does not hold it.
    SaveScoreFile(Scores);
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
