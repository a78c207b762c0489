// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The icon a desktop shows for the game's window (the name it knows the game by, PEXILON_APP_ID,
// is given to Qt in main.cpp).
#pragma once

#include <QIcon>

namespace pex
{

// The icon in every size the desktop's icon theme gets (16 to 256 pixels), so that a task bar,
// a window switcher or a dock on a screen of any ratio scales none of them up.
QIcon desktopIcon();

} // namespace pex
