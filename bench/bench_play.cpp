// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// In play: what a player waits for and what the game burns while it waits, in process and
// offscreen, on the real main window with a dealt board.
//  - click to face: from a click on a face-down tile (Qt's own mouse path, QTest) to the end of the
//    event-loop pass in which the tile painted its face; for first picks (a few hundred, each on a
//    board dealt afresh with "Закончить" and "Играть", as a player would) and for the second pick
//    of a miss;
//  - a miss (the 500 ms wait with both faces shown, then both turned back), and a miss of the
//    harder difficulty with its row shift (the shift's share is the difference): the GUI thread's
//    CPU over the whole handling, split into painting (every UpdateRequest, Paint and Expose, timed
//    in QApplication::notify) and the rest;
//  - the help window (two-tone title) and the authors window (its clip playing) kept open: CPU of
//    the GUI thread and of the whole process, and the GUI thread's wake-ups, after a second of
//    settling; once with the main window's ticker going on behind them, as in the game, and once
//    with it stopped, the window alone.
// The sound device is open (SDL's dummy driver unless SDL_AUDIODRIVER says otherwise), so a pick's
// sound is prepared as in the game. bench_pause has the bare pause() and row shift without this split.
//
// Offscreen unless QT_QPA_PLATFORM says otherwise (QT_QPA_PLATFORM=xcb on an X display: the same
// figures with the X connection's cost in them).
//
//   cmake -DPEXILON_BENCH=ON ... && build/bench/bench_play [picks, default 300] [seconds, default 5]
#include "app/mainwindow.h"
#include "game/board.h"
#include "platform/files/appdir.h"
#include "platform/media/resources.h"
#include "platform/sound/sound.h"
#include "support/controls.h"
#include "support/gamewindow.h"
#include "ticker/secretpanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace
{

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

long threadSwitches()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

// Times the painting: the outermost UpdateRequest, Paint or Expose being delivered, in GUI-thread
// CPU. And notes when a watched widget has been painted and the window flushed: the end of the
// outermost delivery in which the widget got its paint event (also inside a nested event loop).
class TimedApp : public QApplication
{
public:
    using QApplication::QApplication;
    double paintCpuMs = 0;
    QElapsedTimer clock;
    QObject *watched = nullptr;
    double watchedPaintedMs = -1; // on `clock`

    bool notify(QObject *receiver, QEvent *e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::Paint && receiver == watched)
            watchedPainted = true;
        if (depth > 0 || (t != QEvent::UpdateRequest && t != QEvent::Paint && t != QEvent::Expose))
            return QApplication::notify(receiver, e);
        ++depth;
        const double start = threadCpuMs();
        const bool done = QApplication::notify(receiver, e);
        paintCpuMs += threadCpuMs() - start;
        --depth;
        if (watchedPainted && watchedPaintedMs < 0)
            watchedPaintedMs = double(clock.nsecsElapsed()) / 1e6;
        return done;
    }

    void watch(QObject *w)
    {
        watched = w;
        watchedPainted = false;
        watchedPaintedMs = -1;
        clock.start();
    }

private:
    int depth = 0;
    bool watchedPainted = false;
};

struct Percentiles {
    double median, p99, max;
};

Percentiles percentiles(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    const size_t p99 = size_t(std::ceil(0.99 * double(n))) - 1;
    return { median, v[std::min(p99, n - 1)], v.back() };
}

