// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Sound output: plays the game's wave resources through SDL's audio subsystem (docs/sound.md).
//
// One sound at a time, as a desktop sound service does it: a new sound cuts off the one still
// playing. A sound that cannot be played right now (no device, unknown name, bad data) is dropped
// silently; the game goes on as if it had been heard. The device is open only while sounds play:
// it closes after a quiet moment, and a sound asked for then waits the moment it takes to open it
// again (or is dropped, should that take long enough to make it late).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace pex
{

enum class PlayMode { Async, Sync };

// Plays a wave resource by name. Async returns at once; Sync returns when the sound has ended and
// processes no window messages meanwhile (the GUI thread blocks, as intended). Never throws:
// a sound that cannot be played (no device, unknown name, bad data) is dropped at once.
// A new sound stops the one still playing.
void playSound(const QString &waveName, PlayMode mode);

// Where a sound may go instead of the device: given the resource name (empty for one played from
// its bytes), the wave's bytes (empty for an unknown name) and the mode. A synchronous sound lasts
// as long as the sink takes to return.
using SoundSink = std::function<void(const QString &name, const QByteArray &wave, PlayMode mode)>;
// The same as playSound, to sink when one is given. Never throws.
void playSound(const QString &waveName, PlayMode mode, const SoundSink &sink);

// The same from the bytes of a RIFF/WAVE file (PCM, 8 or 16 bits, mono or stereo).
void playWave(const QByteArray &wavBytes, PlayMode mode);

// How the device is used while it is prepared. It closes after quietCloseMs of silence, so that
// no audio thread wakes up while nothing plays, and opens again for the next sound.
struct SoundOptions {
    int quietCloseMs = 1500;
};

// Starts opening the audio device in the background and returns at once, so that the first sound
// does not wait for the library and the device. Without it the first sound starts that opening
// itself and waits for it. Safe to call many times; after shutdownSound() it is the only way to
// open the device again. The options hold from now until shutdownSound().
void prepareSound(const SoundOptions &options = {});

// Stops any sound and closes the device, waiting a quarter of a second at most: a device or a
// sound server that does not answer is left to the end of the process. Called at exit (it is also
// run when the application object goes away, and at the latest when the process ends).
void shutdownSound();

// True when the device is open, waiting up to waitMs for an opening that is under way
// (0: just look). For tests and benchmarks; playing never waits like this.
bool soundDeviceOpen(int waitMs = 0);

} // namespace pex
