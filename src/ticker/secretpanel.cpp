// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The welcome ticker.
//
// A step moves what the text area already shows up by one pixel and paints only the row that
// comes in at the bottom edge. The shift and the new row reach the screen together in one flush,
// so a step never shows half-drawn, and the picture is the same, pixel for pixel, as a repaint of
// the whole area.
//
// The step is done straight in the window's backing store: its pixels moved, the row painted,
// the area flushed, all at once in the timer's call. Going through Qt's repaint manager instead
// (QWidget::scroll) posts an update request, wakes the event loop a second time and sends a paint
// event through the widget tree, and that is most of what an idle window costs 14 times a second.
// Where the backing store cannot do it (the area is hidden or covered by another widget, the
// window is not on screen, a whole repaint is pending) the step goes through QWidget::scroll as
// before, and Qt repaints what it must. Should something else have asked Qt to repaint a part of
// the area meanwhile, the rows moved past that part's edge may be stale: a repaint of only a part
// after steps in place therefore brings a whole repaint after it.
//
// While one of the program's own modal windows lies over the whole text area (the help window,
// shown centred over the main window), nothing of the area can be seen and the position follows
// from the time alone, so the timer rests: no wake-ups at all. When that window moves or goes, or
// the main window moves, the steps that fell due meanwhile are taken at once, the area is repainted
// and the timer starts again in step with the moments the steps would have come at. Only where
// windows know their places on the desktop (X11; not Wayland).
//
// paintEvent draws only the lines that cross the region asked for, so the one new row costs at
// most a line or two of text. Laying out and drawing a line of text costs far more than copying
// one row of pixels, and a line comes in over one step a row: the line the rows come from is drawn
// once, into a picture of its box on the panel's background, with the very same call as a whole
// repaint makes, and each step copies its next row from there. Only that one line is kept.
#include "ticker/secretpanel.h"

#include "platform/process/errors.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

namespace pex
{

namespace
{
constexpr int kInset = 4; // the text area's distance from each edge of the panel
const QColor kTextColor(124, 233, 175);
} // namespace

SecretPanel::SecretPanel(QWidget *parent) : Panel(parent)
{
    setColor(colors::clBlack);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, kTextColor);
    setPalette(pal);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &Timer::timeout, this, guarded([this] { step(); }));
}

void SecretPanel::setLines(const QStringList &lines)
{
    wake();
    lines_ = lines;
    rowSourceLine = -1;
    repaintArea();
}

void SecretPanel::setActive(bool on)
{
    wake();
    if (on == active_)
        return;
    active_ = on;
    // Both ways the area starts empty: inactive shows nothing, and activation brings the first
    // line in from the bottom edge.
    position_ = 0;
    updateTimer();
    repaintArea();
}

void SecretPanel::setInterval(int ms)
{
    wake();
    ms = std::max(ms, 0);
    if (ms == interval_)
        return;
    interval_ = ms;
    updateTimer();
}

void SecretPanel::updateTimer()
{
    if (active_ && interval_ > 0)
        timer_.start(interval_);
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
    wake();
    if (!active_)
        return;
    // After a wake the first step came at its own moment; the steps after it come at the interval.
    if (timer_.isActive() && timer_.interval() != interval_)
        timer_.start(interval_);
    ++position_;
    if (position_ >= cycleLength()) {
        position_ = 0;
        if (!cycled_) {
            setActive(false);
            return;
        }
        // Empty before and after; a whole repaint once a pass keeps the start plainly right.
        repaintArea();
        return;
    }
    if (!stepInPlace())
        scroll(0, -1, textArea());
    // Under one of the program's own modal windows nothing of the area can be seen, and the
    // position follows from the time alone: the timer rests until that window moves or goes.
    if (timer_.isActive())
        if (QWidget *over = coveringWindow())
            sleepUnder(over);
}

void SecretPanel::repaintArea()
{
    areaRepaintPending = true;
    update(textArea());
}

