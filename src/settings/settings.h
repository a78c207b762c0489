// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings of the main window: the setting controls are their store. Each change of a control,
// by the player or by the start-up code, runs its handler here, which applies the setting and writes
// its key to data.ini at once. Reading at start-up only sets the controls; the event rules of the
// controls decide which handlers run (those whose stored value differs from the control's state).
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pex
{
class Edit;
class RadioButton;
class RadioGroup;

// The controls that hold the settings, all of the main window.
struct SettingControls {
    RadioGroup *difficulty;  // "Легко" / "Усложнено"
    RadioButton *onePlayer;  // "1 игрок"
    RadioButton *twoPlayers; // "2 игрока"
    Edit *playerName;        // the single player's name
    Edit *firstPlayerName;   // the names of a game of two
    Edit *secondPlayerName;
    RadioGroup *pictureSet; // the five picture sets
};

class Settings : public QObject
{
    Q_OBJECT
public:
    // Connects the controls' events to the handlers (each through the handler guard).
    Settings(const SettingControls &controls, QObject *parent);

    // Puts what data.ini holds into the controls. A handler's failed write ends the reading there,
    // raised as the error it was.
    void read();

    int playerCount() const { return playerCount_; }
    bool hardMode() const { return hardMode_; }
    void setHardMode(bool hard) { hardMode_ = hard; }
    // The letter of the picture set's media: 'A' to 'E'.
    char setLetter() const { return setLetter_; }
    // The picture set chosen, as the records count it (0 to 4).
    int pictureSet() const;
    // The single player's name, and the names of a game of two.
    QString playerName() const;
    QString firstPlayerName() const;
    QString secondPlayerName() const;

private:
    template <typename F> void handlerSteps(F steps);
    void difficultyClick();
    void onePlayerClick();
    void twoPlayersClick();
    void firstNameChange();
    void secondNameChange();
    void playerNameChange();
    void pictureSetClick();

    SettingControls c;
    int playerCount_ = 1;
    bool hardMode_ = false;
    char setLetter_ = 'A';
    // A write that fails during start-up must end the reading there, with one error box. The
    // controls run the handlers through the handler guard, which would show the error and let the
    // reading go on with the next key; so while start-up reads, a handler keeps its error here
    // instead, and the reading raises it again once the control's step is over.
    bool reading = false;
    std::optional<QString> readingFailure;
};

} // namespace pex
