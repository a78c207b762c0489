// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows other than the main one are created on demand, shown modally and destroyed again.
#pragma once

#include "platform/process/errors.h"

#include <QDialog>
#include <QSize>
#include <functional>
#include <memory>
#include <type_traits>

namespace pex
{

// How a window makes itself fit a screen too small for it: given the room its client area has, it
// takes no more (the help window: its rules scroll under the title).
using FitInto = std::function<void(QSize room)>;

// Places the window centred on the desktop when it is first shown: its whole frame, title bar
// included, centred in the screen's available area, as far as the frame is known then. A window
// manager frames a new window only once it is on the screen, so the window is looked at once more
// then, and moved in, centred, where its frame stands out. A window larger than the available area
// takes the room there is: with fit, where given, and otherwise (or where it is still too large)
// with its controls in a scroll area. Later shows, such as a restore after minimising, leave it
// where it is.
void centreOnScreen(QWidget *window, FitInto fit = {});

// True once the program has been told to end: waits and modal windows then return at once,
// so that no handler still running can hold the program up.
bool terminating();

// Ends the program with exit code 0 from any state, also from inside a pause or a modal window.
// Every window is hidden at once; the program ends when the handlers under way have returned.
void terminate();

// Creates the window with make() (its creation errors are shown by the window itself), shows it
// application-modal and destroys it, also when showing it raised. The window is known to nobody but
// this call: whoever needs it while it is open finds it as the active modal widget.
template <typename Make> void showModalWindow(Make make)
{
    std::unique_ptr<std::remove_pointer_t<decltype(make())>> window(make());
    if (!terminating())
        guard([&] { window->exec(); });
}

} // namespace pex
