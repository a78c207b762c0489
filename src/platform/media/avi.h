// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// AVI clips: the reader of the uncompressed video clips that the animation control plays.
//
// A clip is a RIFF file of form "AVI " with one stream of uncompressed 24-bit frames: a header
// list ("hdrl": the main header "avih" and a stream list "strl" with the stream header "strh" and
// the stream format "strf", an information header as pictures have one), then a movie list
// ("movi") of frame chunks "00db" (the stream's number, then "db" or "dc"), possibly grouped in
// "rec " lists. Qt's own readers of moving pictures (QMovie: GIF, MNG, WebP) take no AVI, and the
// game does without Qt Multimedia.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QSize>

#include <optional>

namespace pex
{

// A decoded clip.
struct AviClip {
    QSize frameSize;             // from the main header
    qint64 microSecPerFrame = 0; // the clip's own rate
    QList<QImage> frames;        // every frame, top row first, as RGB32
};

// Reads an uncompressed 24-bit AVI file. Returns nothing when the bytes are not such a clip, or
// are cut short, or promise more frames than they hold; it never reads outside the bytes given.
std::optional<AviClip> readAvi(QByteArrayView bytes);

} // namespace pex
