// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Byte layouts of the stored media: headerless 24-bit DIBs, 8-bit PCM waves, an uncompressed
// AVI clip and a classic 256-colour icon. The game reads these exact layouts back.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <vector>

namespace gen
{

// A 40-byte information header, then bottom-up BGR rows padded to 4 bytes.
QByteArray dib24(const QImage &img);

// RIFF WAVE, mono, 11025 Hz, unsigned 8-bit.
QByteArray wave8(const std::vector<quint8> &samples);

// One video stream of 24-bit frames, 160000 us per frame, with an index.
QByteArray aviClip(const QList<QImage> &frames);

// One square image (32 x 32, or 64 x 64 for the double size), 8 bits per pixel, a 256-entry colour
// table and a 1-bit mask.
QByteArray icon8(const QImage &argb);

// One square image of 32-bit colour with alpha (each pixel opaque or clear) and a 1-bit mask, for
// the double size, whose antialiased outline holds more colours than a table has room for.
QByteArray icon32(const QImage &argb);

} // namespace gen
