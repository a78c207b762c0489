// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reader of AVI clips.
#include "platform/media/avi.h"

#include "platform/media/dib.h"
#include "platform/media/lebytes.h"
#include "platform/media/riff.h"

namespace pex
{

namespace
{

// More frames than any clip the control is for; a damaged file would otherwise decode for long.
constexpr int kMaxFrames = 10000;
// "rec " lists group frames, one level deep in practice; lists nested more than this deep are
// damage, and following them without end would exhaust the stack.
constexpr int kMaxRecDepth = 4;

struct Parse {
    bool haveMain = false;
    quint32 microSecPerFrame = 0;
    quint32 totalFrames = 0;
    qint32 width = 0, height = 0;

    int streams = 0;
    int videoStream = -1;
    quint32 scale = 0, rate = 0;
    std::optional<dib::InfoHeader> format;

    QList<riff::Chunk> frameChunks;
};

// Each reader below returns false when the clip must be refused: a chunk claims more bytes than
// its list holds, the stream is not plain bitmaps, or the frames are too many or nested too deep.

bool readStreamList(QByteArrayView body, Parse &out)
{
    const int stream = out.streams++;
    bool isVideo = false;
    for (riff::Chunks walk(body); const auto c = walk.next();) {
        if (!c->complete())
            return false;
        if (c->is("strh") && c->data.size() >= 32) {
            isVideo = le::isFourcc(c->data, 0, "vids") && out.videoStream < 0;
            if (isVideo) {
                out.videoStream = stream;
                // No handler, or one of the names meaning "plain bitmaps".
                if (!(le::u32(c->data, 4) == 0 || le::isFourcc(c->data, 4, "DIB ") ||
                      le::isFourcc(c->data, 4, "RGB ") || le::isFourcc(c->data, 4, "RAW ") ||
                      le::isFourcc(c->data, 4, "dib ")))
                    return false;
                out.scale = le::u32(c->data, 20);
                out.rate = le::u32(c->data, 24);
            }
        } else if (c->is("strf") && isVideo) {
            if (const auto format = dib::readInfoHeader(c->data))
                out.format = format;
        }
    }
    return true;
}

bool readHeaders(QByteArrayView body, Parse &out)
{
    for (riff::Chunks walk(body); const auto c = walk.next();) {
        if (!c->complete())
            return false;
        if (c->is("avih") && c->data.size() >= 40) {
            out.haveMain = true;
            out.microSecPerFrame = le::u32(c->data, 0);
            out.totalFrames = le::u32(c->data, 16);
            out.width = le::s32(c->data, 32);
            out.height = le::s32(c->data, 36);
        } else if (c->isList("strl") && !readStreamList(c->listBody(), out)) {
            return false;
        }
    }
    return true;
}

bool readMovie(QByteArrayView body, Parse &out, int depth)
{
    // Chunk ids are the stream number in two digits, then "db" (or "dc") for video frames.
    const char tens = char('0' + out.videoStream / 10 % 10), units = char('0' + out.videoStream % 10);
    for (riff::Chunks walk(body); const auto c = walk.next();) {
        if (!c->complete())
            return false;
        if (c->isList("rec ")) {
            if (depth >= kMaxRecDepth || !readMovie(c->listBody(), out, depth + 1))
                return false;
        } else if (c->id[0] == tens && c->id[1] == units && c->id[2] == 'd' &&
                   (c->id[3] == 'b' || c->id[3] == 'c')) {
            if (out.frameChunks.size() >= kMaxFrames)
                return false;
            out.frameChunks.append(*c);
        }
    }
    return true;
}

} // namespace

std::optional<AviClip> readAvi(QByteArrayView bytes)
{
    const std::optional<QByteArrayView> body = riff::formBody(bytes, "AVI ");
    if (!body)
        return std::nullopt;

    Parse parse;
    bool sawMovie = false;
    for (riff::Chunks walk(*body); const auto c = walk.next();) {
        if (!c->complete())
            return std::nullopt;
        if (c->isList("hdrl")) {
            if (!readHeaders(c->listBody(), parse))
                return std::nullopt;
        } else if (c->isList("movi") && parse.videoStream >= 0) {
            sawMovie = true;
            if (!readMovie(c->listBody(), parse, 0))
                return std::nullopt;
        }
    }
    if (!sawMovie || !parse.haveMain || !parse.format)
        return std::nullopt;

    const dib::InfoHeader &format = *parse.format;
    const qint64 rows = format.rows();
    if (format.bitCount != 24 || format.compression != 0 || format.width <= 0 || rows <= 0 ||
        format.width > dib::MaxSide || rows > dib::MaxSide || parse.width != format.width ||
        parse.height != rows)
        return std::nullopt;

    AviClip clip;
    clip.frameSize = QSize(format.width, int(rows));
    clip.microSecPerFrame = parse.microSecPerFrame;
    if (clip.microSecPerFrame == 0 && parse.rate != 0)
        clip.microSecPerFrame = qint64(parse.scale) * 1000000 / parse.rate;
    for (const riff::Chunk &c : parse.frameChunks) {
        // An empty frame chunk repeats the frame before it.
        if (c.data.isEmpty() && !clip.frames.isEmpty()) {
            clip.frames.append(clip.frames.back());
            continue;
        }
        QImage frame = dib::decodeRows(c.data, format.width, format.height);
        if (frame.isNull())
            return std::nullopt;
        clip.frames.append(frame);
    }
    const qsizetype declared = parse.totalFrames;
    if (clip.frames.isEmpty() || declared > clip.frames.size())
        return std::nullopt;
    if (declared > 0)
        clip.frames.resize(declared);
    return clip;
}

} // namespace pex
