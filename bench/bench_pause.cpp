// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// CPU cost of waiting: pause(500) and a miss with its row shift (500 ms, then 38 steps of 15 ms)
// must cost next to nothing, since both only wait for a timer while the window stays responsive.
#include "app/mainwindow.h"
#include "game/board.h"
#include "game/pause.h"
#include "platform/files/appdir.h"
#include "platform/media/resources.h"
#include "support/controls.h"
#include "support/gamewindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

static double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

template <typename F> static void measure(const char *what, int rounds, F f)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuMs();
    for (int i = 0; i < rounds; ++i)
        f();
    const double cpu = (cpuMs() - cpu0) / rounds;
    std::printf("%-28s wall %7.1f ms   cpu %6.2f ms   (mean of %d)\n", what, double(wall.elapsed()) / rounds,
                cpu, rounds);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const pex::UseDataFiles files(dir.path());
    pex::res::registerFonts();
    pex::MainWindow form;
    form.show();
    measure("pause(500)", 5, [] { pex::pause(500); });
    measure("pause(15) x 38", 5, [] {
        for (int i = 0; i < 38; ++i)
            pex::pause(15);
    });
    // A miss of the harder difficulty, as a player makes it: its 500 ms, then its row shift.
    ui::radioGroup(&form, "skill")->setItemIndex(1);
    Q_EMIT ui::button(&form, "Button1")->Click();
    int next = 1;
    measure("a miss and its row shift", 5, [&] {
        pex::Image *a = ui::boardOf(form).tile(next);
        pex::Image *b = ui::boardOf(form).tile(next + 1);
        const bool pair =
            ui::boardOf(form).game().picture(next) == ui::boardOf(form).game().picture(next + 1);
        next += 2;
        if (pair) // a pair: take the next tile instead
            b = ui::boardOf(form).tile(next++);
        Q_EMIT a->Click();
        Q_EMIT b->Click();
        QElapsedTimer waited;
        waited.start();
        do
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        while (!(ui::boardOf(form).game().inputEnabled() && b->pictureName == QStringLiteral("null")) &&
               waited.elapsed() < 5000);
    });
    return 0;
}
