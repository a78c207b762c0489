// A game on the main window: the deal, the picks, the row shift, the game end and the return to idle.
//
// Tile lifetime: the return to idle releases the tiles at once, and it can run while a click
// handling still waits in a Pause, in a row shift or in the records window. So tile clicks reach
// TileClick through a queued connection (no tile's own code is ever on the stack when tiles are
// released), every tile reference is a guarded pointer, and a handling that wakes up in a game
// that has been left stops touching the board: GameSerial tells it.
#include "app/form1.h"
#include "game/boardfocus.h"
#include "game/pause.h"
#include "game/state.h"
#include "platform/process/errors.h"
#include "platform/sound/sound.h"
#include "ticker/secretpanel.h"

#include <QPointer>

using namespace pex;

namespace
{

// Changes at every deal and at every return to idle.
int GameSerial = 0;

// Set by Finish: the game has ended without a result, so a move still under way when it was
// pressed may finish its own steps but makes no game end of its own (no end picture, no record).
bool FinishedEarly = false;

// True from the moment a pair is found until its tiles are hidden. A click on another tile in the
// pair's 30 ms is still a second pick against the same first tile; but once such a miss has closed
// the move, no new move may begin before the pair has vanished: its first pick would be overwritten
// by the pair's own end, and the board would show a third face.
bool PairWaiting = false;

// Row shifts never overlap: a shift asked for while another one runs is held back and run by
// the running one right after it, so a row's tiles always end exactly one column apart.
// A held shift runs with tile input on, even one that follows a miss: by then the board has taken
// picks again, and misses made meanwhile would otherwise add up their shifts into one long block.
bool ShiftRunning = false;
int HeldShifts = 0;

QString faceName(int tag)
{
    return QString(QChar(SetLetter)) + QString::number(tag);
}

// A tile whose face is showing is part of a move already: the first tile waiting for its partner,
// or a pick whose pair or miss is being handled. A found pair's tiles are hidden.
bool takesNoPick(const Image *tile)
{
    return tile->isHidden() || tile->pictureName.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
}

} // namespace

void TForm1::Button1Click()
{
    const int serial = ++GameSerial;
    FinishedEarly = false;
    PairWaiting = false;
    HeldShifts = 0;
    RowHead = { 0, 1, 9, 17, 25, 33 };
    colvo->hide();
    nabor->hide();
    if (PlayerCount == 2) {
        Label5->setCaption(Edit2->text());
        Label5->show();
        Label6->show();
        Label7->show();
        Label10->setCaption(Edit1->text());
        Label8->show();
        Label9->show();
        Label10->show();
        Label11->show();
        Label12->show();
        Label10->setColor(colors::clSkyBlue);
        Label5->setColor(colors::clBtnFace());
    }
    Button2->show();
    Button7->hide();
    Button8->hide();
    Button1->hide();
    Button10->hide();
    for (Label *counter : { Label2, Label12, Label7, Label9 })
        counter->setCaption(QStringLiteral("0"));
    Label1->show();
    Label2->show();
    Pause(1);
    // Finish stands where Play stood, so a fast second click on Play can press it within this wait;
    // the return to idle can follow. Either way the game has ended before it was dealt: no board.
    if (serial != GameSerial)
        return;
    skill->hide();
    CurrentPlayer = -1;
    Misses[+1] = Hits[+1] = Misses[-1] = Hits[-1] = 0;
    PairsLeft = 20;
    AwaitingFirstPick = true;
    InputEnabled = true;
    sp->setInterval(0);
    sp->hide();
    if (FinishedEarly)
        return;
    ShuffleTags();
    createTiles(Panel1, QStringLiteral("Tile"), [this](Image *tile, int i) {
        tile->tag = DealtTags[i];
        tile->hint = QString::number(i);
        tile->setCursor(Qt::PointingHandCursor);
        tile->loadBitmap(QStringLiteral("null"));
        connect(tile, &Image::Click, this, guarded([this, t = QPointer<Image>(tile)] {
                    if (t)
                        TileClick(t);
                }),
                Qt::QueuedConnection);
    });
    boardFocus->dealt();
}

