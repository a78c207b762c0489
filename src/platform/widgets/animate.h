// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The animation control: plays a short uncompressed video clip from the resources in a loop.
//
// The clips are RIFF/AVI files holding one stream of uncompressed 24-bit frames (read by
// platform/media/avi.h). Qt itself plays no AVI: QMovie reads what the image plugins read, and on
// Debian 12's Qt 6.4 QMovie::supportedFormats() is GIF alone; Qt Multimedia would bring a whole media
// backend for ten frames. They are small (a few hundred kilobytes), so the whole clip is decoded
// once when it is opened and playing only flips between ready images on a timer: no decoding, no
// busy waiting, one repaint per frame.
//
// A clip opened from the resources is drawn from its double-size frames where the screen wants them
// (see res::wantsDoubleSize), in the same logical place and size; they are decoded when first drawn.
#pragma once

#include "platform/media/avi.h"
#include "platform/process/clock.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QWidget>

namespace pex
{

class Animate : public QWidget
{
    Q_OBJECT
public:
    explicit Animate(QWidget *parent = nullptr);

    // Opens the clip of that name from the resources of kind "avi"; see open().
    void openResource(const QString &name);
    // Opens a clip from its bytes: the range to play becomes all its frames, the control takes the
    // frame size (keeping its top-left corner) and shows the first frame. Throws
    // pex::Error("Cannot open AVI") when the bytes are not a clip it can play; the control is then
    // left without a clip.
    void open(const QByteArray &bytes);
    bool isOpen() const { return !frames_.isEmpty(); }

    // Plays frames from..to (1-based) `repeat` times, 0 meaning without end, at the clip's own rate.
    void play(int from, int to, int repeat = 0);
    void stop();
    bool isPlaying() const { return timer_.isActive(); }

    // Shows the next frame of the range, wrapping from its last frame back to its first; the timer
    // calls it, and tests call it to move on deterministically.
    void step();

    int frameCount() const { return int(frames_.size()); }
    QSize frameSize() const { return frameSize_; }
    int currentFrame() const { return current; } // 1-based, 0 when no clip is open
    int frameIntervalMs() const { return timer_.interval(); }

    // The pixels of the colour of the first frame's top-left corner let the parent show through.
    void setTransparent(bool on);
    bool transparent() const { return transparent_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QImage> keyedForShowing(const QList<QImage> &frames) const;
    const QImage *frameToDraw(qreal ratio);
    QList<QImage> frames_;     // as decoded
    QList<QImage> shown_;      // as drawn: keyed when transparent
    QString doubleSizeName;    // the stored clip whose double-size frames may be drawn; empty for none
    QList<QImage> shownDouble; // those frames as drawn, made when first needed
    QSize frameSize_;
    Timer timer_;
    int current = 0;
    int from_ = 1;
    int to_ = 0;
    int repeat_ = 0;
    int passes = 0;
    bool transparent_ = true;
};

} // namespace pex
