// What the welcome ticker costs: the time of one step drawn whole, and the processor time of one
// second of scrolling at the game's 70 ms interval.
//
//   cmake -DPEXILON_BENCH=ON ... && QT_QPA_PLATFORM=offscreen ./bench/bench_ticker
#include "platform/resources.h"
#include "ticker/secretpanel.h"
#include "ticker/welcometext.h"

#include <QApplication>
#include <QElapsedTimer>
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
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    pex::res::registerFonts();
    SecretPanel panel;
    panel.resize(340, 225);
    panel.setLines(WelcomeText());
    panel.setInterval(0);
    panel.setActive(true);
    panel.show();
    QApplication::processEvents();

    // One step and its repaint, synchronously, over a whole pass of the text.
    const int steps = panel.cycleLength();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < steps; ++i) {
        panel.step();
        panel.repaint(panel.textArea());
    }
    const double perStepUs = double(t.nsecsElapsed()) / 1000.0 / steps;
    std::printf("one step drawn: %.1f us (%d steps a pass)\n", perStepUs, steps);

    // Scrolling by its own timer, as on the idle screen.
    const double seconds = 3.0;
    panel.setInterval(70);
    const double cpu0 = cpuSeconds();
    QTimer::singleShot(int(seconds * 1000), &app, &QApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("scrolling at 70 ms: %.2f ms of processor time a second (%.2f %% of a core)\n",
                cpu * 1000 / seconds, cpu * 100 / seconds);
    return 0;
}
