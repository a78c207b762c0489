// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The animation control.
#include "platform/widgets/animate.h"

#include "platform/media/resources.h"
#include "platform/process/errors.h"

#include <QPainter>

namespace pex
{

namespace
{

// A clip that claims (nearly) no time per frame would keep the timer firing without a pause.
constexpr int kMinIntervalMs = 10;

} // namespace

// ---------------------------------------------------------------------------------------------
Animate::Animate(QWidget *parent) : QWidget(parent)
{
    // Nothing is filled behind the frames, so the parent's colour shows where they are keyed out.
    setAutoFillBackground(false);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &Timer::timeout, this, guarded([this] { step(); }));
}

void Animate::openResource(const QString &name)
{
    open(res::bytes(QStringLiteral("avi"), name));
    // Only a stored clip has double-size frames.
    doubleSizeName = name;
}

void Animate::open(const QByteArray &bytes)
{
    stop();
    frames_.clear();
    shown_.clear();
    doubleSizeName.clear();
    shownDouble.clear();
    current = 0;
    std::optional<AviClip> clip = readAvi(bytes);
    if (!clip) {
        update();
        throw Error(QStringLiteral("Cannot open AVI"));
    }
    frames_ = clip->frames;
    frameSize_ = clip->frameSize;
    const qint64 ms = (clip->microSecPerFrame + 500) / 1000;
    timer_.setInterval(int(std::clamp<qint64>(ms, kMinIntervalMs, 60000)));
    from_ = 1;
    to_ = int(frames_.size());
    current = 1;
    shown_ = keyedForShowing(frames_);
    resize(frameSize_);
    update();
}

void Animate::play(int from, int to, int repeat)
{
    if (!isOpen())
        return;
    from_ = std::clamp(from, 1, frameCount());
    to_ = std::clamp(to, from_, frameCount());
    repeat_ = std::max(repeat, 0);
    passes = 0;
    current = from_;
    update();
    timer_.start();
}

void Animate::stop()
{
    timer_.stop();
}

void Animate::step()
{
    if (!isOpen())
        return;
    if (current >= to_ || current < from_) {
        ++passes;
        if (repeat_ > 0 && passes >= repeat_) {
            stop();
            return;
        }
        current = from_;
    } else {
        ++current;
    }
    update();
}

void Animate::setTransparent(bool on)
{
    if (on == transparent_)
        return;
    transparent_ = on;
    shown_ = keyedForShowing(frames_);
    shownDouble.clear();
    update();
}

QList<QImage> Animate::keyedForShowing(const QList<QImage> &frames) const
{
    if (!transparent_ || frames_.isEmpty())
        return frames;
    // The colour key is the first frame's top-left pixel, for every frame of the clip; the
    // double-size frames are keyed by the same colour, so that both sizes let the same parts through.
    // Only the key's pixels change: Qt's mask of a colour set as the alpha channel goes through an
    // opaque copy, which darkens the twins' part-transparent pixels (tst_hidpi: #ff000080 for
    // #ffaea795).
    const QRgb key = frames_.front().pixel(0, 0) | 0xff000000u;
    QList<QImage> shown;
    // A frame repeated by an empty chunk shares its picture with the one before; keep sharing it,
    // so that a clip of many repeats does not cost a keyed copy each (8 bytes of file per frame).
    qint64 lastKey = 0;
    for (const QImage &frame : frames) {
        if (!shown.isEmpty() && frame.cacheKey() == lastKey) {
            shown.append(shown.back());
            continue;
        }
        lastKey = frame.cacheKey();
        QImage keyed = frame.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < keyed.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if ((line[x] | 0xff000000u) == key)
                    line[x] = 0;
        }
        shown.append(keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return shown;
}

const QImage *Animate::frameToDraw(qreal ratio)
{
    if (current < 1 || current > shown_.size())
        return nullptr;
    if (!doubleSizeName.isEmpty() && res::wantsDoubleSize(ratio)) {
        if (shownDouble.isEmpty()) {
            shownDouble = keyedForShowing(res::doubleSizeFrames(doubleSizeName, frameSize_, frameCount()));
            // A clip without fitting double-size frames is drawn from its own from now on.
            if (shownDouble.isEmpty())
                doubleSizeName.clear();
        }
        if (current <= shownDouble.size())
            return &shownDouble[current - 1];
    }
    return &shown_[current - 1];
}

void Animate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal ratio = res::deviceRatio(p);
    const QImage *frame = frameToDraw(ratio);
    if (!frame)
        return;
    // The clip's own frame size is the logical size, whichever frames fill it.
    const QPoint at((width() - frameSize_.width()) / 2, (height() - frameSize_.height()) / 2);
    p.setRenderHint(QPainter::SmoothPixmapTransform, res::needsSmoothing(ratio, frame->devicePixelRatio()));
    p.drawImage(QRect(at, frameSize_), *frame);
}

} // namespace pex
