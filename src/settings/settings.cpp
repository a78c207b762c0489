// The settings handlers of the main window and the reading of data.ini at start-up.
//
// The setting controls are the store of the settings: each change of a control, by the player or by
// the start-up code, runs the control's handler, which applies the setting and writes its key to
// data.ini at once. Reading at start-up only sets the controls; the event rules of the controls
// decide which handlers run (those whose stored value differs from the control's state).
#include "app/form1.h"
#include "game/state.h"
#include "platform/files/appdir.h"
#include "platform/process/errors.h"
#include "platform/files/inifile.h"
#include "settings/settingstable.h"
#include "settings/storedsettings.h"

#include <optional>

using namespace pex::settings;

namespace
{

pex::IniFile dataIni()
{
    return pex::IniFile(pex::dataDir() + QLatin1String(FileName));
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

// A write that fails during start-up must end the reading there, with one error box. The controls
// run the handlers through the handler guard, which would show the error and let the reading go on
// with the next key; so while start-up reads, a handler keeps its error here instead, and the
// reading raises it again once the control's step is over.
struct StartupReading {
    bool active = false;
    std::optional<pex::Error> failure;
};
StartupReading startup;

// Runs a handler's steps. An error ends the steps where it is raised, in either case.
template <typename F> void handlerSteps(F steps)
{
    if (!startup.active) {
        steps();
        return;
    }
    try {
        steps();
    } catch (const pex::Error &e) {
        if (!startup.failure)
            startup.failure = e;
    }
}

class StartupScope
{
public:
    StartupScope()
    {
        startup.active = true;
        startup.failure.reset();
    }
    ~StartupScope()
    {
        startup.active = false;
        startup.failure.reset();
    }
    // After each step: a handler's failed write ends the reading.
    void check() const
    {
        if (startup.failure)
            throw pex::Error(*startup.failure);
    }
};

} // namespace

void TForm1::readSettings()
{
    StartupScope scope;
    // The file is read once, whole. One that cannot be read (a FIFO, a device, a file far larger
    // than any settings file) gives the defaults as a missing one does, with no error box: reading
    // the settings has no error of its own. The player meets "Unable to write to <path>", which names
    // the file, at the first change of a setting, since a file that cannot be read is not replaced.
    const StoredSettings stored = readStoredSettings(dataIni().readBytes());

    skill->setItemIndex(stored.hard);
    scope.check();
    RadioButton2->setCheckedState(stored.col);
    scope.check();
    Edit1->setTextByCode(stored.pl1);
    scope.check();
    Edit2->setTextByCode(stored.pl2);
    scope.check();
    nabor->setItemIndex(stored.nabor);
    scope.check();
}

void TForm1::skillClick()
{
    handlerSteps([this] {
        HardMode = skill->itemIndex() != 0;
        dataIni().writeInteger(section(), keyOf(Hard), skill->itemIndex());
    });
}

void TForm1::RadioButton1Click()
{
    handlerSteps([this] {
        PlayerCount = 1;
        Edit1->setEnabled(false);
        Edit2->setEnabled(false);
        Edit3->setEnabled(true);
        dataIni().writeBool(section(), keyOf(Col), RadioButton2->isChecked());
    });
}

void TForm1::RadioButton2Click()
{
    handlerSteps([this] {
        PlayerCount = 2;
        Edit1->setEnabled(true);
        Edit2->setEnabled(true);
        Edit3->setEnabled(false);
        dataIni().writeBool(section(), keyOf(Col), RadioButton2->isChecked());
    });
}

void TForm1::Edit1Change()
{
    handlerSteps([this] {
        dataIni().writeString(section(), keyOf(Pl1), Edit1->text());
        // Edit3 is the same name for a single player; its own handler sets Edit1 back to the text
        // it already has, which fires nothing and ends the chain.
        Edit3->setTextByCode(Edit1->text());
    });
}

void TForm1::Edit2Change()
{
    handlerSteps([this] { dataIni().writeString(section(), keyOf(Pl2), Edit2->text()); });
}

void TForm1::Edit3Change()
{
    handlerSteps([this] { Edit1->setTextByCode(Edit3->text()); });
}

void TForm1::naborClick()
{
    handlerSteps([this] {
        const int index = nabor->itemIndex();
        dataIni().writeInteger(section(), keyOf(Nabor), index);
        if (index >= Nabor.low && index <= Nabor.high)
            SetLetter = PictureSetLetters[size_t(index - Nabor.low)];
    });
}
