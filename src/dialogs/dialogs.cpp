// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The help, authors and preview windows, each opened by one call.
#include "dialogs/dialogs.h"

#include "dialogs/authorswindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/previewwindow.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"

namespace pex
{

void showHelp(QWidget *parent)
{
    showModalWindow([parent] { return new HelpWindow(parent); });
}

void showAuthors(QWidget *parent)
{
    showModalWindow([parent] { return new AuthorsWindow(parent); });
}

void showPreview(QWidget *, char setLetter)
{
    // The pictures are loaded before the window shows: a missing one is an error, and no window.
    std::unique_ptr<PreviewWindow> window;
    guard([&] { window = std::make_unique<PreviewWindow>(setLetter); });
    if (window)
        showModalWindow([&window] { return window.release(); });
}

} // namespace pex
