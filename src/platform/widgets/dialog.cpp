// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's dialog windows: their frame, key preview and window clicks.
#include "platform/widgets/dialog.h"

#include "platform/process/errors.h"
#include "platform/process/modal.h"
#include "platform/widgets/controls.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>

namespace pex
{

// Gives a dialog its fixed black look and supplies two event filters that run handlers for it.
// KeyPreview listens on the whole application and offers a key press to its handler when the
// receiving widget lies in its window. WindowClick listens on one window and runs its handler on a
// left release inside it. Both filters are children of the window they serve, and both call
// through guard.
void setUpDialog(QDialog *dialog, const QString &title, int width, int height, TitleBar bar)
{
    dialog->setWindowTitle(title);
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    flags |= bar == TitleBar::WithSystemMenu ? Qt::WindowSystemMenuHint : Qt::CustomizeWindowHint;
    dialog->setWindowFlags(flags);
    dialog->setFixedSize(width, height);
    dialog->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, colors::clBlack);
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
    centreOnScreen(dialog);
}

KeyPreview::KeyPreview(QWidget *window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler))
{
    // On the application, not on the window's controls: a control made later, or a key sent to a
    // control's inner widget, is seen too.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The widget test must precede the cast, because an application filter also sees events for
    // objects that are not widgets. Comparing window() then leaves out keys meant for other
    // windows.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == window_) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Stays false if the handler throws, so the key then goes on to its control.
        bool used = false;
        guard([&] { used = handler_(key); });
        if (used)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

namespace
{

class WindowClick : public QObject
{
public:
    WindowClick(QWidget *window, std::function<void()> handler)
        : QObject(window), handler_(std::move(handler))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return true;
        case QEvent::MouseButtonRelease: {
            auto *w = static_cast<QWidget *>(watched);
            auto *m = static_cast<QMouseEvent *>(event);
            // A release follows its press here even when the pointer has left the window, hence
            // the rectangle test: in a window 330 wide, x runs from 0 to 329, and a release at 330
            // runs nothing.
            if (m->button() == Qt::LeftButton && w->rect().contains(m->position().toPoint()))
                guard(handler_);
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::function<void()> handler_;
};

} // namespace

void onWindowClick(QWidget *window, std::function<void()> handler)
{
    // The window, as parent, deletes the filter, so the pointer need not be kept.
    new WindowClick(window, std::move(handler));
}

} // namespace pex
