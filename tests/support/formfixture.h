// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A main window in a temporary folder of its own, as a fresh start of the program would make it.
#pragma once

#include "app/mainwindow.h"
#include "platform/files/appdir.h"
#include "platform/media/resources.h"

#include <QTemporaryDir>
#include <memory>

struct FormFixture {
    QTemporaryDir dir;
    // The window's files are kept in dir while the fixture lives.
    pex::UseDataFiles files{ dir.path() };
    std::unique_ptr<pex::MainWindow> form;

    // Creates the window (after the test has placed its data.ini or score.dat in dir). Its games
    // take their chance and sounds from inputs (none: the game's own).
    pex::MainWindow *create(pex::GameInputs inputs = {})
    {
        form.reset();
        pex::res::registerFonts();
        form = std::make_unique<pex::MainWindow>(std::move(inputs));
        return form.get();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};
