// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Sound output: the game's wave resources played through SDL's audio subsystem (docs/sound.md), one
// at a time as a desktop sound service does it: a new sound cuts off the one still playing. A sound
// that cannot be played (no device, unknown name, bad data) is dropped silently, and the game goes
// on as if it had been heard. The device is open only while sounds play and a little after.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace pex
{

enum class PlayMode { Async, Sync };

// Where a sound may go instead of the device: its name, bytes (empty for an unknown name) and mode.
// A synchronous sound lasts as long as the sink takes to return.
using SoundSink = std::function<void(const QString &name, const QByteArray &wave, PlayMode mode)>;

// Plays a wave resource by name, to sink when one is given. Async returns at once; Sync returns when
// the sound has ended and processes no window messages meanwhile (the GUI thread blocks, as
// intended). Never throws.
void playSound(const QString &waveName, PlayMode mode, const SoundSink &sink = {});

// The same from the bytes of a RIFF/WAVE file (PCM, 8 or 16 bits, mono or stereo).
void playWave(const QByteArray &wavBytes, PlayMode mode);

struct SoundOptions {
    int quietCloseMs = 1500; // the device closes after this much silence, and opens for the next sound
};

// Starts opening the device in the background, so that the first sound need not wait for it (half a
// second at most). After shutdownSound() only this opens it again; the options hold until then.
void prepareSound(const SoundOptions &options = {});

// Stops any sound and closes the device, waiting a quarter second at most: a device or a sound
// server that does not answer is left to the process's end, when this runs again at the latest.
void shutdownSound();

// True when the device is open, once an opening under way has ended or waitMs have passed (tests).
bool soundDeviceOpen(int waitMs = 0);

} // namespace pex
