// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Modal windows in tests.
#include "support/modals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTest>

namespace
{
bool isErrorBox(QWidget *w)
{
    return w->objectName() == QLatin1String("ErrorBox");
}

// The windows the game shows modally, by their classic names.
bool isGameWindow(QWidget *w)
{
    // ErrorBox is listed too, so that an ErrorBoxWatcher also reports an error box that comes up
    // without being application-modal.
    static const QStringList names{ QStringLiteral("Form3"), QStringLiteral("Form4"),
                                    QStringLiteral("AvtoryForm"), QStringLiteral("PreviewForm"),
                                    QStringLiteral("ErrorBox") };
    return names.contains(w->objectName());
}
} // namespace

ModalWatcher::ModalWatcher(Body body) : body_(std::move(body))
{
    // On the application object the filter sees a widget's events before the widget does, so a
    // test need not know the window beforehand.
    qApp->installEventFilter(this);
}

ModalWatcher::~ModalWatcher()
{
    qApp->removeEventFilter(this);
}

bool ModalWatcher::takes(QWidget *window) const
{
    // ErrorBoxWatcher answers the exact opposite, so with one watcher of each kind alive an error
    // box is handled once.
    return !isErrorBox(window);
}

bool ModalWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Tested before isModal(), which is also true of a window-modal window: a Form3 shown with
        // Qt::WindowModal lands here, not in the branch below.
        if (w->isWindow() && w->windowModality() != Qt::ApplicationModal && isGameWindow(w) && takes(w)) {
            notModal_ << w->objectName();
            QTest::qFail(
                qPrintable(QStringLiteral("%1 was shown, but not application-modal").arg(w->objectName())),
                __FILE__, __LINE__);
            // Queued so that the window is closed after its show has finished, not in the middle
            // of it.
            QMetaObject::invokeMethod(
                this,
                [window = QPointer<QWidget>(w)] {
                    if (window)
                        window->close();
                },
                Qt::QueuedConnection);
        } else if (w->isWindow() && w->isModal() && takes(w)) {
            // Queued: it runs in the window's own modal loop, which is about to start.
            QMetaObject::invokeMethod(
                this,
                [this, window = QPointer<QWidget>(w)] {
                    if (window && window->isVisible())
                        handle(window);
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModalWatcher::handle(QWidget *window)
{
    names_ << window->objectName();
    // The body may destroy the window; the queued check must then find null, not a dangling
    // pointer.
    const QPointer<QWidget> w = window;
    if (body_)
        body_(window);
    // Checked once the events the body caused have been handled, as a player would look again.
    QMetaObject::invokeMethod(
        this,
        [this, w] {
            // With no body set this is what closes the window, so leftOpen() turns true in that
            // case as well.
            if (w && w->isVisible()) {
                leftOpen_ = true;
                w->close();
            }
        },
        Qt::QueuedConnection);
}

bool ErrorBoxWatcher::takes(QWidget *window) const
{
    return isErrorBox(window);
}

// Replaces the base version entirely, so opened() and names() do not count these boxes; texts()
// and captions() are their record.
void ErrorBoxWatcher::handle(QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(window);
    if (!box)
        return;
    texts_ << box->text();
    captions_ << box->windowTitle();
    box->button(QMessageBox::Ok)->click();
}
