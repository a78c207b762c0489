// The main window: idle screen, settings, game board and the buttons that open the other windows.
//
// Controls keep their classic names (Button1, Label5, Panel1, skill, nabor, sp ...), each also set
// as objectName so that tests find them. The handlers are members of this class but live beside
// the subsystem they belong to: settings in src/settings, the game in src/game, the records in
// src/records, the other windows in src/dialogs.
#pragma once

#include "platform/process/clock.h"
#include "platform/widgets/controls.h"
#include "records/scorefile.h"

#include <QWidget>

#include <optional>

class SecretPanel;
class QGroupBox;
namespace pex
{
class BoardFocus;
}

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Controls
    pex::Panel *Panel1;
    pex::Label *Label1, *Label2;
    pex::Image *Image1;
    pex::Timer *Timer1;
    pex::RadioGroup *skill;
    QGroupBox *colvo;
    pex::RadioButton *RadioButton1, *RadioButton2;
    pex::Edit *Edit1, *Edit2;
    pex::Label *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11, *Label12, *Label13;
    pex::SpeedButton *Button5, *Button6, *Button7, *Button8;
    pex::RadioGroup *nabor;
    pex::SpeedButton *Button1, *Button2, *Button9, *Button10;
    pex::Edit *Edit3;
    SecretPanel *sp;

    // The board's keyboard focus and what a screen reader hears of a game.
    pex::BoardFocus *boardFocus = nullptr;

    bool HardMode = false;
    TScoreRecord Scores{}; // the records as loaded at start-up and as entered since

    // Handlers
    void Button1Click();
    void Button2Click();
    void FormCreate();
    void Timer1Timer();
    void Image1Click();
    void skillClick();
    void RadioButton1Click();
    void RadioButton2Click();
    void Edit1Change();
    void Edit2Change();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void naborClick();
    void Button9Click();
    void Edit3Change();
    void Button10Click();
    void TileClick(pex::Image *sender);

    // Steps of the handlers, beside their subsystems
    void readSettings(); // first half of FormCreate (data.ini)
    void loadScores();   // second half of FormCreate (score.dat)
    // The row shift of the harder difficulty.
    void ShiftRandomRow();
    void gameEnd();     // after the last pair
    void CheckRecord(); // a single player's result into the records
    void PreviewClick();
    void PreviewKeyDown(int key);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void createControls();
    void wireHandlers();
    void wireKeyboard();
    void nameControls();
    void releaseBoard();
    // When "Играть" was last clicked with the mouse (the release's time stamp), for the double-click guard.
    std::optional<quint64> playClickedAt;
};

extern TForm1 *Form1;
