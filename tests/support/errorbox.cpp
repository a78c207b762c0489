// Reads the standard error boxes a test provokes.
#include "support/errorbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

ErrorBoxWatcher::ErrorBoxWatcher()
{
    // A modal box's own event loop still fires this timer, so the box is answered while its opener
    // waits.
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ErrorBoxWatcher::poll);
    m_timer.start();
}

void ErrorBoxWatcher::poll()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // A closed box may linger hidden among the top-level widgets; skipping it avoids recording
        // it twice.
        if (!box || !box->isVisible() || box->objectName() != QLatin1String("ErrorBox"))
            continue;
        // Read before the click, which closes the box.
        m_texts << box->text();
        m_captions << box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    }
}
