// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The preview window.
//
// It has no classic controls of its own beyond its forty pictures, named "Preview1" to "Preview40"
// by their place on the board:
//
// | classic name            | member          | role                                         |
// |-------------------------|-----------------|----------------------------------------------|
// | PreviewForm             | (the window)    | the preview, titled "Просмотр"               |
// | Preview1 ... Preview40  | pictures[0..39] | picture (place + 1) / 2 of the set, twinned  |
//
// A screen reader hears which set it is when the window opens and then each of the twenty pictures
// by name as the arrows go over them; the twins of one picture are read as one.
#include "dialogs/previewwindow.h"

#include "platform/media/resources.h"
#include "platform/process/errors.h"
#include "platform/widgets/access.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialog.h"
#include "platform/widgets/mark.h"
#include "rules/choices.h"
#include "rules/places.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace pex
{

namespace
{

constexpr int PicturesPerRow = 4;

QRect placeRect(int place)
{
    return QRect(boardLeft((place - 1) % 8), boardTop((place - 1) / 8), TileSize, TileSize);
}

// The twins of a picture together, with the gap around them in which the mark is drawn.
QRect pairRect(int number)
{
    return placeRect(2 * number - 1).united(placeRect(2 * number)).adjusted(-2, -2, 2, 2);
}

} // namespace

PreviewWindow::PreviewWindow(char setLetter, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setUpDialog(this, QStringLiteral("Просмотр"), 340, 226);
    res::giveWindowIcon(this);
    const auto set =
        std::find(settings::PictureSetLetters.begin(), settings::PictureSetLetters.end(), setLetter);
    if (set != settings::PictureSetLetters.end())
        setAccessibleName(
            QStringLiteral("Просмотр набора «%1»")
                .arg(QString::fromUtf16(
                    settings::PictureSetNames[size_t(set - settings::PictureSetLetters.begin())])));
    setAccessibleDescription(QStringLiteral("20 картинок, каждая дважды. Стрелки переходят от картинки к "
                                            "картинке, Escape закрывает"));

    // Keys go to keyDown only, so the dialog's own Enter and Escape handling never runs.
    new KeyPreview(this, [this](int key) {
        keyDown(key);
        return true;
    });
    onWindowClick(this, [this] { close(); });

    for (int place = 1; place <= 40; ++place) {
        // A child from the start, so that a picture that cannot be loaded leaves none behind; the
        // window is not shown yet, so none is drawn before its picture is there.
        auto *picture = new Image(this);
        pictures[place - 1] = picture;
        picture->setObjectName(QStringLiteral("Preview%1").arg(place));
        picture->setGeometry(placeRect(place));
        const int number = (place + 1) / 2;
        const QString resource = QString(QChar(setLetter)) + QString::number(number);
        access::describe(picture, { .role = QAccessible::Graphic,
                                    .name = [resource] { return access::pictureTitle(resource); },
                                    .description =
                                        [number] {
                                            return QStringLiteral("картинка %1 из 20, ряд %2")
                                                .arg(number)
                                                .arg((number - 1) / PicturesPerRow + 1);
                                        } });
        // The first twin of each picture holds the keyboard focus while the picture is read, so
        // that the screen reader hears it as Qt tells of the focus.
        picture->setFocusPolicy(place % 2 ? Qt::TabFocus : Qt::NoFocus);
        connect(picture, &Image::Click, this, guarded([this] { close(); }));
        picture->loadBitmap(resource);
    }
    picture(1)->setFocus();
}

bool PreviewWindow::keyDown(int key)
{
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    const int now = reading;
    int to = 0;
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Tab:
        to = now % 20 + 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        to = (now + 18) % 20 + 1;
        break;
    case Qt::Key_Down:
        to = (now + PicturesPerRow - 1) % 20 + 1;
        break;
    case Qt::Key_Up:
        to = (now + 20 - PicturesPerRow - 1) % 20 + 1;
        break;
    case Qt::Key_Home:
        to = 1;
        break;
    case Qt::Key_End:
        to = 20;
        break;
    default:
        return false;
    }
    readPicture(to);
    return true;
}

void PreviewWindow::readPicture(int number)
{
    if (markShown)
        update(pairRect(reading));
    reading = number;
    markShown = true;
    update(pairRect(number));
    picture(2 * number - 1)->setFocus(Qt::OtherFocusReason);
}

void PreviewWindow::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    if (!markShown)
        return;
    // A 2-pixel frame in the gap round the twins: the pictures themselves stay as they are.
    QPainter p(this);
    paintMark(p, pairRect(reading), 2);
}

} // namespace pex
