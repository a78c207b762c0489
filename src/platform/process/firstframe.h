// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What may wait until a window has shown its first frame: a window shows sooner when the work its
// first frame does not need comes after it.
#pragma once

#include <functional>

class QWidget;

namespace pex
{

// Runs `then` once the window has painted and flushed its first frame (after the window system's
// first expose event has been handled). Call it before the window is first shown; nothing runs when
// the window goes before that. The window's handlers' errors are its own: `then` must not throw.
void afterFirstFrame(QWidget *window, std::function<void()> then);

} // namespace pex
