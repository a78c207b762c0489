// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's windows drawn into pictures, built twice: with the fonts compiled in and with the
// system's font files (the two choices of PEXILON_SYSTEM_FONTS, tests/CMakeLists.txt), so that
// tests/fontlook_check.sh can show that the two builds look the same, pixel for pixel.
//
//   fontlook_bundled bundled FOLDER [REFERENCE]
//   fontlook_system system FOLDER [REFERENCE]
//
// Each draws the idle main window, a game of two players, its end with the winner, and the help,
// authors, preview and records windows into FOLDER/<window>.png, on the game's virtual clock so
// that nothing moves between two runs; with REFERENCE it compares every picture with the one of
// that name there. It fails when a face is not read from where its build says (the executable's
// own copy, or the system's file), or a window's text is drawn with another family than the stand-ins,
// so that two builds that both fell back on some other font cannot pass as the same.
#include "app/mainwindow.h"
#include "dialogs/authorswindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/previewwindow.h"
#include "platform/files/appdir.h"
#include "platform/media/resources.h"
#include "records/recordswindow.h"
#include "support/controls.h"
#include "support/gameclock.h"
#include "support/gametable.h"
#include "support/gamewindow.h"
#include "support/soundlog.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace
{

int failures = 0;

void fail(const QString &text)
{
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(text));
    ++failures;
}

const QStringList kStandIns = { QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                                QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans") };

// The window as the screen shows it, after checking the family every visible widget's text gets.
void shoot(QWidget *window, const QString &name, const QDir &out, const QString &reference)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        const QString family = QFontInfo(w->font()).family();
        if (w->isVisible() && !kStandIns.contains(family))
            fail(QStringLiteral("%1: %2 (%3) is drawn with %4")
                     .arg(name, w->objectName(), QLatin1String(w->metaObject()->className()), family));
    }
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString file = name + QStringLiteral(".png");
    if (!shot.save(out.filePath(file)))
        fail(QStringLiteral("cannot write %1").arg(out.filePath(file)));
    if (reference.isEmpty()) {
        std::printf("%s: %dx%d\n", qPrintable(name), shot.width(), shot.height());
        return;
    }
    const QImage expected = QImage(QDir(reference).filePath(file)).convertToFormat(QImage::Format_RGB32);
    if (expected.size() != shot.size()) {
        fail(QStringLiteral("%1: %2x%3, the reference %4x%5")
                 .arg(name)
                 .arg(shot.width())
                 .arg(shot.height())
                 .arg(expected.width())
                 .arg(expected.height()));
        return;
    }
    int differ = 0;
    QPoint first;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != expected.pixel(x, y) && differ++ == 0)
                first = QPoint(x, y);
    if (differ)
        fail(QStringLiteral("%1: %2 pixels differ from the reference, the first at %3,%4")
                 .arg(name)
                 .arg(differ)
                 .arg(first.x())
                 .arg(first.y()));
    else
        std::printf("%s: %dx%d, the same as the reference\n", qPrintable(name), shot.width(), shot.height());
}

template <typename Window>
void shootDialog(Window &window, const QString &name, const QDir &out, const QString &ref)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        fail(name + QStringLiteral(": not shown"));
    shoot(&window, name, out, ref);
    window.close();
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    pex::clock::advance(0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || (args[1] != QLatin1String("bundled") && args[1] != QLatin1String("system"))) {
        std::fprintf(stderr, "usage: %s bundled|system FOLDER [REFERENCE]\n", argv[0]);
        return 2;
    }
    const bool bundled = args[1] == QLatin1String("bundled");
    const QString reference = args.size() > 3 ? args[3] : QString();
    QDir out(args[2]);
    if (!out.mkpath(QStringLiteral(".")))
        return 2;

    // The faces compiled in, or none where the system's files are read.
    const QStringList compiledIn = QDir(QStringLiteral(":/fonts")).entryList({ QStringLiteral("*.ttf") });
    std::printf("faces compiled in: %s\n", qPrintable(compiledIn.join(QLatin1String(", "))));
    if (compiledIn.size() != (bundled ? 6 : 0))
        fail(bundled ? QStringLiteral("not every face is compiled in")
                     : QStringLiteral("faces are compiled in, not read from the system's files"));

    VirtualClock clock;
    SoundLog sounds;
    QTemporaryDir data;
    const pex::UseDataFiles dataFiles(data.path());
    {
        PinnedDeal deal(QString::fromLatin1(kHalvesBoard));
        pex::MainWindow w({ .chance = deal.take(), .sound = sounds.sink() });
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            fail(QStringLiteral("the main window is not shown"));
        pex::clock::advance(6000); // the ticker's lines well in view
        shoot(&w, QStringLiteral("idle"), out, reference);

        ui::edit(&w, "Edit1")->setTextByCode(QStringLiteral("Аня"));
        ui::edit(&w, "Edit2")->setTextByCode(QStringLiteral("Борис"));
        click(ui::radioButton(&w, "RadioButton2"));
        click(ui::button(&w, "Button1"));
        // Picture n lies at n and n + 20: a miss, then the second player's pair.
        for (int position : { 1, 2, 3, 23 })
            click(ui::boardOf(w).tile(position));
        shoot(&w, QStringLiteral("game"), out, reference);
        for (int n = 1; n <= 20; ++n)
            if (ui::boardOf(w).tile(n) && ui::boardOf(w).tile(n)->isVisible()) {
                click(ui::boardOf(w).tile(n));
                click(ui::boardOf(w).tile(n + 20));
            }
        shoot(&w, QStringLiteral("end"), out, reference);
    }
    {
        pex::HelpWindow help;
        shootDialog(help, QStringLiteral("help"), out, reference);
    }
    {
        pex::AuthorsWindow authors;
        shootDialog(authors, QStringLiteral("authors"), out, reference);
    }
    {
        pex::PreviewWindow preview('A');
        shootDialog(preview, QStringLiteral("preview"), out, reference);
    }
    {
        pex::RecordsWindow records(false, 0, 0);
        shootDialog(records, QStringLiteral("records"), out, reference);
    }

    // With a font configuration that knows no folder, these come from the faces registered above.
    const QStringList families = QFontDatabase::families();
    for (const QString &family : kStandIns)
        if (!families.contains(family))
            fail(family + QStringLiteral(" is not in the font database"));
    return failures ? 1 : 0;
}
