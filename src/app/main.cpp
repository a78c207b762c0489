// Program entry: the application, the main window, the message loop; exit code 0 in every case.
#include "app/form1.h"
#include "platform/modal.h"
#include "platform/quiet.h"
#include "platform/resources.h"
#include "platform/signals.h"
#include "platform/sound.h"

#include <QApplication>
#include <QPixmapCache>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    pex::quietLibraryChatter();
    // The program reads no command line: Qt gets the program's name alone, so that none of Qt's own
    // options (-reverse, -style, -platform ...) changes the game. Qt's and SDL's environment
    // variables still apply. Qt keeps a reference to the count, so it lives as long as the app.
    static char fallbackName[] = "pexilon";
    int qtArgc = 1;
    char *qtArgv[] = { argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr };
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Pexilon"));
    QApplication::setApplicationVersion(QStringLiteral(PEXILON_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The style keeps what it draws in Qt's pixmap cache keyed by the palette, so every window opened
    // adds entries that no later window uses; with Qt's default of 10 MiB the resident size grew by
    // about 9 MiB over ten minutes of random play. The few controls of this game fit in far less.
    QPixmapCache::setCacheLimit(1024);
    // Before the sound library starts: SIGTERM, SIGINT and SIGHUP end the program like the close box.
    pex::endOnQuitSignals();
    pex::res::registerFonts();
    QApplication::setWindowIcon(pex::res::mainIcon());

    // The audio device opens in the background while the window comes up.
    pex::prepareSound();
    TForm1 form;
    form.show();
    // A signal taken inside an error box of the start-up has ended that box's loop already, and the
    // main loop would not see it.
    if (!pex::terminating())
        app.exec();
    pex::shutdownSound();
    return 0;
}
