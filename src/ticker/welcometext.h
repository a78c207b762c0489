// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The welcome text of the idle screen: 103 lines, read once when the main window is built.
#pragma once

#include <QStringList>

namespace pex
{
QStringList welcomeText();
}
