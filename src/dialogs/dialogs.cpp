// The buttons that open the help, authors and preview windows, and the preview itself.
//
// The preview has no class of its own: a plain dialog set up in code, closed by a click or Escape.
#include "dialogs/dialogs.h"

#include "dialogs/avtoryform.h"
#include "dialogs/form3.h"
#include "game/tiles.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialog.h"
#include "rules/chance.h"

#include <QDialog>

using namespace pex;

namespace pex
{

void showAuthors(QWidget *parent)
{
    showModalWindow(AvtoryForm, [parent] { return new TAvtoryForm(parent); });
}

void showHelp(QWidget *parent)
{
    showModalWindow(Form3, [parent] { return new TForm3(parent); });
}

void showPreview(QWidget *, char setLetter)
{
    QDialog window;
    Tiles pictures;
    // Whatever happens below, the pictures go first, in order, then the window.
    struct Release {
        Tiles &pictures;
        ~Release() { releaseTiles(pictures); }
    } release{ pictures };

    window.setObjectName(QStringLiteral("PreviewForm"));
    setUpDialog(&window, QStringLiteral("Просмотр"), 340, 226);
    // Every key reaches this handler only, so the dialog's own Enter and Escape handling never runs;
    // Escape closes the window, as a click anywhere on it does.
    new KeyPreview(&window, [&window](int key) {
        if (key == Qt::Key_Escape)
            window.close();
        return true;
    });
    onWindowClick(&window, [&window] { window.close(); });

    const Layout ordered = orderedLayout();
    createTiles(pictures, &window, QStringLiteral("Preview"), [&](Image *picture, int i) {
        picture->loadBitmap(QString(QChar(setLetter)) + QString::number(ordered[size_t(i)]));
        QObject::connect(picture, &Image::Click, &window, guarded([&window] { window.close(); }));
    });

    if (!terminating())
        window.exec();
}

} // namespace pex
