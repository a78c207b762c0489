// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Small screens: on a screen of 800 x 600 or 1024 x 600 (with a panel at its foot, or none), at a
// scale of 1, 1.5 and 2, every window's whole frame, title bar included, lies inside the screen's
// available area, centred there; a window larger than the area takes the room there is: the help
// window's rules scroll under its title, the other windows' controls scroll, and the keyboard
// brings each control into view. At the smaller scales, where the windows fit, nothing of them
// changes.
//
// Each screen is a private Xvfb with openbox as the window manager, which frames the windows as a
// desktop does; a copy of this test runs the windows there (windowsFit) and reports.
#include "app/mainwindow.h"
#include "dialogs/authorswindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/previewwindow.h"
#include "records/recordswindow.h"
#include "support/controls.h"
#include "support/formfixture.h"
#include "support/gamewindow.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace
{

// A display server with a window manager for the length of one test; empty where one is missing.
class PrivateScreen
{
public:
    PrivateScreen(const QString &size, int panel)
    {
        for (const char *tool : { "Xvfb", "openbox", "xprop" })
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                missing << QLatin1String(tool);
        if (!missing.isEmpty())
            return;
        server.start(QStringLiteral("Xvfb"),
                     { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), size + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp") });
        QByteArray number;
        while (!number.contains('\n') && server.waitForReadyRead(20000))
            number += server.readAllStandardOutput();
        if (!number.contains('\n'))
            return;
        display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        // A panel at the foot of the screen, as openbox keeps a margin for one.
        QFile rc(dir.filePath(QStringLiteral("rc.xml")));
        if (!rc.open(QIODevice::WriteOnly))
            return;
        rc.write(
            QStringLiteral("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                           "<margins><top>0</top><bottom>%1</bottom><left>0</left><right>0</right></margins>"
                           "</openbox_config>\n")
                .arg(panel)
                .toUtf8());
        rc.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), dir.path());
        wm.setProcessEnvironment(env);
        wm.start(QStringLiteral("openbox"),
                 { QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), rc.fileName() });
        // The window manager is there once it names itself on the root window.
        for (int i = 0; i < 200; ++i) {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(QStringLiteral("xprop"),
                        { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
            probe.waitForFinished(5000);
            if (probe.readAllStandardOutput().contains("window id"))
                return;
            QTest::qWait(50);
        }
        display.clear();
    }
    ~PrivateScreen()
    {
        for (QProcess *p : { &wm, &server }) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }
    QStringList missing;
    QString display;

private:
    QTemporaryDir dir;
    QProcess server;
    QProcess wm;
};

// The window's whole frame, as the window system tells it. (A widget's own frameGeometry() is the
// frame as it was at the window's last move, none where it was framed later.)
QRect frameOf(const QWidget *w)
{
    return w->windowHandle()->frameGeometry();
}

// Where the window stands on its screen, for a message.
QString whereIs(const QWidget *w)
{
    const QRect f = frameOf(w), a = w->screen()->availableGeometry();
    return QStringLiteral("frame %1x%2+%3+%4 in the available %5x%6+%7+%8 (client %9x%10)")
        .arg(f.width())
        .arg(f.height())
        .arg(f.x())
        .arg(f.y())
        .arg(a.width())
        .arg(a.height())
        .arg(a.x())
        .arg(a.y())
        .arg(w->width())
        .arg(w->height());
}

bool framed(const QWidget *w)
{
    return frameOf(w) != w->geometry();
}

bool inside(const QWidget *w)
{
    return w->screen()->availableGeometry().contains(frameOf(w));
}

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<FormFixture> fx;
    pex::MainWindow *main = nullptr;

    // The window framed and settled: its frame inside the available area, centred across it and,
    // give or take its title bar, from top to bottom.
    void checkPlaced(QWidget *w)
    {
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY2_WITH_TIMEOUT(framed(w), qPrintable(whereIs(w)), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(inside(w), qPrintable(whereIs(w)), 5000);
        const QRect f = frameOf(w), a = w->screen()->availableGeometry();
        const int top = w->geometry().top() - f.top();
        QVERIFY2(qAbs(f.center().x() - a.center().x()) <= 1, qPrintable(whereIs(w)));
        QVERIFY2(qAbs(f.center().y() - a.center().y()) <= top / 2 + 1, qPrintable(whereIs(w)));
        qInfo("%s: %s", qPrintable(w->objectName()), qPrintable(whereIs(w)));
    }

    // Each control Tab reaches stands inside the window's client area once it has the focus.
    void checkTabShowsEachControl(QWidget *w)
    {
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
        QWidget *first = QApplication::focusWidget();
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY(f);
            const QRect at(f->mapTo(w, QPoint()), f->size());
            QVERIFY2(w->rect().contains(at), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, outside %6x%7")
                                                            .arg(f->objectName())
                                                            .arg(at.x())
                                                            .arg(at.y())
                                                            .arg(at.width())
                                                            .arg(at.height())
                                                            .arg(w->width())
                                                            .arg(w->height())));
            if (f == first)
                break;
        }
    }

