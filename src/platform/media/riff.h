// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// RIFF files, the container of the wave sounds and of the AVI clip: the one walker of their chunks.
//
// A RIFF file is a 12-byte header ("RIFF", the size of what follows, a form type such as "WAVE")
// followed by chunks: a four-byte id, the data's size as 32 bits little-endian, the data, and a pad
// byte after data of odd size. A "LIST" chunk holds a four-byte list type and then chunks of its
// own. The walker reads only inside the bytes it is given; a chunk that claims more than there is
// comes cut short and says so, and each reader decides whether to refuse it (the clip) or use what
// is there (a sound). Qt reads no RIFF file outside Qt Multimedia, which the game does not use.
#pragma once

#include <QByteArrayView>

#include <optional>

namespace pex::riff
{

struct Chunk {
    QByteArrayView id;    // four bytes
    QByteArrayView data;  // the data, cut where the bytes walked end
    quint32 declared = 0; // the size its header gives
    bool complete() const { return data.size() == qsizetype(declared); }
    bool is(const char (&fourcc)[5]) const;
    // Whether this is a "LIST" chunk of that list type.
    bool isList(const char (&type)[5]) const;
    // A list's chunks: its data after the list type.
    QByteArrayView listBody() const { return data.size() >= 4 ? data.sliced(4) : QByteArrayView(); }
};

// The chunks of a file's body or of a list, one after another:
//     for (riff::Chunks walk(body); const auto c = walk.next();) ...
class Chunks
{
public:
    explicit Chunks(QByteArrayView body) : rest(body) {}
    // The next chunk; nothing once fewer bytes are left than a chunk header takes. A chunk that
    // claims more than is left comes cut short, and it is the last one.
    std::optional<Chunk> next();

private:
    QByteArrayView rest;
};

// Whether the bytes begin as a RIFF file of that form type ("WAVE", "AVI ").
bool isForm(QByteArrayView file, const char (&form)[5]);

// The chunks of a RIFF file of that form type (the bytes after its 12-byte header), up to the
// size its header gives or to the end of the bytes, whichever comes first; nothing when the bytes
// are not such a file.
std::optional<QByteArrayView> formBody(QByteArrayView file, const char (&form)[5]);

} // namespace pex::riff
