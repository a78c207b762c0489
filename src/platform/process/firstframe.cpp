// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The first frame of a window, seen from outside the window.
#include "platform/process/firstframe.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace pex
{

namespace
{

// Follows its window to the native window's first expose event. Qt paints and flushes the frame
// while it handles that event, so a call queued there runs after the frame has gone out.
class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWidget *window, std::function<void()> then)
        : QObject(window), window(window), then(std::move(then))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The native window exists from the show event on.
        if (watched == window && e->type() == QEvent::Show && !handle && window->windowHandle()) {
            handle = window->windowHandle();
            handle->installEventFilter(this);
        } else if (watched == handle && e->type() == QEvent::Expose && handle->isExposed()) {
            handle->removeEventFilter(this);
            window->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    then();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *window;
    QPointer<QWindow> handle;
    std::function<void()> then;
};

} // namespace

void afterFirstFrame(QWidget *window, std::function<void()> then)
{
    new FirstFrameWatch(window, std::move(then));
}

} // namespace pex