private Q_SLOTS:
    void onSmallScreens_data();
    void onSmallScreens();

    // Run by onSmallScreens in a copy of the test on each screen.
    void initTestCase();
    void cleanupTestCase();
    void windowsFit_data();
    void windowsFit();
};

void TestScreens::onSmallScreens_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("scale");
    for (const char *scale : { "1", "1.5", "2" }) {
        QTest::addRow("800x600 at %s", scale) << QStringLiteral("800x600") << 0 << QString::fromLatin1(scale);
        QTest::addRow("1024x600 with a panel, at %s", scale)
            << QStringLiteral("1024x600") << 30 << QString::fromLatin1(scale);
    }
}

void TestScreens::onSmallScreens()
{
    if (!qEnvironmentVariableIsEmpty("PEXILON_SMALL_SCREEN"))
        QSKIP("a copy on one of the screens");
    QFETCH(QString, size);
    QFETCH(int, panel);
    QFETCH(QString, scale);
    PrivateScreen screen(size, panel);
    if (!screen.missing.isEmpty())
        QSKIP(
            qPrintable(QStringLiteral("%1 missing: ./dev test installs them (Debian packages xvfb, openbox, "
                                      "x11-utils)")
                           .arg(screen.missing.join(QStringLiteral(", ")))));
    QVERIFY2(!screen.display.isEmpty(), "Xvfb or openbox did not start");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), screen.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QStringLiteral("PEXILON_SMALL_SCREEN"), size);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("windowsFit") });
    QVERIFY(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
    QVERIFY2(out.contains("PASS   : TestScreens::windowsFit(help)") &&
                 !out.contains("SKIP   : TestScreens::windowsFit"),
             out.constData());
    qInfo("%s", out.constData());
}

void TestScreens::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PEXILON_SMALL_SCREEN"))
        return;
    fx = std::make_unique<FormFixture>();
    main = fx->create();
    main->show();
}

void TestScreens::cleanupTestCase()
{
    fx.reset();
}

void TestScreens::windowsFit_data()
{
    QTest::addColumn<QString>("window");
    for (const char *window : { "main", "game", "help", "authors", "records", "preview" })
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestScreens::windowsFit()
{
    if (qEnvironmentVariableIsEmpty("PEXILON_SMALL_SCREEN"))
        QSKIP("run by onSmallScreens, on a screen of its own");
    QFETCH(QString, window);
    if (window == QLatin1String("main") || window == QLatin1String("game")) {
        checkPlaced(main);
        if (window == QLatin1String("game")) {
            QTest::mouseClick(ui::button(main, "Button1"), Qt::LeftButton);
            QTRY_VERIFY(ui::boardOf(main).tile(40));
            QVERIFY2(inside(main), qPrintable(whereIs(main)));
        }
        checkTabShowsEachControl(main);
        return;
    }
    // Opened over the main window, as the game opens them.
    std::unique_ptr<QDialog> dialog;
    if (window == QLatin1String("help"))
        dialog = std::make_unique<pex::HelpWindow>(main);
    else if (window == QLatin1String("authors"))
        dialog = std::make_unique<pex::AuthorsWindow>(main);
    else if (window == QLatin1String("records"))
        dialog = std::make_unique<pex::RecordsWindow>(false, 0, 0, main);
    else
        dialog = std::make_unique<pex::PreviewWindow>('A', main);
    dialog->show();
    checkPlaced(dialog.get());
    if (window == QLatin1String("help")) {
        // Every line of the rules can be read: where they do not all fit, the box scrolls to each,
        // from the first to the last, and the box lies whole in the window.
        QPlainTextEdit *memo = ui::memo(dialog.get(), "Memo1");
        QVERIFY(dialog->rect().contains(memo->geometry()));
        QTextDocument *rules = memo->document();
        for (const bool last : { false, true }) {
            QTextCursor at(last ? rules->lastBlock() : rules->firstBlock());
            memo->setTextCursor(at);
            memo->ensureCursorVisible();
            const QRect line = memo->cursorRect();
            QVERIFY2(memo->viewport()->rect().contains(line),
                     qPrintable(QStringLiteral("the %1 line at %2..%3, the box shows 0..%4")
                                    .arg(last ? QStringLiteral("last") : QStringLiteral("first"))
                                    .arg(line.top())
                                    .arg(line.bottom())
                                    .arg(memo->viewport()->height())));
        }
        QCOMPARE(rules->lastBlock().text(), QStringLiteral("          больше."));
    } else if (window == QLatin1String("authors")) {
        checkTabShowsEachControl(dialog.get());
    }
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
