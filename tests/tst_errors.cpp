// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The handler guard out of memory: the standard error box says so, and the program goes on, also
// where the memory is really gone (a process whose address space is limited to what it holds).
#include "platform/process/errors.h"
#include "support/modals.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <new>
#include <vector>

#include <sys/resource.h>

namespace
{

// Runs each handler in turn through the guard, from the event loop as a click would.
void runHandlers(const QList<std::function<void()>> &handlers)
{
    for (const auto &handler : handlers)
        QTimer::singleShot(0, qApp, pex::guarded(handler));
}

qint64 addressSpace()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// In a process of its own, with a window shown: the address space limited to what the process
// holds and 256 KiB more, a handler asks for 64 MiB. Prints what the error boxes said and that the
// handler after it ran.
int outOfMemoryChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(200, 100);
    window.show();
    ErrorBoxWatcher boxes;
    bool wentOn = false;
    QTimer::singleShot(0, &app, [&] {
        const qint64 now = addressSpace();
        const rlimit limit{ rlim_t(now + (256 << 10)), rlim_t(now + (256 << 10)) };
        if (now < 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
            std::printf("no limit\n");
            app.exit(2);
            return;
        }
        runHandlers({ [] {
                         std::vector<char> whole(64 << 20, 'x');
                         // Seen by the compiler as used, so that it cannot leave the allocation
                         // out (clang does, where nothing reads the memory).
                         asm volatile("" : : "r"(whole.data()) : "memory");
                     },
                      [&] {
                          wentOn = true;
                          app.exit(0);
                      } });
    });
    const int code = app.exec();
    std::printf("boxes: %s\nwent on: %s\n", qPrintable(boxes.texts().join(QLatin1Char('|'))),
                wentOn ? "yes" : "no");
    return code;
}

} // namespace

class TestErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A handler that runs out of memory: its later steps do not run, the box says so, the next
    // handler runs.
    void outOfMemoryInAHandler()
    {
        ErrorBoxWatcher boxes;
        int steps = 0;
        bool wentOn = false;
        runHandlers({ [&] {
                         ++steps;
                         throw std::bad_alloc();
                         ++steps;
                     },
                      [&] { wentOn = true; } });
        QTRY_VERIFY(wentOn);
        QCOMPARE(boxes.texts(), QStringList{ QStringLiteral("Out of memory.") });
        QCOMPARE(boxes.captions(), QStringList{ QStringLiteral("tst_errors") });
        QCOMPARE(steps, 1);
    }

    void outOfMemoryForReal()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer ends the program at an allocation that fails, instead of throwing "
              "std::bad_alloc");
#endif
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PEXILON_ERRORS_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        if (out.startsWith(QLatin1String("no limit")))
            QSKIP("the address space cannot be limited here");
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(out + QString::fromUtf8(child.readAllStandardError())));
        QCOMPARE(out, QStringLiteral("boxes: Out of memory.\nwent on: yes\n"));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("PEXILON_ERRORS_CHILD"))
        return outOfMemoryChild(argc, argv);
    QApplication app(argc, argv);
    TestErrors test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errors.moc"
