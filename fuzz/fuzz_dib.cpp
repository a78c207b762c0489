// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the bitmap reader: any bytes as a stored picture.
//
// Checks, beside what the sanitizers see (a read outside the bytes, undefined behaviour), that a
// picture the reader takes has the size its header gives and, pixel by pixel, the colours of its
// stored rows, bottom-up for a positive height; and that what it refuses is no such picture.
#include "check.h"
#include "platform/media/dib.h"

#include <cstdint>
#include <cstdlib>

using namespace pex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QImage img = dib::decode(bytes);
    const auto header = dib::readInfoHeader(bytes);
    check(header.has_value() == (size >= 40));
    if (img.isNull()) {
        // Refused: then something about it is not a picture the reader takes.
        if (header && header->size >= 40 && header->size <= size && header->bitCount == 24 &&
            header->compression == 0 && header->width >= 1 && header->width <= dib::MaxSide &&
            header->rows() >= 1 && header->rows() <= dib::MaxSide) {
            const qint64 stride = (qint64(header->width) * 3 + 3) & ~qint64(3);
            check(qint64(size) - header->size < stride * header->rows());
        }
        return 0;
    }
    check(header.has_value());
    check(img.format() == QImage::Format_RGB32);
    check(img.width() == header->width && img.height() == header->rows());
    const qsizetype stride = (qsizetype(img.width()) * 3 + 3) & ~qsizetype(3);
    for (int y = 0; y < img.height(); ++y) {
        const int stored = header->height > 0 ? img.height() - 1 - y : y;
        for (int x = 0; x < img.width(); ++x) {
            const qsizetype at = header->size + stride * stored + 3 * x;
            check(at + 3 <= qsizetype(size));
            check(img.pixel(x, y) == qRgb(data[at + 2], data[at + 1], data[at]));
        }
    }
    return 0;
}
