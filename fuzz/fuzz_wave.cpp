// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the wave reader: any bytes as a wave sound.
//
// Checks, beside what the sanitizers see, that a sound the reader takes has a format the player can
// convert (PCM, 1 or 2 channels, 8 or 16 bits, 1000 to 384000 samples per second) and samples that
// lie inside the bytes, right after a "data" chunk header, in whole frames, never none.
#include "check.h"
#include "platform/media/lebytes.h"
#include "platform/media/wave.h"

#include <cstdint>
#include <cstdlib>

using namespace pex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const auto w = readWave(bytes);
    if (!w)
        return 0;
    check(size >= 12 && le::isFourcc(bytes, 0, "RIFF") && le::isFourcc(bytes, 8, "WAVE"));
    check(w->channels == 1 || w->channels == 2);
    check(w->bitsPerSample == 8 || w->bitsPerSample == 16);
    check(w->rate >= 1000 && w->rate <= 384000);
    check(w->frameSize() >= 1 && w->frameSize() <= 4);
    const qsizetype at = w->samples.data() - bytes.data();
    check(at >= 20 && at <= qsizetype(size) && w->samples.size() <= qsizetype(size) - at);
    check(le::isFourcc(bytes, at - 8, "data"));
    check(w->samples.size() > 0 && w->samples.size() % w->frameSize() == 0);
    check(w->samples.size() <= qsizetype(le::u32(bytes, at - 4)));
    return 0;
}
