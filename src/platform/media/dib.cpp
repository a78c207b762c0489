// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reader of device-independent bitmaps.
#include "platform/media/dib.h"

#include "platform/media/lebytes.h"

namespace pex::dib
{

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
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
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
    if (!h || h->size < InfoHeaderSize || h->size > quint64(bytes.size()) || h->bitCount != 24 ||
        h->compression != 0)
        return {};
    return decodeRows(bytes.sliced(h->size), h->width, h->height);
}

QImage decodeIconImage(QByteArrayView dib)
{
    using le::u16;
    using le::u32;
    const qint64 header = u32(dib, 0), width = le::s32(dib, 4), height = le::s32(dib, 8) / 2;
    const int bits = u16(dib, 14);
    if (header < 40 || u32(dib, 16) != 0 || width < 1 || width > 256 || height < 1 || height > 256 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return QImage();
    const qint64 colours = bits <= 8 ? (u32(dib, 32) ? u32(dib, 32) : 1u << bits) : 0;
    const qint64 stride = (width * bits + 31) / 32 * 4, maskStride = (width + 31) / 32 * 4;
    const qint64 rows = header + 4 * colours, mask = rows + stride * height;
    if (colours > 256 || !le::fits(dib, mask, maskStride * height))
        return QImage();
    QImage img(int(width), int(height), QImage::Format_ARGB32);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const qint64 row = rows + stride * (height - 1 - y), maskRow = mask + maskStride * (height - 1 - y);
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c;
            if (bits <= 8) {
                const qint64 bit = qint64(x) * bits;
                const int index = (uchar(dib[row + bit / 8]) >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                const qint64 entryAt = header + 4 * qint64(index);
                c = index < colours
                        ? qRgb(uchar(dib[entryAt + 2]), uchar(dib[entryAt + 1]), uchar(dib[entryAt]))
                        : qRgb(0, 0, 0);
            } else {
                const qint64 p = row + qint64(x) * (bits / 8);
                const int alpha = bits == 32 ? uchar(dib[p + 3]) : 255;
                anyAlpha |= bits == 32 && alpha != 0;
                c = qRgba(uchar(dib[p + 2]), uchar(dib[p + 1]), uchar(dib[p]), alpha);
            }
            const bool clear = (uchar(dib[maskRow + x / 8]) >> (7 - x % 8)) & 1;
            line[x] = clear ? (bits == 32 ? c : qRgba(qRed(c), qGreen(c), qBlue(c), 0)) : c;
        }
    }
    if (bits == 32 && !anyAlpha) {
        // No alpha channel after all: the mask alone says what is transparent.
        for (int y = 0; y < height; ++y) {
            const qint64 maskRow = mask + maskStride * (height - 1 - y);
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]),
                                (uchar(dib[maskRow + x / 8]) >> (7 - x % 8)) & 1 ? 0 : 255);
        }
    }
    return img;
}

} // namespace pex::dib
