// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window: the idle screen with its settings, the board of a game and its counters, and the
// buttons that open the other windows.
//
// Its controls are private and named by what they are; each keeps its classic name as objectName,
// which the tests and the classic look go by (the table at the top of mainwindow.cpp maps them).
// The rules of a game are the board's (game/board.h, rules/game.h), the settings' handlers are
// settings/settings.h's and the records the record book's: this window lays out, wires and shows.
#pragma once

#include "game/board.h"
#include "records/records.h"
#include "settings/settings.h"

#include <QWidget>

#include <memory>
#include <optional>

class QGroupBox;

namespace pex
{
namespace access
{
class Announcer;
}
class Board;
class BoardFocus;
class Edit;
class Image;
class Label;
class Panel;
class RadioButton;
class RadioGroup;
class SecretPanel;
class Settings;
class SpeedButton;
class Timer;

class MainWindow : public QWidget
{
    Q_OBJECT
public:
    // Creates the window and reads data.ini and score.dat (an error is shown in the error box, and
    // the window opens all the same). Its games take their chance and sound from inputs.
    explicit MainWindow(GameInputs inputs = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

Q_SIGNALS:
    // "Играть" is pressed down: a game is coming, and the sound may get ready.
    void playPressed();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void createControls();
    void nameControls();
    void wireHandlers();
    void wireKeyboard();
    void wireCounters();
    void showTurn(int player);
    void showNewGame();

    void playClick();
    void finishClick();
    // The name of player -1 (the first) or +1 (the second) of a game of two.
    QString nameOfPlayer(int player) const;
    void gameEnded(Game::End how);
    void lastPairEnd();
    void showEndPicture(const QString &name);
    void returnToIdle();
    void restartTickerClick();
    void exitClick();

    // The controls, by role (classic names in mainwindow.cpp).
    Panel *boardPanel;
    Label *secondMissesCaption, *secondMisses;
    Image *endPicture;
    Timer *endScreenTimer;
    RadioGroup *difficulty;
    QGroupBox *playersGroup;
    RadioButton *onePlayer, *twoPlayers;
    Edit *firstPlayerName, *secondPlayerName;
    Label *secondPlayerLabel, *secondHitsCaption, *secondHits;
    Label *firstMissesCaption, *firstMisses, *firstPlayerLabel, *firstHitsCaption, *firstHits;
    Label *winnerLine;
    SpeedButton *authorsButton, *helpButton, *restartTickerButton, *previewButton;
    RadioGroup *pictureSet;
    SpeedButton *playButton, *finishButton, *exitButton, *recordsButton;
    Edit *playerName;
    SecretPanel *ticker;

    access::Announcer *announcer = nullptr; // the window's news, for screen readers
    Board *board_ = nullptr;
    Settings *settings_ = nullptr;
    BoardFocus *boardFocus_ = nullptr;
    RecordBook *records_ = nullptr;
    // When "Играть" was last clicked with the mouse (the release's time stamp), for the double-click guard.
    std::optional<quint64> playClickedAt;
};

} // namespace pex
