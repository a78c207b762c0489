// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows-1251 by table: the lower half is ASCII, the upper half maps through 128 entries. Qt's
// converter (ICU's: QStringDecoder("windows-1251")) decodes every byte the same (tst_cp1251 holds the
// two side by side), but through it the game's start-up takes 1.1 MiB more memory (ICU's converter
// data; VmHWM 29.7 MiB against 28.6 MiB with a Cyrillic name in data.ini), and its encoder writes
// 0x1A, not "?", for a character the code page cannot hold and no byte at all for 5,196 code points
// (U+200B-U+200F, U+FE00-U+FE0F, a lone surrogate, ...), which would change the bytes of a stored name
// (bench/bench_files).
#include "platform/files/cp1251.h"

#include <algorithm>
#include <iterator>

namespace pex
{

namespace
{

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order. 0x98 has no character of its own and
// passes through as the control code U+0098, as the common converters do.
constexpr char16_t kUpper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char16_t decodeByte(uchar b)
{
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0));
    return kUpper[b - 0x80];
}

char encodeChar(char16_t c)
{
    if (c < 0x80)
        return char(c);
    if (c >= 0x0410 && c <= 0x044F)
        return char(0xC0 + (c - 0x0410));
    const auto *at = std::find(std::begin(kUpper), std::end(kUpper), c);
    return at == std::end(kUpper) ? '?' : char(0x80 + (at - kUpper));
}

} // namespace

QByteArray toCp1251(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the Basic Multilingual Plane is one character, so one "?".
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append(encodeChar(text.at(i).unicode()));
    }
    return out;
}

QString fromCp1251(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(QChar(decodeByte(uchar(b))));
    return out;
}

} // namespace pex
