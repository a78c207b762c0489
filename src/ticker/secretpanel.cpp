// The welcome ticker.
//
// A step moves what the text area already shows up by one pixel (QWidget::scroll: Qt's backing
// store shifts its own pixels) and paints only the row that comes in at the bottom edge. The shift
// and the new row reach the screen together in one flush, so a step never shows half-drawn, and
// the picture is the same, pixel for pixel, as a repaint of the whole area. Where Qt cannot shift
// (the area is covered by another widget or has a repaint pending) it repaints the whole area
// itself. paintEvent draws only the lines that cross the region asked for, so the one new row
// costs at most a line or two of text.
//
// Laying out and drawing a line of text costs far more than copying one row of pixels, and a line
// comes in over one step a row: the line the rows come from is drawn once, into a picture of its
// box on the panel's background, with the very same call as a whole repaint makes, and each step
// copies its next row from there. Only that one line is kept.
#include "ticker/secretpanel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace
{
constexpr int kInset = 4; // the text area's distance from each edge of the panel
const QColor kTextColor(124, 233, 175);
} // namespace

SecretPanel::SecretPanel(QWidget *parent) : pex::Panel(parent)
{
    setColor(pex::colors::clBlack);
    setFont(pex::pixelFont(QStringLiteral("MS Sans Serif"), 13));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, kTextColor);
    setPalette(pal);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &pex::Timer::timeout, this, &SecretPanel::step);
}

void SecretPanel::setLines(const QStringList &lines)
{
    lines_ = lines;
    rowSourceLine = -1;
    update(textArea());
}

void SecretPanel::setActive(bool on)
{
    if (on == active_)
        return;
    active_ = on;
    // Both ways the area starts empty: inactive shows nothing, and activation brings the first
    // line in from the bottom edge.
    position_ = 0;
    updateTimer();
    update(textArea());
}

void SecretPanel::setInterval(int ms)
{
    ms = std::max(ms, 0);
    if (ms == interval)
        return;
    interval = ms;
    updateTimer();
}

void SecretPanel::updateTimer()
{
    if (active_ && interval > 0)
        timer_.start(interval);
    else
        timer_.stop();
}

QRect SecretPanel::textArea() const
{
    return rect().adjusted(kInset, kInset, -kInset, -kInset);
}

int SecretPanel::lineStep() const
{
    return fontMetrics().height() + 1;
}

int SecretPanel::cycleLength() const
{
    const int textHeight = lines_.isEmpty() ? 0 : int(lines_.size()) * lineStep() - 1;
    return textHeight + 2 * textArea().height();
}

void SecretPanel::step()
{
    if (!active_)
        return;
    ++position_;
    if (position_ >= cycleLength()) {
        position_ = 0;
        if (!cycled_) {
            setActive(false);
            return;
        }
        // Empty before and after; a whole repaint once a pass keeps the start plainly right.
        update(textArea());
        return;
    }
    scroll(0, -1, textArea());
}

void SecretPanel::changeEvent(QEvent *e)
{
    pex::Panel::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        update();
    if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange)
        rowSourceLine = -1;
}

const QImage &SecretPanel::lineImage(int index, const QRect &box)
{
    const qreal ratio = devicePixelRatioF();
    if (rowSourceLine != index || rowSource.deviceIndependentSize() != QSizeF(box.size()) ||
        rowSource.devicePixelRatio() != ratio) {
        rowSource = QImage(box.size() * ratio, QImage::Format_RGB32);
        rowSource.setDevicePixelRatio(ratio);
        rowSource.fill(palette().color(backgroundRole()));
        QPainter p(&rowSource);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(QRect(QPoint(0, 0), box.size()), Qt::AlignHCenter | Qt::AlignTop, lines_[index]);
        rowSourceLine = index;
    }
    return rowSource;
}

void SecretPanel::paintEvent(QPaintEvent *e)
{
    const QRect area = textArea();
    // The frame, unless only the text area is redrawn (a step's row), where it would be clipped away.
    if (!area.contains(e->rect()))
        pex::Panel::paintEvent(e);
    if (!active_ || lines_.isEmpty())
        return;
    // Only what lies in the text area and in the region asked for: after a step, one row.
    const QRect clip = area & e->rect();
    if (clip.isEmpty())
        return;
    QPainter p(this);
    p.setClipRect(clip);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const int stepY = lineStep();
    const int lineHeight = fontMetrics().height();
    const qreal ratio = devicePixelRatioF();
    // The first line's top, in widget coordinates: at the area's bottom edge after no steps.
    const int firstTop = area.bottom() + 1 - position_;
    const int from = std::max(0, (clip.top() - lineHeight - firstTop) / stepY);
    for (int i = from; i < lines_.size(); ++i) {
        const int top = firstTop + i * stepY;
        if (top > clip.bottom())
            break;
        if (top + lineHeight <= clip.top())
            continue;
        const QRect box(area.left(), top, area.width(), lineHeight);
        // A step's new row comes from the line's picture. On screens of another pixel ratio the
        // line is drawn as before: the picture's rows would have to match the screen's exactly.
        if (ratio == 1 && clip.height() <= 2 && box.contains(clip))
            p.drawImage(QPointF(clip.topLeft()), lineImage(i, box),
                        QRectF(QPointF(clip.topLeft() - box.topLeft()) * ratio, QSizeF(clip.size()) * ratio));
        else
            p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, lines_[i]);
    }
}
