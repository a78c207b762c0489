// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor under the welcome ticker: the bare window with a black panel of the ticker's size and
// place that moves its pixels up one row every 70 ms (QWidget::scroll) and paints nothing in the row
// that comes in. What this costs idle is what Qt's repaint manager, its event loop and the display
// connection take for 14 repaints a second, before any text is drawn. Like the game, it asks Qt not
// to use shared memory under X.
//
//   build/bench/side_by_side --no-board bare=build/bench/bare_window
//                            ticker=build/bench/bare_ticker pexilon=build/pexilon   (one line)
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(342, 398);
    QLabel label(QStringLiteral("Pexilon"), &window);
    label.move(8, 8);
    QWidget panel(&window);
    panel.setGeometry(0, 169, 340, 225);
    panel.setAutoFillBackground(true);
    QPalette black = panel.palette();
    black.setColor(QPalette::Window, Qt::black);
    panel.setPalette(black);
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    QObject::connect(&step, &QTimer::timeout, &panel,
                     [&panel] { panel.scroll(0, -1, panel.rect().adjusted(4, 4, -4, -4)); });
    step.start(70);
    window.show();
    return app.exec();
}
