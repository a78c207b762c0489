// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Paths as bytes in a QString and back, without loss: Qt's UTF-8 for each sequence that is valid
// UTF-8 (QByteArrayView::isValidUtf8() refuses overlong forms, surrogates and numbers past Unicode,
// as the system's names need), and a character of its own for every other byte.
#include "platform/files/pathbytes.h"

#include <algorithm>
#include <bit>

namespace pex
{

namespace
{

// Where a byte that is no part of valid UTF-8 goes: the low half of the surrogates, which no valid
// UTF-8 sequence decodes to, so that the way back is never in doubt.
constexpr char16_t EscapedByte = 0xDC00;

bool isEscapedByte(char16_t u)
{
    return u >= EscapedByte + 0x80 && u <= EscapedByte + 0xFF;
}

// The same, at a place of a path: the second half of a pair (U+10080, say) is no byte.
bool isEscapedByte(const QString &path, qsizetype i)
{
    return isEscapedByte(path[i].unicode()) && !(i > 0 && path[i - 1].isHighSurrogate());
}

} // namespace

QString pathFromBytes(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        // The length of the sequence its first byte announces: its leading one bits.
        const uchar c = uchar(bytes[i]);
        const qsizetype n = std::min<qsizetype>(bytes.size() - i, std::clamp(std::countl_one(c), 1, 4));
        if (c < 0x80 || (c >= 0xC0 && bytes.sliced(i, n).isValidUtf8())) {
            out += QString::fromUtf8(bytes.sliced(i, n));
            i += n;
        } else {
            out += QChar(char16_t(EscapedByte + c));
            ++i;
        }
    }
    return out;
}

QByteArray pathBytes(const QString &path)
{
    // Each run of characters as UTF-8 (half a surrogate pair, which pathFromBytes() never makes, as
    // Qt writes it), each escaped byte as itself.
    QByteArray out;
    qsizetype run = 0;
    for (qsizetype i = 0; i <= path.size(); ++i)
        if (i == path.size() || isEscapedByte(path, i)) {
            out += QStringView(path).sliced(run, i - run).toUtf8();
            if (i < path.size())
                out += char(path[i].unicode() - EscapedByte);
            run = i + 1;
        }
    return out;
}

QString shownPath(const QString &path)
{
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        // A byte that is no text, and a control character (a line break in a folder's name would
        // break the message's line), as the two hexadecimal digits of the byte.
        if (isEscapedByte(path, i) || u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(uint(isEscapedByte(path, i) ? u - EscapedByte : u), 2, 16,
                                               QLatin1Char('0'));
        else
            out += path[i];
    }
    return out;
}

} // namespace pex
