// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Little-endian fields of the stored media, read from a byte view that they never leave.
//
// The media readers take whatever bytes they are given. A field that does not lie wholly inside
// the view reads as 0 (and an id as no match): readers check that a header is long enough before
// they read its fields, and the bound turns a check they missed into a refused file instead of a
// read out of bounds.
#pragma once

#include <QByteArrayView>
#include <QtEndian>

#include <cstring>

namespace pex::le
{

// Whether n bytes from offset `at` lie inside b.
inline bool fits(QByteArrayView b, qsizetype at, qsizetype n)
{
    return at >= 0 && n >= 0 && n <= b.size() && at <= b.size() - n;
}

inline quint16 u16(QByteArrayView b, qsizetype at)
{
    return fits(b, at, 2) ? qFromLittleEndian<quint16>(b.data() + at) : 0;
}

inline quint32 u32(QByteArrayView b, qsizetype at)
{
    return fits(b, at, 4) ? qFromLittleEndian<quint32>(b.data() + at) : 0;
}

inline qint32 s32(QByteArrayView b, qsizetype at)
{
    return fits(b, at, 4) ? qFromLittleEndian<qint32>(b.data() + at) : 0;
}

// Whether the four bytes at `at` are the code `id` (a chunk id or a form type such as "AVI ").
inline bool isFourcc(QByteArrayView b, qsizetype at, const char (&id)[5])
{
    return fits(b, at, 4) && std::memcmp(b.data() + at, id, 4) == 0;
}

} // namespace pex::le
