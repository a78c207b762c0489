// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Waiting that keeps the window alive.
#pragma once

namespace pex
{

// Waits until ms milliseconds have passed since the call on the game's clock (platform/clock.h),
// processing every event of the GUI thread meanwhile (clicks, timers, repaints: handlers can run
// inside the wait, and may pause themselves). It sleeps in a nested event loop instead of spinning,
// so a long pause costs no CPU.
// pause(0) returns at once and processes nothing. Returns at once once the program is ending.
void pause(int ms);

// True while a pause waits, however deep: a handler is in the middle of its steps.
bool pausing();

} // namespace pex
