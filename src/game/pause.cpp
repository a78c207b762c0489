// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Waiting that keeps the window alive.
#include "game/pause.h"

#include "platform/process/clock.h"
#include "platform/process/modal.h"

namespace pex
{

namespace
{
int g_pausing = 0;
}

bool pausing()
{
    return g_pausing > 0;
}

void pause(int ms)
{
    const qint64 end = clock::now() + ms;
    ++g_pausing;
    struct Leave {
        ~Leave() { --g_pausing; }
    } leave;
    // The time is tested first, so that pause(0) processes nothing; and again after every wake-up,
    // so the wait lasts the full time whatever woke the loop.
    while (!terminating()) {
        const qint64 left = end - clock::now();
        if (left <= 0)
            return;
        clock::runEventsFor(left);
    }
}

} // namespace pex
