// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a main window keeps, read by tests as the program's other parts never need to: its board
// (the rules of the game on it), its settings and its record book, found among the window's objects
// by their names, so that the window hands out nothing for the tests' sake.
#pragma once

#include "app/mainwindow.h"
#include "game/board.h"
#include "records/records.h"
#include "settings/settings.h"

#include <memory>

namespace ui
{

inline const pex::MainWindow *windowOf(const pex::MainWindow *w)
{
    return w;
}
inline const pex::MainWindow *windowOf(const pex::MainWindow &w)
{
    return &w;
}
inline const pex::MainWindow *windowOf(const std::unique_ptr<pex::MainWindow> &w)
{
    return w.get();
}

template <typename T> const T &partOf(const pex::MainWindow *w, const char *name)
{
    T *found = w ? w->findChild<T *>(QLatin1String(name), Qt::FindDirectChildrenOnly) : nullptr;
    if (!found)
        qFatal("the main window has no %s named %s", T::staticMetaObject.className(), name);
    return *found;
}

// The window's board: its tiles and, through game(), the rules of the game on it.
template <typename W> const pex::Board &boardOf(const W &w)
{
    return partOf<pex::Board>(windowOf(w), "Board");
}
template <typename W> const pex::Settings &settingsOf(const W &w)
{
    return partOf<pex::Settings>(windowOf(w), "Settings");
}
template <typename W> const pex::RecordBook &recordsOf(const W &w)
{
    return partOf<pex::RecordBook>(windowOf(w), "RecordBook");
}

} // namespace ui
