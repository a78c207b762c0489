// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The RIFF chunk walker.
#include "platform/media/riff.h"

#include "platform/media/lebytes.h"

#include <algorithm>

namespace pex::riff
{

bool Chunk::is(const char (&fourcc)[5]) const
{
    return le::isFourcc(id, 0, fourcc);
}

bool Chunk::isList(const char (&type)[5]) const
{
    return is("LIST") && le::isFourcc(data, 0, type);
}

std::optional<Chunk> Chunks::next()
{
    constexpr qsizetype headerSize = 8;
    if (rest.size() < headerSize)
        return std::nullopt;
    Chunk c;
    c.id = rest.first(4);
    c.declared = le::u32(rest, 4);
    const qsizetype left = rest.size() - headerSize;
    c.data = rest.sliced(headerSize, std::min<qsizetype>(left, c.declared));
    // In 64 bits: a declared size near 2^32 plus its pad byte cannot overflow.
    const qsizetype padded = qsizetype(c.declared) + (c.declared & 1);
    rest = padded < left ? rest.sliced(headerSize + padded) : QByteArrayView();
    return c;
}

bool isForm(QByteArrayView file, const char (&form)[5])
{
    return le::isFourcc(file, 0, "RIFF") && le::isFourcc(file, 8, form);
}

std::optional<QByteArrayView> formBody(QByteArrayView file, const char (&form)[5])
{
    if (!isForm(file, form))
        return std::nullopt;
    // A size beyond the end means the file was cut short: what is there is walked.
    const qsizetype end = std::min<qsizetype>(file.size(), qsizetype(le::u32(file, 4)) + 8);
    return end > 12 ? file.sliced(12, end - 12) : QByteArrayView();
}

} // namespace pex::riff
