// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Playing from the keyboard in tests: every key goes where a player's key goes, to the widget with
// the focus, and what it sets off (a queued pick, its pauses, a row shift) is handled at once on
// the virtual clock.
#pragma once

#include "app/mainwindow.h"
#include "game/board.h"
#include "game/boardfocus.h"
#include "platform/process/clock.h"
#include "support/virtualclock.h"

#include <QApplication>
#include <QTest>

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
        const pex::Image *at = w->boardFocus()->current();
        const pex::Image *to = w->board().tile(position);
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
