// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Silencing the libraries' chatter: ALSA through its error handler, Qt through a message filter.
#include "platform/process/quiet.h"

#include <QString>
#include <QtGlobal>

#include <dlfcn.h>

namespace pex
{

namespace
{

// ALSA's error handler type: snd_lib_error_handler_t in <alsa/error.h>. Declared here so that the
// build needs no ALSA headers; the library itself is found at run time, when it is there at all.
using AlsaErrorHandler = void (*)(const char *file, int line, const char *function, int err, const char *fmt,
                                  ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void silentAlsa(const char *, int, const char *, int, const char *, ...) {}

// ALSA reports a missing card, an unknown PCM "default" and the like on stderr while SDL looks for
// a device; SDL gets the failure as a return value all the same, and the game plays without sound.
// SDL uses the very same library (loaded by the same name, so the same handle), which makes the
// handler set here its handler too. The library is never closed, so the handler stays valid.
// `flags` RTLD_NOLOAD: only when the library is in the process already.
void silenceAlsaWith(int flags)
{
    void *alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | flags);
    if (!alsa)
        return; // no ALSA on this system (or not loaded yet): nothing that could print
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(silentAlsa);
}

QtMessageHandler previousHandler = nullptr;

// Two notices of Qt at start that ask nothing of the player and change nothing for the game:
// - outside a desktop session's environment (su, ssh, a bare X server) XDG_RUNTIME_DIR is not
//   set, and Qt says so and uses a folder of its own. Only that exact notice is dropped; Qt's other
//   notes about the runtime folder (wrong owner, wrong permissions, cannot be created) point at a
//   real fault and still get through;
// - in a Wayland session without Qt's Wayland plugin, Qt says it cannot find the plugin and runs
//   the game through X (XWayland), as it does in an X session. Were there no other way either,
//   Qt's own fatal message names every plugin it tried, and that message is never held back.
bool isChatter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg)
        return false;
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return true;
    return qstrcmp(context.category, "qt.qpa.plugin") == 0 &&
           message.startsWith(QLatin1String("Could not find the Qt platform plugin \"wayland\""));
}

void filterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!isChatter(type, context, message))
        previousHandler(type, context, message);
}

} // namespace

void silenceAlsa()
{
    silenceAlsaWith(0);
}

void quietLibraryChatter()
{
    // Only the sound output loads ALSA in the game, and silences it then (silenceAlsa()); a start
    // that plays nothing does not load the library at all.
    silenceAlsaWith(RTLD_NOLOAD);
    // Called again, it stays the one filter in front of whatever handler came last.
    const QtMessageHandler current = qInstallMessageHandler(filterQtMessages);
    if (current != filterQtMessages)
        previousHandler = current;
}

} // namespace pex
