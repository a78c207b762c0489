// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reader of wave files.
#include "platform/media/wave.h"

#include "platform/media/lebytes.h"
#include "platform/media/riff.h"

namespace pex
{

std::optional<PcmWave> readWave(QByteArrayView bytes)
{
    if (!riff::isForm(bytes, "WAVE"))
        return std::nullopt;
    // The chunks run to the end of the bytes, whatever the RIFF header's size says: players take
    // a wave that way, and writers that stream leave that size 0 or too small.
    std::optional<PcmWave> wave;
    for (riff::Chunks walk(bytes.sliced(12)); const auto c = walk.next();) {
        if (c->is("fmt ")) {
            const QByteArrayView f = c->data;
            if (f.size() < 16)
                return std::nullopt;
            const quint16 tag = le::u16(f, 0);
            const quint16 channels = le::u16(f, 2);
            const quint32 rate = le::u32(f, 4);
            const quint16 bits = le::u16(f, 14);
            if (tag != 1 || channels < 1 || channels > 2 || rate < 1000 || rate > 384000 ||
                (bits != 8 && bits != 16))
                return std::nullopt;
            wave = PcmWave{ channels, int(rate), bits, {} };
        } else if (c->is("data")) {
            if (!wave)
                return std::nullopt;
            const qsizetype whole = c->data.size() - c->data.size() % wave->frameSize();
            if (whole <= 0)
                return std::nullopt;
            wave->samples = c->data.first(whole);
            return wave;
        }
    }
    return std::nullopt;
}

} // namespace pex
