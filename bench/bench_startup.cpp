// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: time from the application object to the main window's first paint, the resident
// memory after each step, and the memory the program holds then and after a dealt game. Run it
// offscreen or on a real display.
//
//   build/bench/bench_startup          the steps of the game's own start-up
//   build/bench/bench_startup fonts    what each bundled font costs to register, after the font
//                                      database has been set up as any Qt program sets it up
//   build/bench/bench_startup parts    the first uses that the main window's creation pays for,
//                                      each done and timed on its own before the window is made
#include "app/mainwindow.h"
#include "platform/files/appdir.h"
#include "platform/media/resources.h"
#include "platform/sound/sound.h"
#include "support/controls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QRadioButton>
#include <QResource>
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

// Each bundled font on its own: the milliseconds and resident KiB that registering it adds.
static int fonts()
{
    QElapsedTimer clock;
    clock.start();
    const QStringList families = QFontDatabase::families(); // what every Qt program with text pays
    std::printf("font database set up (%d system families): %6.1f ms, resident %ld KiB\n",
                int(families.size()), double(clock.nsecsElapsed()) / 1e6, kib("VmRSS:"));
    double total = 0;
    long before = kib("VmRSS:");
    const long first = before;
    for (const QFileInfo &fi : QDir(QStringLiteral(":/fonts")).entryInfoList({ QStringLiteral("*.ttf") })) {
        clock.restart();
        QFontDatabase::addApplicationFont(fi.filePath());
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        total += ms;
        const long now = kib("VmRSS:");
        const QResource stored(fi.filePath());
        std::printf("  %-28s %4lld KiB file (%s in the executable): %6.1f ms, +%5ld KiB resident\n",
                    qPrintable(fi.fileName()), fi.size() / 1024,
                    stored.compressionAlgorithm() == QResource::NoCompression ? "stored whole" : "compressed",
                    ms, now - before);
        before = now;
    }
    std::printf("all bundled fonts: %.1f ms, +%ld KiB resident\n", total, kib("VmRSS:") - first);
    return 0;
}

// The first uses inside the main window's creation, each paid here first and timed, so that what
// the window itself then costs is what is left.
static int parts(QApplication &app)
{
    QElapsedTimer clock;
    auto step = [&](const char *what, auto f) {
        clock.restart();
        f();
        std::printf("  %-44s %6.1f ms, resident %6ld KiB\n", what, double(clock.nsecsElapsed()) / 1e6,
                    kib("VmRSS:"));
    };
    QTemporaryDir dir;
    const pex::UseDataFiles files(dir.path());
    std::printf("  %-44s %6s    resident %6ld KiB\n", "application object", "", kib("VmRSS:"));
    step("font database set up", [] { QFontDatabase::families(); });
    step("bundled fonts registered", [] { pex::res::registerFonts(); });
    step("icon, every size (built in)", [] { pex::res::mainIcon().pixmap(32, 32); });
    step("eight button glyphs (built in)", [] {
        for (const char *g : { "authors", "help", "restart", "preview", "play", "finish", "exit", "records" })
            pex::res::glyph(QLatin1String(g));
    });
    QWidget scratch;
    QGroupBox *group = nullptr;
    step("a group box with a radio button, polished", [&] {
        group = new QGroupBox(QStringLiteral("Сложность"), &scratch);
        new QRadioButton(QStringLiteral("Легко"), group);
        for (QWidget *w : scratch.findChildren<QWidget *>())
            w->ensurePolished();
    });
    step("the window's style sheet set on it", [&] {
        group->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
            " padding: 0px 2px; }"));
        for (QWidget *w : scratch.findChildren<QWidget *>())
            w->ensurePolished();
    });
    step("sound prepared (the device opens on its thread)", [] { pex::prepareSound(); });
    std::unique_ptr<pex::MainWindow> form;
    step("main window created", [&] { form = std::make_unique<pex::MainWindow>(); });
    FirstPaint paint;
    QElapsedTimer shown;
    shown.start();
    paint.clock = &shown;
    form->installEventFilter(&paint);
    form->show();
    app.exec();
    std::printf("  %-44s %6.1f ms, resident %6ld KiB\n", "shown, to its first paint", paint.at / 1e3,
                kib("VmRSS:"));
    pex::soundDeviceOpen(5000);
    std::printf("  %-44s %6s    resident %6ld KiB\n", "with the sound device open", "", kib("VmRSS:"));
    pex::shutdownSound();
    return 0;
}

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "fonts") == 0)
        return fonts();
    if (argc > 1 && qstrcmp(argv[1], "parts") == 0)
        return parts(app);
    const qint64 appAt = clock.nsecsElapsed() / 1000;
    const long appKiB = kib("VmRSS:");
    QTemporaryDir dir;
    const pex::UseDataFiles files(dir.path());
    // As the program starts: each bundled face registered when a window first asks for a font drawn
    // with it, and no sound until a game is dealt.
    const qint64 fontsAt = clock.nsecsElapsed() / 1000;
    const long fontsKiB = kib("VmRSS:");
    pex::MainWindow form;
    const qint64 createdAt = clock.nsecsElapsed() / 1000;
    const long createdKiB = kib("VmRSS:");
    FirstPaint paint;
    paint.clock = &clock;
    form.installEventFilter(&paint);
    form.show();
    app.exec();
    std::printf("application object   %7.1f ms   resident %6ld KiB\n", appAt / 1e3, appKiB);
    std::printf("fonts set up          %7.1f ms   resident %6ld KiB\n", fontsAt / 1e3, fontsKiB);
    std::printf("main window created  %7.1f ms   resident %6ld KiB\n", createdAt / 1e3, createdKiB);
    std::printf("first paint          %7.1f ms   resident %6ld KiB\n", paint.at / 1e3, kib("VmRSS:"));
    pex::prepareSound(); // as pressing "Играть" does
    pex::soundDeviceOpen(5000);
    std::printf("memory with the sound device open: resident %ld KiB, peak %ld KiB\n", kib("VmRSS:"),
                kib("VmHWM:"));
    Q_EMIT ui::button(&form, "Button1")->Click();
    app.processEvents();
    std::printf("memory with a dealt board: resident %ld KiB, peak %ld KiB\n", kib("VmRSS:"), kib("VmHWM:"));
    pex::shutdownSound();
    return 0;
}
