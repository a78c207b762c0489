// The welcome ticker.
//
// A step moves what the text area already shows up by one pixel (QWidget::scroll: Qt's backing
// store shifts its own pixels) and paints only the row that comes in at the bottom edge. The shift
// and the new row reach the screen together in one flush, so a step never shows half-drawn, and
// the picture is the same, pixel for pixel, as a repaint of the whole area. Where Qt cannot shift
// (the area is covered by another widget or has a repaint pending) it repaints the whole area
// itself. paintEvent draws only the lines that cross the region asked for, so the one new row
// costs at most a line or two of text.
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
}

void SecretPanel::paintEvent(QPaintEvent *e)
{
    const QRect area = textArea();
    pex::Panel::paintEvent(e); // the frame; clipped away when only the text area is redrawn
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
    // The first line's top, in widget coordinates: at the area's bottom edge after no steps.
    const int firstTop = area.bottom() + 1 - position_;
    const int from = std::max(0, (clip.top() - lineHeight - firstTop) / stepY);
    for (int i = from; i < lines_.size(); ++i) {
        const int top = firstTop + i * stepY;
        if (top > clip.bottom())
            break;
        if (top + lineHeight <= clip.top())
            continue;
        p.drawText(QRect(area.left(), top, area.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                   lines_[i]);
    }
}
