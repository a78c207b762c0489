// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The bare window (bench/bare_window.cpp, the same code) with each step of its start-up marked
// (bench/steps.h), ending once its first frame has gone out; the yardstick of
// bench/startup_profile.sh.
#include "steps.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    bench::stepEnds("before main");
    QApplication app(argc, argv);
    bench::stepEnds("Qt's start");
    QWidget window;
    window.setFixedSize(342, 398);
    QLabel label(QStringLiteral("Pexilon"), &window);
    label.move(8, 8);
    bench::stepEnds("window created");
    window.show();
    bench::stepEnds("shown");
    new bench::FirstFrame(&window);
    return app.exec();
}
