// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's own start-up (pex::runGame, as main() runs it) with each step marked (bench/steps.h),
// ending once the main window's first frame has gone out. bench/startup_profile.sh runs it beside
// bench/bare_steps.
#include "app/startup.h"
#include "steps.h"

#include <QApplication>

namespace
{

void reached(pex::StartupStep step)
{
    switch (step) {
    case pex::StartupStep::QtStarted:
        bench::stepEnds("Qt's start");
        break;
    case pex::StartupStep::SetUp:
        bench::stepEnds("set-up");
        break;
    case pex::StartupStep::WindowCreated:
        bench::stepEnds("window created");
        break;
    case pex::StartupStep::Shown:
        bench::stepEnds("shown");
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form1"))
                new bench::FirstFrame(w);
        break;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    bench::stepEnds("before main");
    return pex::runGame(argc, argv, reached);
}
