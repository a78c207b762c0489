// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's start as main() runs it (pex::runGame), in a process of its own, on a machine with
// no fonts of its own: the first frame brings only what it shows, and the window its whole icon.
#include "app/startup.h"
#include "platform/files/appdir.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

QString sides(const QIcon &icon)
{
    QList<int> all;
    for (QSize size : icon.availableSizes())
        all << size.width();
    std::sort(all.begin(), all.end());
    QStringList out;
    for (int side : all)
        out << QString::number(side);
    return out.join(QLatin1Char(' '));
}

// What the start has given the main window and the application so far.
QString seen(QWidget *form)
{
    QStringList faces;
    for (const char *family : { "Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans" })
        if (QFontDatabase::families().contains(QLatin1String(family)))
            faces << QLatin1String(family);
    return QStringLiteral("window icon %1; application icon %2; faces %3")
        .arg(sides(form->windowIcon()), sides(QApplication::windowIcon()), faces.join(QLatin1String(", ")));
}

// Runs `then` once the window has painted and flushed its first frame: Qt does both while it
// handles the native window's first expose event, and a call queued there runs after it.
class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWidget *watched, std::function<void()> fn) : QObject(watched), window(watched), then(fn)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The native window exists from the show event on.
        if (watched == window && e->type() == QEvent::Show && window->windowHandle())
            window->windowHandle()->installEventFilter(this);
        else if (watched != window && e->type() == QEvent::Expose && window->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, then, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *window;
    std::function<void()> then;
};

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Form1"))
            return w;
    return nullptr;
}

void watch(pex::StartupStep step)
{
    QWidget *form = mainWindow();
    if (!form)
        return;
    if (step == pex::StartupStep::Shown)
        std::printf("shown: %s\n", qPrintable(seen(form)));
    // Before the window shows.
    if (step != pex::StartupStep::WindowCreated)
        return;
    new FirstFrameWatch(form, [form] {
        // After anything the start itself may have queued for the first frame.
        QMetaObject::invokeMethod(
            form,
            [form] {
                std::printf("after the first frame: %s\n", qPrintable(seen(form)));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstFrameFirst()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A font configuration that names no folder: the bundled faces are the only ones.
        QFile config(dir.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + QFile::encodeName(dir.path()) +
                     "</cachedir></fontconfig>\n");
        config.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PEXILON_STARTUP_CHILD"), dir.path());
        env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        // The idle screen draws with one bundled face, the other faces come with the windows that
        // draw with them; the window and the application have every size of the icon from the start.
        QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{
                     QStringLiteral("shown: window icon 16 24 32 48 64 128 256; application icon 16 24 32 48 "
                                    "64 128 256; faces Liberation Sans"),
                     QStringLiteral("after the first frame: window icon 16 24 32 48 64 128 256; application "
                                    "icon 16 24 32 48 64 128 256; faces Liberation Sans"),
                 }));
    }
};

int main(int argc, char **argv)
{
    const QString folder = qEnvironmentVariable("PEXILON_STARTUP_CHILD");
    if (!folder.isEmpty()) {
        return pex::runGame(argc, argv, watch,
                            [] { return pex::DataFiles{ qEnvironmentVariable("PEXILON_STARTUP_CHILD") }; });
    }
    QApplication app(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
