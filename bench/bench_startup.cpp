// Start-up: time from the application object to the main window's first paint, and the memory the
// program holds then and after a dealt game. Run it offscreen or on a real display.
#include "app/form1.h"
#include "platform/appdir.h"
#include "platform/resources.h"
#include "platform/sound.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

static long kib(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

class FirstPaint : public QObject
{
public:
    QElapsedTimer *clock = nullptr;
    qint64 at = -1;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && at < 0) {
            at = clock->nsecsElapsed() / 1000;
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    const qint64 appAt = clock.nsecsElapsed() / 1000;
    QTemporaryDir dir;
    pex::setExeDirForTests(dir.path());
    pex::res::registerFonts();
    const qint64 fontsAt = clock.nsecsElapsed() / 1000;
    pex::prepareSound();
    const qint64 soundAt = clock.nsecsElapsed() / 1000;
    TForm1 form;
    const qint64 createdAt = clock.nsecsElapsed() / 1000;
    FirstPaint paint;
    paint.clock = &clock;
    form.installEventFilter(&paint);
    form.show();
    app.exec();
    std::printf("application object   %7.1f ms\n", appAt / 1e3);
    std::printf("fonts registered     %7.1f ms\n", fontsAt / 1e3);
    std::printf("sound prepared       %7.1f ms\n", soundAt / 1e3);
    std::printf("main window created  %7.1f ms\n", createdAt / 1e3);
    std::printf("first paint          %7.1f ms\n", paint.at / 1e3);
    std::printf("memory at first paint: resident %ld KiB, peak %ld KiB\n", kib("VmRSS:"), kib("VmHWM:"));
    form.Button1Click();
    app.processEvents();
    std::printf("memory with a dealt board: resident %ld KiB, peak %ld KiB\n", kib("VmRSS:"), kib("VmHWM:"));
    pex::shutdownSound();
    return 0;
}
