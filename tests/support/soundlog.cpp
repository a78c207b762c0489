// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Hears the game's sounds in a test.
#include "support/soundlog.h"

#include "platform/media/wave.h"
#include "platform/process/clock.h"
#include "support/virtualclock.h"

QString HeardSound::text() const
{
    return name + (mode == pex::PlayMode::Sync ? QStringLiteral(" sync") : QStringLiteral(" async"));
}

pex::SoundSink SoundLog::sink()
{
    return [this](const QString &name, const QByteArray &wave, pex::PlayMode mode) {
        // The length stays 0 for a wave that readWave() cannot read; the sound is logged all the
        // same.
        HeardSound s{ name, mode, pex::clock::now(), 0 };
        // Multiplied before the division by the rate: 5512 frames at 11025 Hz give 5512000 / 11025
        // = 499 ms, where 5512 / 11025 would already be 0.
        if (const std::optional<pex::PcmWave> pcm = pex::readWave(wave))
            s.lengthMs = qint64(pcm->samples.size() / pcm->frameSize()) * 1000 / pcm->rate;
        // Stored first, so that onPlay already finds this sound as the last in sounds().
        sounds_.append(s);
        if (onPlay)
            onPlay(s);
        if (mode == pex::PlayMode::Sync)
            pex::clock::passWithoutEvents(s.lengthMs);
    };
}

QStringList SoundLog::texts() const
{
    QStringList out;
    for (const HeardSound &s : sounds_)
        out << s.text();
    return out;
}
