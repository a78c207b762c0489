// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Wave sounds: the one reader of RIFF/WAVE files, the form in which the game's sounds are stored.
//
// Lenient where a player can afford to be (a data chunk longer than the file gives what is there,
// unknown chunks are skipped), strict about the sample format, since a wrong guess would come out
// as noise: PCM, 1 or 2 channels, 8 or 16 bits, 1000 to 384000 samples per second.
#pragma once

#include <QByteArrayView>

#include <optional>

namespace pex
{

struct PcmWave {
    int channels = 1;
    int rate = 11025;       // samples per second
    int bitsPerSample = 8;  // 8: unsigned; 16: signed little-endian
    QByteArrayView samples; // inside the bytes read, whole frames only, never empty
    int frameSize() const { return channels * bitsPerSample / 8; }
};

// The sound in a wave file's bytes: its "fmt " chunk and the first "data" chunk after it.
// Nothing when the bytes are not a PCM wave of the kind above or hold no whole frame.
std::optional<PcmWave> readWave(QByteArrayView bytes);

} // namespace pex
