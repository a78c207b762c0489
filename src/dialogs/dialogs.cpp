// The buttons that open the help, authors and preview windows, and the preview itself.
//
// The preview has no class of its own: a plain dialog is set up in code and its clicks and keys are
// routed to the main window's PreviewClick and PreviewKeyDown. Its forty pictures live in the game's
// tile slots; the preview button is hidden from the deal until the board has been released, so the
// slots are free whenever the preview can open.
#include "dialogs/dialogs.h"

#include "app/form1.h"
#include "dialogs/avtoryform.h"
#include "dialogs/form3.h"
#include "game/state.h"
#include "platform/widgets/dialog.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"

#include <QDialog>

using namespace pex;

QDialog *PreviewForm = nullptr;

void TForm1::Button5Click()
{
    showModalWindow(AvtoryForm, [this] { return new TAvtoryForm(this); });
}

void TForm1::Button6Click()
{
    showModalWindow(Form3, [this] { return new TForm3(this); });
}

void TForm1::Button8Click()
{
    // Whatever happens below, the pictures go first, in order, then the window.
    struct Release {
        ~Release()
        {
            releaseTiles();
            delete PreviewForm;
            PreviewForm = nullptr;
        }
    } release;

    PreviewForm = new QDialog(nullptr);
    PreviewForm->setObjectName(QStringLiteral("PreviewForm"));
    setUpDialog(PreviewForm, QStringLiteral("Просмотр"), 340, 226);
    // Keys go to PreviewKeyDown only, so the dialog's own Enter and Escape handling never runs.
    new KeyPreview(PreviewForm, [this](int key) {
        PreviewKeyDown(key);
        return true;
    });
    onWindowClick(PreviewForm, [this] { PreviewClick(); });

    createTiles(PreviewForm, QStringLiteral("Preview"), [this](Image *picture, int i) {
        picture->loadBitmap(QString(QChar(SetLetter)) + QString::number(BaseTags[i]));
        connect(picture, &Image::Click, this, guarded([this] { PreviewClick(); }));
    });

    if (!terminating())
        PreviewForm->exec();
}

void TForm1::PreviewClick()
{
    if (PreviewForm)
        PreviewForm->close();
}

void TForm1::PreviewKeyDown(int key)
{
    if (key == Qt::Key_Escape && PreviewForm)
        PreviewForm->close();
}
