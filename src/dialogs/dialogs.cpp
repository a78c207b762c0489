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
#include "platform/errors.h"
#include "platform/modal.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace pex;

QDialog *PreviewForm = nullptr;

namespace dialogs
{

KeyPreview::KeyPreview(QWidget *window, std::function<bool(int)> handler)
    : QObject(window), m_handler(std::move(handler))
{
    window->installEventFilter(this);
    for (QWidget *child : window->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        bool used = false;
        guard([&] { used = m_handler(key); });
        if (used)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

namespace
{

// The preview's own handlers: any click on the window closes it, and keys go to PreviewKeyDown
// only, so the dialog's built-in Enter and Escape handling never runs.
class PreviewEvents : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            guard([key = static_cast<QKeyEvent *>(event)->key()] { Form1->PreviewKeyDown(key); });
            return true;
        case QEvent::MouseButtonPress:
            return true;
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::LeftButton && PreviewForm &&
                PreviewForm->rect().contains(m->position().toPoint()))
                guard([] { Form1->PreviewClick(); });
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

} // namespace dialogs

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
            for (int i = 1; i <= 40; ++i) {
                delete Tiles[i].data();
                Tiles[i] = nullptr;
            }
            delete PreviewForm;
            PreviewForm = nullptr;
        }
    } release;

    PreviewForm = new QDialog(nullptr);
    PreviewForm->setObjectName(QStringLiteral("PreviewForm"));
    PreviewForm->setFixedSize(340, 226);
    QPalette pal = PreviewForm->palette();
    pal.setColor(QPalette::Window, colors::clBlack);
    PreviewForm->setPalette(pal);
    PreviewForm->setAutoFillBackground(true);
    PreviewForm->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    centreOnScreen(PreviewForm);
    PreviewForm->installEventFilter(new dialogs::PreviewEvents(PreviewForm));
    PreviewForm->setWindowTitle(QStringLiteral("Просмотр"));

    for (int i = 1; i <= 40; ++i) {
        auto *picture = new Image;
        Tiles[i] = picture;
        picture->setObjectName(QStringLiteral("Preview%1").arg(i));
        picture->setGeometry(BoardLeft((i - 1) % 8), BoardTop((i - 1) / 8), 34, 34);
        picture->loadBitmap(QString(QChar(SetLetter)) + QString::number(BaseTags[i]));
        connect(picture, &Image::Click, this, guarded([this] { PreviewClick(); }));
        // Parented last, so that it is first drawn with its picture already loaded.
        picture->setParent(PreviewForm);
        picture->show();
    }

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
