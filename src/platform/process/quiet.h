// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Keeps the libraries beneath the game from writing to the terminal on a normal start.
//
// Without a sound card ALSA prints eight error lines at every start; Qt notes that XDG_RUNTIME_DIR
// is not set when the game runs outside a desktop session's environment, and that its Wayland
// plugin is missing in a Wayland session, where it then runs the game through X. None of this is
// an error of the game, which goes on without sound or through X. The game's own errors never went
// to the terminal; they are shown in the error box as before. Qt's logging rules cannot take the
// first notice alone: it comes in the category "default" (QT_MESSAGE_PATTERN's %{category}), and a
// rule would silence every warning of that category.
#pragma once

namespace pex
{

// Silences ALSA's error printing and those two notices of Qt; every other message of Qt goes on as
// before. Call at the very start of main(), before the application object
// and before the sound device is opened.
void quietLibraryChatter();

// Loads ALSA's library, where the system has it, and silences its error printing. The sound output
// calls it before it loads the sound library, which would load ALSA and let it speak.
void silenceAlsa();

} // namespace pex
