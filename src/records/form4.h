// The records window: the five places of the current difficulty and picture set, read from
// score.dat at every creation, with the row of a new entry blinking.
#pragma once

#include "platform/process/clock.h"
#include "platform/process/modal.h"
#include "platform/widgets/controls.h"
#include "records/scorefile.h"

#include <QDialog>
#include <QPointer>
#include <array>

class TForm4 : public QDialog
{
    Q_OBJECT
public:
    // Builds the window and runs FormCreate; a failed read is shown in the error box and leaves
    // the window without rows.
    // The table shown is the one of this difficulty and picture set (index 0 to 4).
    TForm4(bool hardMode, int pictureSet, QWidget *parent = nullptr);
    ~TForm4() override;

    // Controls
    pex::Panel *Panel1;
    pex::Label *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    pex::Timer *T;

    // Handlers and operations
    void FormCreate();
    void FormKeyDown();
    void Blim(int place); // the row of this place (1 to 5) blinks from now on
    void TTimer();
    void Label9Click();

private:
    bool hardMode;
    int pictureSet;
};

extern TForm4 *Form4;

// State of the records window that outlives each window.
extern TScoreTable ShownTable; // as read by the latest creation
// Row labels of the latest window, indexed 1 to 5; null once that window is gone.
extern std::array<QPointer<pex::Label>, 6> NameLabels;
extern std::array<QPointer<pex::Label>, 6> MissLabels;
extern int BlinkPlace; // 1 to 5
