// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Program end from any state.
#include "platform/process/modal.h"

#include <QApplication>
#include <QScreen>

namespace pex
{

namespace
{
bool g_terminating = false;
}

bool terminating()
{
    return g_terminating;
}

namespace
{
class CentreOnFirstShow : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *w = static_cast<QWidget *>(watched);
            if (QScreen *s = w->screen()) {
                QRect frame = w->frameGeometry();
                frame.moveCenter(s->availableGeometry().center());
                w->move(frame.topLeft());
            }
            deleteLater();
        }
        return false;
    }
};
} // namespace

void centreOnScreen(QWidget *window)
{
    window->installEventFilter(new CentreOnFirstShow(window));
}

void terminate()
{
    g_terminating = true;
    // The windows go at once, before whatever the end still waits for (the handler under way, the
    // sound device): the program is gone from the screen when asked.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    // exit() ends every running event loop, the nested ones of pause() and of modal windows too.
    QCoreApplication::exit(0);
}

} // namespace pex
