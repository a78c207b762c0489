// Waiting that keeps the window alive.
#include "game/pause.h"

#include "platform/modal.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace pex
{

void Pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The time is tested first, so that Pause(0) processes nothing; and again after every wake-up,
    // so the wait lasts the full time whatever woke the loop.
    while (!terminating()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace pex
