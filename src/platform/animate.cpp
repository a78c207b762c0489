// The animation control.
#include "platform/animate.h"

#include "platform/errors.h"
#include "platform/resources.h"

#include <QHash>
#include <QPainter>

namespace pex
{

namespace
{

// A clip that claims (nearly) no time per frame would keep the timer firing without a pause.
constexpr int kMinIntervalMs = 10;

QHash<QString, QByteArray> &overrides()
{
    static QHash<QString, QByteArray> table;
    return table;
}

} // namespace

// ---------------------------------------------------------------------------------------------
Animate::Animate(QWidget *parent) : QWidget(parent)
{
    // Nothing is filled behind the frames, so the parent's colour shows where they are keyed out.
    setAutoFillBackground(false);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &Timer::timeout, this, &Animate::step);
}

void Animate::overrideResourceForTests(const QString &name, const QByteArray &bytes)
{
    overrides().insert(name.toUpper(), bytes);
}

void Animate::clearResourceOverridesForTests()
{
    overrides().clear();
}

void Animate::openResource(const QString &name)
{
    const auto it = overrides().constFind(name.toUpper());
    const bool stored = it == overrides().constEnd();
    open(stored ? res::bytes(QStringLiteral("avi"), name) : *it);
    // Only the stored clip has double-size frames; a clip put in its place for a test has none.
    if (stored)
        doubleSizeName = name;
}

void Animate::open(const QByteArray &bytes)
{
    stop();
    m_frames.clear();
    m_shown.clear();
    doubleSizeName.clear();
    shownDouble.clear();
    m_current = 0;
    std::optional<AviClip> clip = readAvi(bytes);
    if (!clip) {
        update();
        throw Error(QStringLiteral("Cannot open AVI"));
    }
    m_frames = clip->frames;
    m_frameSize = clip->frameSize;
    const qint64 ms = (clip->microSecPerFrame + 500) / 1000;
    m_timer.setInterval(int(std::clamp<qint64>(ms, kMinIntervalMs, 60000)));
    m_from = 1;
    m_to = int(m_frames.size());
    m_current = 1;
    rebuildShownFrames();
    resize(m_frameSize);
    update();
}

void Animate::play(int from, int to, int repeat)
{
    if (!isOpen())
        return;
    m_from = std::clamp(from, 1, frameCount());
    m_to = std::clamp(to, m_from, frameCount());
    m_repeat = std::max(repeat, 0);
    m_passes = 0;
    m_current = m_from;
    update();
    m_timer.start();
}

void Animate::stop()
{
    m_timer.stop();
}

void Animate::step()
{
    if (!isOpen())
        return;
    if (m_current >= m_to || m_current < m_from) {
        ++m_passes;
        if (m_repeat > 0 && m_passes >= m_repeat) {
            stop();
            return;
        }
        m_current = m_from;
    } else {
        ++m_current;
    }
    update();
}

void Animate::setTransparent(bool on)
{
    if (on == m_transparent)
        return;
    m_transparent = on;
    rebuildShownFrames();
    shownDouble.clear();
    update();
}

void Animate::rebuildShownFrames()
{
    m_shown = keyedForShowing(m_frames);
}

QList<QImage> Animate::keyedForShowing(const QList<QImage> &frames) const
{
    if (!m_transparent || m_frames.isEmpty())
        return frames;
    // The colour key is the first frame's top-left pixel, for every frame of the clip; the
    // double-size frames are keyed by the same colour, so that both sizes let the same parts through.
    const QRgb key = m_frames.front().pixel(0, 0) | 0xff000000u;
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
    if (m_current < 1 || m_current > m_shown.size())
        return nullptr;
    if (!doubleSizeName.isEmpty() && res::wantsDoubleSize(ratio)) {
        if (shownDouble.isEmpty()) {
            shownDouble = keyedForShowing(res::doubleSizeFrames(doubleSizeName, m_frameSize, frameCount()));
            // A clip without fitting double-size frames is drawn from its own from now on.
            if (shownDouble.isEmpty())
                doubleSizeName.clear();
        }
        if (m_current <= shownDouble.size())
            return &shownDouble[m_current - 1];
    }
    return &m_shown[m_current - 1];
}

void Animate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal ratio = res::deviceRatio(p);
    const QImage *frame = frameToDraw(ratio);
    if (!frame)
        return;
    // The clip's own frame size is the logical size, whichever frames fill it.
    const QPoint at((width() - m_frameSize.width()) / 2, (height() - m_frameSize.height()) / 2);
    p.setRenderHint(QPainter::SmoothPixmapTransform, res::needsSmoothing(ratio, frame->devicePixelRatio()));
    p.drawImage(QRect(at, m_frameSize), *frame);
}

} // namespace pex
