// Program entry: the application, the main window, the message loop; exit code 0 in every case.
#include "app/form1.h"
#include "platform/quiet.h"
#include "platform/resources.h"
#include "platform/sound.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    pex::quietLibraryChatter();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pexilon"));
    QApplication::setApplicationVersion(QStringLiteral(PEXILON_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    pex::res::registerFonts();
    QApplication::setWindowIcon(pex::res::mainIcon());

    // The audio device opens in the background while the window comes up.
    pex::prepareSound();
    TForm1 form;
    form.show();
    app.exec();
    pex::shutdownSound();
    return 0;
}
