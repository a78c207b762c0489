// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's run: the application object, the main window and the message loop, as main()
// starts it. Apart from main() so that a benchmark runs the very same start-up and times its steps.
#pragma once

#include "platform/files/appdir.h"

namespace pex
{

// The steps of the start-up in their order, each given as it ends.
enum class StartupStep {
    QtStarted,     // the application object: Qt's platform plugin and the display connection
    SetUp,         // the style, the quit signals, the font names, the application's icon
    WindowCreated, // the main window with its controls, its settings and records read
    Shown,         // the window asked to show: the native window made, the controls polished
};
using StartupWatch = void (*)(StartupStep);

// Where the run keeps data.ini and score.dat, asked once the application object is there.
using DataFilesOfRun = DataFiles (*)();

// Runs the game until it ends; returns the exit code, 0 in every case. `watch`, when given, hears of
// each step (the program gives none); `dataFiles` says where the files are (a test gives its own
// folder).
int runGame(int argc, char *argv[], StartupWatch watch = nullptr, DataFilesOfRun dataFiles = &DataFiles::ofThisProgram);

} // namespace pex
