// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reader of device-independent bitmaps.
#include "platform/media/dib.h"

#include "platform/media/lebytes.h"

namespace pex::dib
{

// Turns stored bitmap bytes into a QImage in two steps: readInfoHeader() copies the fields without
// judging them, then decodeRows() checks the sides and converts the rows. decode() joins both for
// a whole picture; the AVI reader calls each itself, as its format and frames lie in separate
// chunks.
std::optional<InfoHeader> readInfoHeader(QByteArrayView bytes)
{
    if (bytes.size() < InfoHeaderSize)
        return std::nullopt;
    InfoHeader h;
    h.size = le::u32(bytes, 0);
    h.width = le::s32(bytes, 4);
    h.height = le::s32(bytes, 8);
    h.bitCount = le::u16(bytes, 14);
    h.compression = le::u32(bytes, 16);
    return h;
}

QImage decodeRows(QByteArrayView pixels, qint32 width, qint32 height)
{
    const qint64 rows = height < 0 ? -qint64(height) : qint64(height);
    if (width < 1 || width > MaxSide || rows < 1 || rows > MaxSide)
        return {};
    // Rounds a row up to a multiple of 4: width 5 gives 15 bytes, and 18 with the low bits cleared
    // is 16.
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    // Counts whole padded rows, so the last row must bring its padding too.
    if (pixels.size() / stride < rows)
        return {};
    QImage img(width, int(rows), QImage::Format_RGB32);
    if (img.isNull())
        return {}; // no memory for it
    const auto *base = reinterpret_cast<const uchar *>(pixels.data());
    for (int y = 0; y < rows; ++y) {
        // Positive heights are stored bottom-up.
        const uchar *src = base + stride * (height > 0 ? rows - 1 - y : y);
        auto *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return img;
}

QImage decode(QByteArrayView bytes)
{
    const std::optional<InfoHeader> h = readInfoHeader(bytes);
    // Both size bounds keep sliced() below within the bytes; a header longer than 40 is skipped
    // whole.
    if (!h || h->size < InfoHeaderSize || h->size > quint64(bytes.size()) || h->bitCount != 24 ||
        h->compression != 0)
        return {};
    return decodeRows(bytes.sliced(h->size), h->width, h->height);
}

} // namespace pex::dib
