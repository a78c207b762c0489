// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's run (see startup.h).
#include "app/startup.h"

#include "app/mainwindow.h"
#include "platform/media/resources.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"
#include "platform/process/quiet.h"
#include "platform/process/signals.h"
#include "platform/sound/sound.h"

#include <QApplication>
#include <QPixmapCache>
#include <QStyleFactory>

namespace pex
{

int runGame(int argc, char *argv[], StartupWatch watch, DataFilesOfRun dataFiles)
{
    auto reached = [watch](StartupStep step) {
        if (watch)
            watch(step);
    };
    quietLibraryChatter();
    // Under X, Qt hands each repaint to the server through shared memory and then waits for the
    // server (a round trip) before it paints again, and it moves scrolled pixels on its side and
    // sends the whole moved area. The ticker repaints one row 14 times a second: sent through the
    // connection, a row is a few hundred bytes, the shift is a copy inside the server and nothing
    // waits. Pictures look the same either way. A player's own setting of this variable stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // The program reads no command line: Qt gets the program's name alone, so that none of Qt's own
    // options (-reverse, -style, -platform ...) changes the game. Qt's and SDL's environment
    // variables still apply. Qt keeps a reference to the count, so it lives as long as the app.
    // The one option given is the X11 instance name, which Qt takes from the executable's name
    // otherwise: the application id makes WM_CLASS name the desktop entry, as the Wayland app id does.
    static char fallbackName[] = "pexilon";
    static char nameOption[] = "-name";
    static char appId[] = PEXILON_APP_ID;
    int qtArgc = 3;
    char *qtArgv[] = { argc > 0 && argv[0] ? argv[0] : fallbackName, nameOption, appId, nullptr };
    QApplication app(qtArgc, qtArgv);
    reached(StartupStep::QtStarted);
    QApplication::setApplicationName(QStringLiteral("Pexilon"));
    // The application id (CMakeLists.txt): a Wayland compositor matches the window to its menu entry
    // and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(PEXILON_APP_ID));
    QApplication::setApplicationVersion(QStringLiteral(PEXILON_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The style keeps what it draws in Qt's pixmap cache keyed by the palette, so every window opened
    // adds entries that no later window uses; with Qt's default of 10 MiB the resident size grew by
    // about 9 MiB over ten minutes of random play. The few controls of this game fit in far less.
    QPixmapCache::setCacheLimit(1024);
    // Before the sound library starts: SIGTERM, SIGINT and SIGHUP end the program like the close box.
    endOnQuitSignals();
    // Every window of the game gives itself the icon (res::giveWindowIcon); Qt's own (the error box)
    // take the application's, in the same sizes: Qt also hands it to the window system as it makes
    // a window, before the window's own.
    QApplication::setWindowIcon(res::mainIcon());
    reached(StartupStep::SetUp);

    // Where data.ini and score.dat are kept, decided once for the whole run.
    const UseDataFiles files(dataFiles());
    MainWindow form;
    reached(StartupStep::WindowCreated);
    // Nothing sounds before a game: the sound library and the device are got ready in the
    // background when "Играть" is pressed, so that they are there for the first tile, and a
    // start-up that only looks at the idle screen never loads them (SDL maps 27 libraries more into
    // the game, ALSA, PulseAudio, X11, Wayland, GBM, DRM and libdecor among them). Loaded by the first
    // sound instead, that sound would come 35 ms after its click instead of 20 (docs/sound.md).
    QObject::connect(&form, &MainWindow::playPressed, &form, guarded([] { prepareSound(); }));
    form.show();
    reached(StartupStep::Shown);
    // A signal taken inside an error box of the start-up has ended that box's loop already, and the
    // main loop would not see it.
    if (!terminating())
        app.exec();
    // A quarter second at most: a sound server or a device that does not answer is left to the
    // process's end.
    shutdownSound();
    return 0;
}

} // namespace pex
