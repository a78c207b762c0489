// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Building the bytes of media files in tests: little-endian numbers and RIFF chunks.
#pragma once

#include <QByteArray>
#include <QtEndian>

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray le16(quint16 v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// A chunk as stored: its id, its size, its data padded to an even length.
inline QByteArray chunk(const QByteArray &id, const QByteArray &data)
{
    QByteArray c = id + le32(quint32(data.size())) + data;
    if (data.size() & 1)
        c += '\0';
    return c;
}
