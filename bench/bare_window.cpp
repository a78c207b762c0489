// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick for the side-by-side benchmark: the least a Qt Widgets program of the game's window
// size can do. One window of 342 x 398 pixels with one label, Qt's defaults for everything else, no
// resources, no files, no sound. Built with the game's compiler and flags, so that what the game
// costs beyond it is the game's own.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(342, 398);
    QLabel label(QStringLiteral("Pexilon"), &window);
    label.move(8, 8);
    window.show();
    return app.exec();
}
