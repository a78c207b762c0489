// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Program end from any state, and where a window stands when it is first shown.
#include "platform/process/modal.h"

#include "platform/process/clock.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace pex
{

namespace
{
bool g_terminating = false;
}

bool terminating()
{
    return g_terminating;
}

namespace
{

// What the window manager's frame adds round the window's client area, as the window system last
// told it; none before the window has been framed. Asked of the platform window rather than the
// widget: a widget takes its frame over at its moves only, and keeps none where the window manager
// framed it after the last one (measured with openbox on a loaded machine, about one start in ten).
QMargins frameOf(const QWidget *w)
{
    return w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
}

bool framed(const QWidget *w)
{
    return !frameOf(w).isNull();
}

// The frame a window will have, as far as it is known before it is on the screen: its own once it
// has one, else that of another of the program's windows (the window manager frames them alike).
QMargins expectedFrame(const QWidget *window)
{
    if (framed(window))
        return frameOf(window);
    for (const QWidget *other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && framed(other))
            return frameOf(other);
    return {};
}

// The window's controls in a scroll area that fills the window, the area as large as the room
// allows, with its scroll bars where the controls do not fit. Done once; a later call sizes it anew.
class ScrolledContents : public QObject
{
public:
    explicit ScrolledContents(QWidget *window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("ScrolledContents"));
        const QSize full = window->size();
        area = new QScrollArea(window);
        area->setObjectName(QStringLiteral("WindowScroll"));
        area->setFrameShape(QFrame::NoFrame);
        // Tab goes from control to control, never to the area; it brings each control into view.
        area->setFocusPolicy(Qt::NoFocus);
        auto *contents = new QWidget;
        contents->setObjectName(QStringLiteral("WindowContents"));
        contents->setFixedSize(full);
        contents->setBackgroundRole(window->backgroundRole());
        contents->setAutoFillBackground(window->autoFillBackground());
        area->setWidget(contents);
        // In their order from the bottom up, each where it was; the window stays their window, so
        // that the keyboard's order and the focus stay as they were.
        const QObjectList children = window->children();
        for (QObject *child : children) {
            auto *w = qobject_cast<QWidget *>(child);
            if (!w || w == area || w->isWindow())
                continue;
            const bool shown = !w->isHidden();
            const QRect place = w->geometry();
            w->setParent(contents);
            w->setGeometry(place);
            if (shown)
                w->show();
        }
        area->show();
        contents->show();
        // Focus that moves by any way (the program, the arrows) brings its control into view too.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            guard([&] {
                if (now && area && area->widget() && area->widget()->isAncestorOf(now))
                    area->ensureWidgetVisible(now, 4, 4);
            });
        });
    }

    void fitInto(QSize room)
    {
        const QSize full = area->widget()->size();
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        // A scroll bar takes room from the other way, which may then need one too.
        const bool tall = full.height() > room.height();
        const bool wide = full.width() + (tall ? bar : 0) > room.width();
        const bool tallToo = tall || full.height() + (wide ? bar : 0) > room.height();
        const QSize size(std::min(full.width() + (tallToo ? bar : 0), room.width()),
                         std::min(full.height() + (wide ? bar : 0), room.height()));
        area->setVerticalScrollBarPolicy(tallToo ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        window_->setFixedSize(size);
        area->setGeometry(QRect(QPoint(), size));
    }

private:
    QWidget *window_;
    QPointer<QScrollArea> area;
};

class CentreOnFirstShow : public QObject
{
public:
    CentreOnFirstShow(QWidget *window, FitInto fit) : QObject(window), window_(window), fit_(std::move(fit))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (!shown) {
                shown = true;
                place(expectedFrame(window_));
                // On X11 the frame comes with the window manager's answers, and Qt sends no event
                // when it comes after the window's last move: it is looked for again a few times.
                if (QGuiApplication::platformName() == QLatin1String("xcb"))
                    for (const int ms : { 50, 200, 1000, 3000 })
                        Timer::singleShot(ms, this, [this] { settle(); });
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (shown)
                settle();
            break;
        case QEvent::Hide:
            if (shown)
                finish();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The window manager has framed the window: where its frame stands out, the window is placed
    // again with the frame it has. Once.
    void settle()
    {
        if (settled || !framed(window_))
            return;
        settled = true;
        const QScreen *s = window_->screen();
        const QRect frame = window_->geometry().marginsAdded(frameOf(window_));
        if (s && !s->availableGeometry().contains(frame))
            place(frameOf(window_));
        finish();
    }

    void place(const QMargins &frame)
    {
        const QScreen *s = window_->screen();
        if (!s)
            return;
        const QRect available = s->availableGeometry();
        const QSize room = available.size().shrunkBy(frame);
        if (window_->width() > room.width() || window_->height() > room.height()) {
            if (fit_)
                fit_(room);
            if (window_->width() > room.width() || window_->height() > room.height()) {
                if (!scrolled)
                    scrolled = new ScrolledContents(window_);
                scrolled->fitInto(room);
            }
        }
        QRect outer(QPoint(), window_->size().grownBy(frame));
        outer.moveCenter(available.center());
        // The client area's place, which Qt gives the window system as it is, whatever Qt knows of
        // the frame by then.
        window_->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window_->size()));
    }

    void finish()
    {
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget *window_;
    FitInto fit_;
    ScrolledContents *scrolled = nullptr;
    bool shown = false;
    bool settled = false;
};

} // namespace

void centreOnScreen(QWidget *window, FitInto fit)
{
    window->installEventFilter(new CentreOnFirstShow(window, std::move(fit)));
}

void terminate()
{
    g_terminating = true;
    // The windows go at once, before whatever the end still waits for (the handler under way, the
    // sound device): the program is gone from the screen when asked.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    // exit() ends every running event loop, the nested ones of pause() and of modal windows too.
    QCoreApplication::exit(0);
}

} // namespace pex
