// A main window in a temporary folder of its own, as a fresh start of the program would make it.
#pragma once

#include "app/form1.h"
#include "game/state.h"
#include "platform/files/appdir.h"
#include "platform/media/resources.h"

#include <QTemporaryDir>
#include <memory>

struct FormFixture {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;

    FormFixture() { pex::setExeDirForTests(dir.path()); }
    // Creates the window (after the test has placed its data.ini or score.dat in dir).
    TForm1 *create()
    {
        form.reset();
        pex::resetGameState();
        pex::res::registerFonts();
        form = std::make_unique<TForm1>();
        return form.get();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};