// Clicks the tile and runs the event loop until its face is painted; the milliseconds it took. The
// second pick of a miss paints inside the game's own wait, so the time is taken where it paints.
double clickToPaint(TimedApp &app, pex::Image *tile)
{
    app.watch(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    while (app.watchedPaintedMs < 0 && app.clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = app.watchedPaintedMs;
    app.watch(nullptr);
    return ms < 0 ? NAN : ms;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct Split {
    double wallMs, cpuMs, paintMs;
};

// GUI-thread CPU of f(), and how much of it went to painting.
template <typename F> Split split(TimedApp &app, F f)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = threadCpuMs(), paint0 = app.paintCpuMs;
    f();
    return { double(wall.nsecsElapsed()) / 1e6, threadCpuMs() - cpu0, app.paintCpuMs - paint0 };
}

void printSplit(const char *what, const std::vector<Split> &runs)
{
    Split sum{ 0, 0, 0 };
    for (const Split &s : runs) {
        sum.wallMs += s.wallMs;
        sum.cpuMs += s.cpuMs;
        sum.paintMs += s.paintMs;
    }
    const double n = double(runs.size());
    std::printf("%-26s wall %6.1f ms  GUI-thread cpu %6.2f ms: painting %6.2f ms, the rest %6.2f ms "
                "(mean of %d)\n",
                what, sum.wallMs / n, sum.cpuMs / n, sum.paintMs / n, (sum.cpuMs - sum.paintMs) / n,
                int(runs.size()));
}

// Opens a modal window with `open` and measures `seconds` of it after a second of settling.
template <typename F> void modalWindow(const char *what, double seconds, F open)
{
    double cpu0 = 0, proc0 = 0;
    long sw0 = 0;
    double cpu = 0, proc = 0;
    long sw = 0;
    QTimer::singleShot(1000, [&] {
        cpu0 = threadCpuMs();
        proc0 = processCpuMs();
        sw0 = threadSwitches();
    });
    QTimer::singleShot(1000 + int(seconds * 1000), [&] {
        cpu = threadCpuMs() - cpu0;
        proc = processCpuMs() - proc0;
        sw = threadSwitches() - sw0;
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    open();
    std::printf("%-30s GUI thread %.3f %% of a core, %.1f wake-ups/s; whole process %.3f %% (over %.0f s)\n",
                what, cpu / 10 / seconds, double(sw) / seconds, proc / 10 / seconds, seconds);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) // as the game does under X
        qputenv("QT_XCB_NO_MITSHM", "1");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    const int picks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 5.0;

    TimedApp app(argc, argv);
    QTemporaryDir dir;
    const pex::UseDataFiles files(dir.path());
    pex::res::registerFonts();
    pex::prepareSound();
    pex::soundDeviceOpen(5000);
    std::printf("SDL audio driver: %s\n", qgetenv("SDL_AUDIODRIVER").constData());

    pex::MainWindow form;
    form.show();
    settle();
    Q_EMIT ui::button(&form, "Button1")->Click();
    settle();

    // First picks, each on a board dealt afresh.
    std::vector<double> first;
    for (int k = 0; k < picks; ++k) {
        const double ms = clickToPaint(app, ui::boardOf(form).tile(1 + k % 40));
        if (!std::isnan(ms))
            first.push_back(ms);
        Q_EMIT ui::button(&form, "Button2")->Click();
        Q_EMIT ui::image(&form, "Image1")->Click();
        Q_EMIT ui::button(&form, "Button1")->Click();
        settle();
    }
    const Percentiles p = percentiles(first);
    std::printf("click to face, first pick    median %.2f ms, 99th percentile %.2f ms, worst %.2f ms "
                "(%d picks)\n",
                p.median, p.p99, p.max, int(first.size()));

    // Misses: the second pick's face, then the whole handling (with the row shift in the harder
    // difficulty: input comes back on when it has ended).
    std::vector<double> second;
    auto missesOf = [&](int count) {
        std::vector<Split> misses;
        for (int k = 0; k < count; ++k) {
            pex::Image *a = ui::boardOf(form).tile(1 + 2 * k);
            pex::Image *b = nullptr;
            for (int i = 1; i <= 40 && !b; ++i)
                if (ui::boardOf(form).tile(i) && ui::boardOf(form).tile(i) != a &&
                    ui::boardOf(form).game().picture(i) != ui::boardOf(form).game().picture(1 + 2 * k))
                    b = ui::boardOf(form).tile(i);
            clickToPaint(app, a);
            misses.push_back(split(app, [&] {
                second.push_back(clickToPaint(app, b));
                QElapsedTimer clock;
                clock.start();
                while (
                    !(ui::boardOf(form).game().inputEnabled() && b->pictureName == QStringLiteral("null")) &&
                    clock.elapsed() < 5000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                settle();
            }));
        }
        return misses;
    };
    const std::vector<Split> misses = missesOf(10);
    const Percentiles q = percentiles(second);
    std::printf("click to face, second pick   median %.2f ms, worst %.2f ms (%d misses)\n", q.median, q.max,
                int(second.size()));
    printSplit("a miss, click to the end", misses);

    // Misses of the harder difficulty, each with its row shift.
    Q_EMIT ui::timer(&form, "Timer1")->timeout();
    ui::radioGroup(&form, "skill")->setItemIndex(1);
    Q_EMIT ui::button(&form, "Button1")->Click();
    settle();
    const std::vector<Split> shifted = missesOf(5);
    printSplit("a miss and its row shift", shifted);
    std::vector<Split> shifts;
    for (size_t i = 0; i < shifted.size(); ++i) {
        const Split &miss = misses[i % misses.size()];
        shifts.push_back({ shifted[i].wallMs - miss.wallMs, shifted[i].cpuMs - miss.cpuMs,
                           shifted[i].paintMs - miss.paintMs });
    }
    printSplit("a row shift (the difference)", shifts);
    Q_EMIT ui::button(&form, "Button2")->Click();
    Q_EMIT ui::timer(&form, "Timer1")->timeout();
    settle();

    // As in the game, the main window's ticker goes on behind them; and alone, with it stopped.
    modalWindow("help window, ticker behind", seconds, [&] { Q_EMIT ui::button(&form, "Button6")->Click(); });
    modalWindow("authors window, ticker behind", seconds,
                [&] { Q_EMIT ui::button(&form, "Button5")->Click(); });
    ui::ticker(&form)->setInterval(0);
    modalWindow("help window alone", seconds, [&] { Q_EMIT ui::button(&form, "Button6")->Click(); });
    modalWindow("authors window alone", seconds, [&] { Q_EMIT ui::button(&form, "Button5")->Click(); });
    ui::ticker(&form)->setInterval(70);

    pex::shutdownSound();
    return 0;
}