void TForm1::TileClick(Image *sender)
{
    if (!InputEnabled)
        return;
    // A click on a tile already face up counts nothing: clicking the first tile again leaves the
    // game waiting for the second, and a second click on the second tile (a fast double-click, a
    // bouncing button) during the pair's pause must not find the same pair twice.
    if (takesNoPick(sender))
        return;
    const QPointer<Image> tile = sender;
    const int serial = GameSerial;
    const int position = tile->hint.toInt();

    if (AwaitingFirstPick) {
        if (PairWaiting)
            return;
        playSound(QStringLiteral("CLICK"), PlayMode::Async);
        AwaitingFirstPick = false;
        tile->loadBitmap(faceName(tile->tag));
        FirstTag = tile->tag;
        FirstPosition = position;
        return;
    }

    tile->loadBitmap(faceName(tile->tag));
    if (tile->tag == FirstTag && position != FirstPosition) {
        // The pair is the finder's, even when a miss made in the wait below passes the turn first.
        const int finder = CurrentPlayer;
        PairWaiting = true;
        Pause(30); // the second face is drawn meanwhile
        if (serial != GameSerial)
            return;
        AwaitingFirstPick = true;
        playSound(QStringLiteral("TADA"), PlayMode::Sync);
        if (Tiles[FirstPosition])
            Tiles[FirstPosition]->hide();
        if (tile)
            tile->hide();
        PairWaiting = false;
        ++Hits[finder];
        if (finder == -1)
            Label12->setCaption(QString::number(Hits[-1]));
        else
            Label7->setCaption(QString::number(Hits[+1]));
        --PairsLeft;
        if (PairsLeft != 0)
            ShiftRandomRow();
        else if (!FinishedEarly)
            gameEnd();
        return;
    }

    InputEnabled = false;
    if (position == FirstPosition) {
        InputEnabled = true;
        return;
    }
    playSound(QStringLiteral("FAIL"), PlayMode::Async);
    ++Misses[CurrentPlayer];
    if (PlayerCount == 2) {
        if (CurrentPlayer == +1)
            Label2->setCaption(QString::number(Misses[+1]));
        else
            Label9->setCaption(QString::number(Misses[-1]));
        CurrentPlayer = -CurrentPlayer;
        Label10->setColor(CurrentPlayer == -1 ? colors::clSkyBlue : colors::clBtnFace());
        Label5->setColor(CurrentPlayer == +1 ? colors::clSkyBlue : colors::clBtnFace());
    } else {
        Label2->setCaption(QString::number(Misses[CurrentPlayer]));
    }
    Pause(500); // both faces stay on screen
    if (serial != GameSerial)
        return; // the board is gone; the next deal enables input again
    if (Tiles[FirstPosition])
        Tiles[FirstPosition]->loadBitmap(QStringLiteral("null"));
    if (tile)
        tile->loadBitmap(QStringLiteral("null"));
    AwaitingFirstPick = true;
    // Input stays off while this shift runs; held back behind a running one, it runs later with
    // input on. Either way input is never off for longer than a miss and one shift.
    ShiftRandomRow();
    InputEnabled = true;
}

void TForm1::ShiftRandomRow()
{
    if (!HardMode)
        return;
    if (ShiftRunning) {
        ++HeldShifts;
        return;
    }
    ShiftRunning = true;
    for (;;) {
        // Held shifts are dropped whenever the game is left, so whatever is held now belongs to
        // the game on the board now.
        const int serial = GameSerial;
        ShiftRow = drawShiftRow();
        const int first = (ShiftRow - 1) * 8 + 1;
        if (Tiles[RowHead[ShiftRow]])
            Tiles[RowHead[ShiftRow]]->move(324, Tiles[RowHead[ShiftRow]]->y());
        for (int step = 0; step < 38 && serial == GameSerial; ++step) {
            for (int k = first; k < first + 8; ++k)
                if (Tiles[k])
                    Tiles[k]->move(Tiles[k]->x() - 1, Tiles[k]->y());
            Pause(15);
        }
        if (serial == GameSerial)
            RowHead[ShiftRow] = nextInRow(RowHead[ShiftRow]);
        if (HeldShifts == 0)
            break;
        --HeldShifts;
    }
    ShiftRunning = false;
}

void TForm1::gameEnd()
{
    Button2->hide();
    if (PlayerCount == 1) {
        Image1->loadBitmap(QStringLiteral("END"));
    } else {
        Image1->loadBitmap(QStringLiteral("END2"));
        const int d1 = Misses[-1] - Hits[-1];
        const int d2 = Misses[+1] - Hits[+1];
        if (d1 < d2)
            Label13->setCaption(QStringLiteral("Победитель: ") + Edit1->text());
        else if (d1 > d2)
            Label13->setCaption(QStringLiteral("Победитель: ") + Edit2->text());
        else
            Label13->setCaption(QStringLiteral("Ничья!!!"));
        Label13->raise();
        Label13->show();
    }
    Image1->raise();
    Label13->raise();
    Image1->show();
    Timer1->start();
    if (PlayerCount == 1)
        CheckRecord();
}

void TForm1::Button2Click()
{
    FinishedEarly = true;
    Button2->hide();
    for (int i = 1; i <= 40; ++i)
        if (Tiles[i])
            Tiles[i]->hide();
    Image1->loadBitmap(QStringLiteral("END"));
    Image1->raise();
    Image1->show();
    Timer1->start();
}

void TForm1::Timer1Timer()
{
    Button1->show();
    Image1->hide();
    sp->setInterval(70);
    sp->show();
    Label2->hide();
    Label1->hide();
    Button8->show();
    Button10->show();
    Button7->show();
    for (Label *l : { Label5, Label6, Label7, Label8, Label9, Label10, Label11, Label12, Label13 })
        l->hide();
    skill->show();
    colvo->show();
    nabor->show();
    boardFocus->left();
    releaseBoard();
    Timer1->stop();
}

void TForm1::Image1Click()
{
    Timer1Timer();
}

void TForm1::releaseBoard()
{
    ++GameSerial;
    HeldShifts = 0;
    releaseTiles();
}
