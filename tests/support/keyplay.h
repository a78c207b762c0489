// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Playing from the keyboard in tests: every key goes where a player's key goes, to the widget with
// the focus, and what it sets off (a queued pick, its pauses, a row shift) is handled at once on
// the virtual clock.
#pragma once

#include "app/mainwindow.h"
#include "game/board.h"
#include "platform/process/clock.h"
#include "support/controls.h"
#include "support/gamewindow.h"
#include "support/virtualclock.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

// The tile the board's mark stands on, as a screen reader finds it (the board's focused part); null
// when none is marked.
inline pex::Image *markedTile(const pex::MainWindow *w)
{
    QAccessibleInterface *board = QAccessible::queryAccessibleInterface(ui::panel(w, "Panel1"));
    QAccessibleInterface *part = board ? board->focusChild() : nullptr;
    return part ? qobject_cast<pex::Image *>(part->object()) : nullptr;
}

// Its place on the board; 0 when no tile is marked.
inline int markedPlace(const pex::MainWindow *w)
{
    return ui::boardOf(w).placeOf(markedTile(w));
}

// The mark itself, as it is drawn on the board.
inline QWidget *focusMark(const pex::MainWindow *w)
{
    return ui::find<QWidget>(w, "FocusMark");
}

// The newest of the window's news messages, the one a screen reader is shown (each one before it is
// hidden as it comes); null before the first.
inline QWidget *newestMessage(const QWidget *window)
{
    for (QWidget *said : window->findChildren<QWidget *>(QStringLiteral("Message")))
        if (!said->isHidden())
            return said;
    return nullptr;
}

// A key pressed and released at the focus, or at the window when nothing in it has the focus.
inline void typeKey(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *to = QApplication::focusWidget();
    QTest::keyClick(to ? to : window, Qt::Key(key), modifiers);
}

// The same, and then the handling of all it set off at this moment, its waits included.
inline void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    typeKey(window, key, modifiers);
    pex::clock::advance(0);
}

// Walks the focus mark to the tile at that position with the arrow keys, as a player finds a tile
// on the board; false when the mark cannot get there.
inline bool walkTo(pex::MainWindow *w, int position)
{
    for (int i = 0; i < 60; ++i) {
        const pex::Image *at = markedTile(w);
        const pex::Image *to = ui::boardOf(w).tile(position);
        if (!at || !to || to->isHidden())
            return false;
        if (at == to)
            return true;
        if (to->y() != at->y())
            press(w, to->y() < at->y() ? Qt::Key_Up : Qt::Key_Down);
        else
            press(w, to->x() < at->x() ? Qt::Key_Left : Qt::Key_Right);
    }
    return false;
}
