// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Device-independent bitmaps, as the game stores its pictures and the clip its frames: the one
// reader of their information header and of their rows of 24-bit pixels.
//
// A picture is a 40-byte information header (header size, width, height, planes, bits per pixel,
// compression, ...) followed by rows of blue, green, red bytes, each row padded to a multiple of
// 4 bytes; a positive height means the rows are stored bottom-up, a negative one top-down.
//
// Qt's BMP reader would take such a picture once a 14-byte file header is put before it, but not
// the promise below that a damaged one is refused: measured (Qt 6.4), it takes "A1" cut in half as
// a whole picture with the missing rows black (604 of its 1156 pixels), and the same bytes with
// the header's bits per pixel changed to 8 as a picture of other colours.
#pragma once

#include <QByteArrayView>
#include <QImage>

#include <optional>

namespace pex::dib
{

inline constexpr qsizetype InfoHeaderSize = 40;
// Larger pictures are not what the game draws; refusing them keeps a damaged header from asking
// for gigabytes.
inline constexpr qint64 MaxSide = 4096;

struct InfoHeader {
    quint32 size = 0; // of the header itself: the rows of a stored picture start there
    qint32 width = 0;
    qint32 height = 0; // positive: bottom-up rows
    quint16 bitCount = 0;
    quint32 compression = 0;
    // The number of rows, |height|, without the overflow of negating INT_MIN.
    qint64 rows() const { return height < 0 ? -qint64(height) : qint64(height); }
};

// The information header at the start of the bytes; nothing when they are fewer than 40.
std::optional<InfoHeader> readInfoHeader(QByteArrayView bytes);

// Rows of uncompressed 24-bit pixels as RGB32, top row first. A null image when the width is not
// 1 to MaxSide, the height not 1 to MaxSide rows either way, or the bytes hold fewer rows than
// that; bytes after the last row are ignored.
QImage decodeRows(QByteArrayView pixels, qint32 width, qint32 height);

// A stored picture: the information header, then its rows. A null image when the bytes are not
// an uncompressed 24-bit picture that decodeRows() takes, or are cut short.
QImage decode(QByteArrayView bytes);

} // namespace pex::dib
