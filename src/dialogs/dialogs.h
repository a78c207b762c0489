// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The help, authors and preview windows, each opened modally by one call that returns once the
// window has closed and is gone: a fresh window at every opening, nothing kept between them.
#pragma once

class QWidget;

namespace pex
{

// The rules of the game.
void showHelp(QWidget *parent);
// Who made the game, with its looping clip.
void showAuthors(QWidget *parent);
// The twenty pictures of the set whose media letter is setLetter ('A' to 'E'), each twice. The
// preview is a window of the application's own, not of parent's. A picture that cannot be loaded is
// reported in the error box and nothing opens.
void showPreview(QWidget *parent, char setLetter);

} // namespace pex
