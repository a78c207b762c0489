// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A window's controls found by their classic names (their objectName), as the look and the tests
// know them: a test reads what the window shows without depending on how the window's code names
// its members. A name the window does not have stops the test with a message naming it.
#pragma once

#include "platform/process/clock.h"
#include "platform/widgets/animate.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/twotone.h"
#include "ticker/secretpanel.h"

#include <QApplication>
#include <QGroupBox>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtGlobal>

namespace ui
{

template <typename T> T *find(const QObject *window, const char *name)
{
    T *found = window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("%s has no %s named %s", window ? qPrintable(window->objectName()) : "(no window)",
               T::staticMetaObject.className(), name);
    return found;
}

inline pex::Label *label(const QObject *w, const char *name)
{
    return find<pex::Label>(w, name);
}
inline pex::SpeedButton *button(const QObject *w, const char *name)
{
    return find<pex::SpeedButton>(w, name);
}
inline pex::Edit *edit(const QObject *w, const char *name)
{
    return find<pex::Edit>(w, name);
}
inline pex::Image *image(const QObject *w, const char *name)
{
    return find<pex::Image>(w, name);
}
inline pex::Panel *panel(const QObject *w, const char *name)
{
    return find<pex::Panel>(w, name);
}
inline pex::RadioGroup *radioGroup(const QObject *w, const char *name)
{
    return find<pex::RadioGroup>(w, name);
}
inline pex::RadioButton *radioButton(const QObject *w, const char *name)
{
    return find<pex::RadioButton>(w, name);
}
inline QGroupBox *groupBox(const QObject *w, const char *name)
{
    return find<QGroupBox>(w, name);
}
inline pex::Timer *timer(const QObject *w, const char *name)
{
    return find<pex::Timer>(w, name);
}
inline pex::TwoToneLabel *twoToneLabel(const QObject *w, const char *name)
{
    return find<pex::TwoToneLabel>(w, name);
}
inline QPlainTextEdit *memo(const QObject *w, const char *name)
{
    return find<QPlainTextEdit>(w, name);
}
inline QPushButton *pushButton(const QObject *w, const char *name)
{
    return find<QPushButton>(w, name);
}
inline pex::Animate *animate(const QObject *w, const char *name)
{
    return find<pex::Animate>(w, name);
}
inline pex::SecretPanel *ticker(const QObject *w)
{
    return find<pex::SecretPanel>(w, "sp");
}

// The window the game shows modally now, when it has this classic name ("Form3", "Form4",
// "AvtoryForm", "PreviewForm"); null otherwise.
inline QWidget *modalWindow(const char *name)
{
    QWidget *w = QApplication::activeModalWidget();
    return w && w->objectName() == QLatin1String(name) ? w : nullptr;
}

// A top-level window by its classic name, open or not; null once it is gone.
inline QWidget *topLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// A window of the program by its classic name (its objectName), such as "Form3" or "PreviewForm";
// null while none is open.
inline QWidget *openWindow(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace ui
