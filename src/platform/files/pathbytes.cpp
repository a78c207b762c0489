// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Paths as bytes in a QString and back, without loss.
#include "platform/files/pathbytes.h"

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

void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

QString pathFromBytes(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x80) {
            out += QChar(c);
            ++i;
            continue;
        }
        int length = 0;
        char32_t cp = 0, least = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, cp = c & 0x07, least = 0x10000;
        }
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            const uchar d = uchar(bytes[i + k]);
            valid = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and numbers past Unicode are bytes, not characters.
        if (valid && (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out += QChar(char16_t(EscapedByte + c));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        } else {
            out += QChar(char16_t(cp));
        }
        i += length;
    }
    return out;
}

QByteArray pathBytes(const QString &path)
{
    QByteArray out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = path[i].unicode();
        if (isEscapedByte(u)) {
            out += char(u - EscapedByte);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && path[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(u, path[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            out += '?'; // half of a pair names no character; never made by pathFromBytes()
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

QString shownPath(const QString &path)
{
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        // A byte that is no text, and a control character (a line break in a folder's name would
        // break the message's line), as the two hexadecimal digits of the byte.
        if (isEscapedByte(u) || u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(uint(isEscapedByte(u) ? u - EscapedByte : u), 2, 16,
                                               QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace pex
