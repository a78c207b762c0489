// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The welcome ticker: a panel whose text scrolls upwards, one pixel per step.
//
// The text runs through a text area 4 pixels in from each edge of the panel. On becoming active
// the area is empty and the first line rises from its bottom edge; when the last line has left the
// top edge, the area stays empty for one more area height of steps and (when cycled) the first line
// rises again. Lines are centred and one line height plus one pixel apart.
#pragma once

#include "platform/process/clock.h"
#include "platform/widgets/controls.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <optional>

class QPainter;

namespace pex
{

class SecretPanel : public Panel
{
    Q_OBJECT
public:
    explicit SecretPanel(QWidget *parent = nullptr);
    void setLines(const QStringList &lines);
    QStringList lines() const { return lines_; }

    // Becoming active starts from an empty area; becoming inactive clears the area.
    bool isActive() const { return ahead().active; }
    void setActive(bool on);
    // Milliseconds between steps; 0 stops stepping and keeps the position.
    int interval() const { return interval_; }
    void setInterval(int ms);
    // Whether the text starts over after it has scrolled through; otherwise the panel goes inactive.
    bool isCycled() const { return cycled_; }
    void setCycled(bool on) { cycled_ = on; }

    // One step: the text moves up one pixel. The timer calls it; tests call it to move on exactly.
    void step();
    // Steps taken since the text last started from an empty area; while the timer rests under a
    // modal window, the steps that have fallen due are counted too.
    int position() const { return ahead().position; }
    // Steps in one pass: the text's height and two area heights (entering and the empty area after).
    int cycleLength() const;
    // The rectangle the text is drawn in, inside the frame.
    QRect textArea() const;
    // Distance from one line's top to the next line's top.
    int lineStep() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void updateTimer();
    // Asks Qt for a whole repaint of the text area, and remembers it is coming.
    void repaintArea();
    // A step done straight in the window's backing store; false when it cannot be done there.
    bool stepInPlace();
    // Draws the lines that cross `clip` (the panel's coordinates) on what is already there.
    void drawText(QPainter &p, const QRect &clip);
    // The program's modal window that lies over the whole text area, if one does.
    QWidget *coveringWindow() const;
    // Stops the timer while `over` hides the text area; wake() takes up the steps missed meanwhile,
    // repaints the area and starts the timer again in step with the steps that would have come.
    void sleepUnder(QWidget *over);
    void wake();
    struct Ahead {
        int position;
        bool active;
    };
    // Where the steps that fell due while asleep have brought the text.
    Ahead ahead() const;
    // The line's picture on the panel's background, as a whole repaint draws it in its box.
    const QImage &lineImage(int index, const QRect &box);
    QImage rowSource; // the line that the rows coming in at the bottom edge are copied from
    int rowSourceLine = -1;
    QStringList lines_;
    Timer timer_;
    bool active_ = false;
    bool cycled_ = true;
    int interval_ = 70;
    int position_ = 0;
    bool areaRepaintPending = false;   // a whole repaint of the area is asked for and not yet painted
    bool steppedInPlace = false;       // a step went to the backing store after the last paint event
    QPointer<QWidget> cover;           // the modal window over the area while asleep
    QMetaObject::Connection coverGone; // wakes the panel when that window is gone
    std::optional<qint64> asleepSince; // the moment of the last step before the timer rested
};

} // namespace pex