bool SecretPanel::stepInPlace()
{
    if (areaRepaintPending || !isVisible())
        return false;
    QWidget *top = window();
    QWindow *handle = top->windowHandle();
    QBackingStore *store = top->backingStore();
    // Only where the panel is drawn in the top-level window's own store (it is not a native window
    // of its own inside it), and not under other widgets, which would be moved along with the text.
    QWidget *nativeHost = internalWinId() ? this : nativeParentWidget();
    if (!handle || !handle->isExposed() || !store || nativeHost != top)
        return false;
    const QRect area = textArea();
    if (!QRegion(area).subtracted(visibleRegion()).isEmpty())
        return false;
    const QPoint offset = mapTo(top, QPoint(0, 0));
    const QRect onWindow = area.translated(offset);
    // The area but its top row, one row up: the top row goes, the bottom row is new.
    if (!store->scroll(QRegion(onWindow.adjusted(0, 1, 0, 0)), 0, -1))
        return false;
    const QRect row(area.left(), area.bottom(), area.width(), 1);
    store->beginPaint(QRegion(row.translated(offset)));
    {
        QPainter p(store->paintDevice());
        p.translate(offset);
        p.setClipRect(row);
        p.fillRect(row, palette().color(backgroundRole()));
        drawText(p, row);
    }
    store->endPaint();
    store->flush(QRegion(onWindow), handle);
    steppedInPlace = true;
    return true;
}

QWidget *SecretPanel::coveringWindow() const
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == window() || !modal->isVisible() || !modal->windowHandle() ||
        modal->windowHandle()->transientParent() != window()->windowHandle())
        return nullptr;
    // Only where windows have known places on the desktop (not under Wayland, where a window
    // does not know where it is).
    static const bool placed = QGuiApplication::platformName() == QLatin1String("xcb") ||
                               QGuiApplication::platformName() == QLatin1String("offscreen");
    if (!placed)
        return nullptr;
    const QRect area = textArea();
    return modal->geometry().contains(QRect(mapToGlobal(area.topLeft()), area.size())) ? modal : nullptr;
}

void SecretPanel::sleepUnder(QWidget *over)
{
    timer_.stop();
    asleepSince = clock::now();
    cover = over;
    over->installEventFilter(this);
    window()->installEventFilter(this);
    coverGone = connect(over, &QObject::destroyed, this, guarded([this] { wake(); }));
}

SecretPanel::Ahead SecretPanel::ahead() const
{
    if (!asleepSince || interval_ <= 0)
        return { position_, active_ };
    const qint64 steps = (clock::now() - *asleepSince) / interval_;
    const qint64 reached = position_ + steps;
    const int cycle = cycleLength();
    if (reached < cycle)
        return { int(reached), true };
    if (!cycled_)
        return { 0, false };
    return { int(reached % cycle), true };
}

void SecretPanel::wake()
{
    if (!asleepSince)
        return;
    const qint64 late = (clock::now() - *asleepSince) % interval_;
    const Ahead now = ahead();
    asleepSince.reset();
    if (cover)
        cover->removeEventFilter(this);
    disconnect(coverGone);
    cover = nullptr;
    window()->removeEventFilter(this);
    if (!now.active) {
        setActive(false);
        return;
    }
    position_ = now.position;
    // The next step comes when it would have come had the steps gone on.
    timer_.start(int(interval_ - late));
    areaRepaintPending = true;
    repaint(textArea());
}

bool SecretPanel::eventFilter(QObject *watched, QEvent *e)
{
    // The cover moving or going, or this window moving under it, may bring the area into sight.
    if (asleepSince && (watched == cover || watched == window())) {
        switch (e->type()) {
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            wake();
            break;
        default:
            break;
        }
    }
    return Panel::eventFilter(watched, e);
}

void SecretPanel::changeEvent(QEvent *e)
{
    Panel::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        areaRepaintPending = true;
        update();
    }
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
    if (QRegion(area).subtracted(e->region()).isEmpty())
        areaRepaintPending = false;
    else if (steppedInPlace && e->region().intersects(area))
        repaintArea();
    steppedInPlace = false;
    // The frame, unless only the text area is redrawn (a step's row), where it would be clipped away.
    if (!area.contains(e->rect()))
        Panel::paintEvent(e);
    // Only what lies in the text area and in the region asked for: after a step, one row.
    const QRect clip = area & e->rect();
    if (clip.isEmpty() || !active_ || lines_.isEmpty())
        return;
    QPainter p(this);
    p.setClipRect(clip);
    drawText(p, clip);
}

void SecretPanel::drawText(QPainter &p, const QRect &clip)
{
    // Before the first step the area is empty: the idle screen's first frame measures no text here.
    if (!active_ || lines_.isEmpty() || position_ == 0)
        return;
    const QRect area = textArea();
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

} // namespace pex
