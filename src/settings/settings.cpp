// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings handlers of the main window and the reading of data.ini at start-up.
#include "settings/settings.h"

#include "platform/files/appdir.h"
#include "platform/files/inifile.h"
#include "platform/files/pathbytes.h"
#include "platform/process/errors.h"
#include "platform/widgets/controls.h"
#include "settings/settingstable.h"
#include "settings/storedsettings.h"

#include <cerrno>

using namespace pex::settings;

namespace pex
{

namespace
{

IniFile dataIni()
{
    return IniFile(dataDir() + QLatin1String(FileName));
}

QString keyOf(const Setting &s)
{
    return QLatin1String(s.key);
}

const QString &section()
{
    static const QString s = QLatin1String(Section);
    return s;
}

} // namespace

Settings::Settings(const SettingControls &controls, QObject *parent) : QObject(parent), c(controls)
{
    connect(c.difficulty, &RadioGroup::Click, this, guarded([this] { difficultyClick(); }));
    connect(c.pictureSet, &RadioGroup::Click, this, guarded([this] { pictureSetClick(); }));
    connect(c.onePlayer, &RadioButton::Click, this, guarded([this] { onePlayerClick(); }));
    connect(c.twoPlayers, &RadioButton::Click, this, guarded([this] { twoPlayersClick(); }));
    connect(c.firstPlayerName, &Edit::Change, this, guarded([this] { firstNameChange(); }));
    connect(c.secondPlayerName, &Edit::Change, this, guarded([this] { secondNameChange(); }));
    connect(c.playerName, &Edit::Change, this, guarded([this] { playerNameChange(); }));
}

// Runs a handler's steps. An error ends the steps where it is raised, in either case.
template <typename F> void Settings::handlerSteps(F steps)
{
    if (!reading) {
        steps();
        return;
    }
    try {
        steps();
    } catch (const Error &e) {
        if (!readingFailure)
            readingFailure = e.text();
    }
}

void Settings::read()
{
    struct Scope {
        Settings *s;
        explicit Scope(Settings *owner) : s(owner)
        {
            s->reading = true;
            s->readingFailure.reset();
        }
        ~Scope()
        {
            s->reading = false;
            s->readingFailure.reset();
        }
        // After each step: a handler's failed write ends the reading.
        void check() const
        {
            if (s->readingFailure)
                throw Error(*s->readingFailure);
        }
    } scope(this);
    // The file is read once, whole. One that cannot be read (a FIFO, a device) gives the defaults as
    // a missing one does, with no error box: reading the settings has no error of its own. The player
    // meets "Unable to write to <path>", which names the file, at the first change of a setting,
    // since a file that cannot be read is not replaced.
    const IniFile file = dataIni();
    int error = 0;
    const StoredSettings stored = readStoredSettings(file.readBytes(&error));

    c.difficulty->setItemIndex(stored.hard);
    scope.check();
    c.twoPlayers->setCheckedState(stored.col);
    scope.check();
    c.firstPlayerName->setTextByCode(stored.pl1);
    scope.check();
    c.secondPlayerName->setTextByCode(stored.pl2);
    scope.check();
    c.pictureSet->setItemIndex(stored.nabor);
    scope.check();
    // A file over the bound is neither read nor written (a change of it would have to carry the
    // rest along, or lose it). Its settings are the defaults, which write nothing back, so the
    // start-up goes on to the records; and the player is told now why no change of a setting
    // will be kept, rather than only at the first change.
    if (error == EFBIG)
        showErrorBox(QStringLiteral("The settings file is larger than %1 bytes and was not read; no "
                                    "change of a setting is saved until it is made smaller or "
                                    "removed: %2")
                         .arg(MaxFileBytes)
                         .arg(shownPath(file.fileName())));
}

int Settings::pictureSet() const
{
    return c.pictureSet->itemIndex();
}

QString Settings::playerName() const
{
    return c.playerName->text();
}

QString Settings::firstPlayerName() const
{
    return c.firstPlayerName->text();
}

QString Settings::secondPlayerName() const
{
    return c.secondPlayerName->text();
}

void Settings::difficultyClick()
{
    handlerSteps([this] {
        hardMode_ = c.difficulty->itemIndex() != 0;
        dataIni().writeInteger(section(), keyOf(Hard), c.difficulty->itemIndex());
    });
}

void Settings::onePlayerClick()
{
    handlerSteps([this] {
        playerCount_ = 1;
        c.firstPlayerName->setEnabled(false);
        c.secondPlayerName->setEnabled(false);
        c.playerName->setEnabled(true);
        dataIni().writeBool(section(), keyOf(Col), c.twoPlayers->isChecked());
    });
}

void Settings::twoPlayersClick()
{
    handlerSteps([this] {
        playerCount_ = 2;
        c.firstPlayerName->setEnabled(true);
        c.secondPlayerName->setEnabled(true);
        c.playerName->setEnabled(false);
        dataIni().writeBool(section(), keyOf(Col), c.twoPlayers->isChecked());
    });
}

void Settings::firstNameChange()
{
    handlerSteps([this] {
        dataIni().writeString(section(), keyOf(Pl1), c.firstPlayerName->text());
        // The single player's name is the same name; its own handler sets this one back to the
        // text it already has, which fires nothing and ends the chain.
        c.playerName->setTextByCode(c.firstPlayerName->text());
    });
}

void Settings::secondNameChange()
{
    handlerSteps([this] { dataIni().writeString(section(), keyOf(Pl2), c.secondPlayerName->text()); });
}

void Settings::playerNameChange()
{
    handlerSteps([this] { c.firstPlayerName->setTextByCode(c.playerName->text()); });
}

void Settings::pictureSetClick()
{
    handlerSteps([this] {
        const int index = c.pictureSet->itemIndex();
        dataIni().writeInteger(section(), keyOf(Nabor), index);
        if (index >= Nabor.low && index <= Nabor.high)
            setLetter_ = PictureSetLetters[size_t(index - Nabor.low)];
    });
}

} // namespace pex
