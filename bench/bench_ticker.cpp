// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the welcome ticker costs: one step drawn whole against one step as the timer takes it (the
// old picture moved, the new row painted), the pixels painted per step, whether the screen then
// shows exactly what a whole repaint draws, and the processor time of scrolling at the game's
// 70 ms interval.
//
//   cmake -DPEXILON_BENCH=ON ... && QT_QPA_PLATFORM=offscreen build/bench/bench_ticker
//   xvfb-run -a build/bench/bench_ticker     (the same through X: the screen check then reads the
//                                              X server's pixels)
#include "platform/media/resources.h"
#include "ticker/secretpanel.h"
#include "ticker/welcometext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace
{
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Adds up the area the panel is asked to paint.
class PaintArea : public QObject
{
public:
    qint64 pixels = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &r : static_cast<QPaintEvent *>(e)->region())
                pixels += qint64(r.width()) * r.height();
        }
        return false;
    }
};

QImage onScreen(QWidget *w)
{
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

void drawn()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    pex::res::registerFonts();
    pex::SecretPanel panel;
    panel.resize(340, 225);
    panel.setLines(pex::welcomeText());
    panel.setInterval(0);
    panel.setActive(true);
    panel.show();
    for (int i = 0; i < 20; ++i)
        drawn();
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));

    // A whole pass of the text, each step followed by a synchronous repaint of the whole area.
    const int steps = panel.cycleLength();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < steps; ++i) {
        panel.step();
        panel.repaint(panel.textArea());
    }
    const double wholeUs = double(t.nsecsElapsed()) / 1000.0 / steps;
    std::printf("one step drawn whole:         %6.1f us (%d steps a pass)\n", wholeUs, steps);

    // The same pass as the timer takes it: the step, then the event loop paints and flushes.
    PaintArea area;
    panel.installEventFilter(&area);
    int mismatches = 0, checks = 0;
    double loopUs = 0;
    for (int i = 0; i < steps; ++i) {
        t.restart();
        panel.step();
        drawn();
        loopUs += double(t.nsecsElapsed()) / 1000.0;
        if (i % 50 == 0) {
            // grab() paints the panel afresh, which is not what a step costs.
            panel.removeEventFilter(&area);
            ++checks;
            mismatches += onScreen(&panel) != panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
            panel.installEventFilter(&area);
        }
    }
    panel.removeEventFilter(&area);
    // Pixels painted through paint events, on average a step; a step done in the backing store
    // paints its row without one, and the whole repaint of each new pass shows here.
    std::printf("one step as the timer does:   %6.1f us; %d paint events in %d steps, %.0f pixels a step "
                "through them (the area is %d)\n",
                loopUs / steps, area.paints, steps, double(area.pixels) / steps,
                panel.textArea().width() * panel.textArea().height());
    std::printf("screen equal to a whole repaint at %d of %d points of the pass\n", checks - mismatches,
                checks);

    // Scrolling by its own timer, as on the idle screen.
    const double seconds = 5.0;
    panel.setInterval(70);
    const double cpu0 = cpuSeconds();
    QTimer::singleShot(int(seconds * 1000), &app, &QApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("scrolling at 70 ms: %.2f ms of processor time a second (%.3f %% of a core)\n",
                cpu * 1000 / seconds, cpu * 100 / seconds);
    return 0;
}
