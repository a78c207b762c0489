// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A label's size as a player meets it: its text's, whenever it is shown, however its caption came
// while it was hidden, and kept where its sizing is switched off after a caption.
#include "platform/media/resources.h"
#include "platform/widgets/controls.h"

#include <QApplication>
#include <QtTest>

class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pex::res::registerFonts(); }

    // Captions given while hidden, in a window not shown yet and in one shown: the text's size once
    // the label shows.
    void hiddenLabelShowsAtItsTextsSize_data()
    {
        QTest::addColumn<bool>("windowShownFirst");
        QTest::newRow("window shown later") << false;
        QTest::newRow("window shown first") << true;
    }

    void hiddenLabelShowsAtItsTextsSize()
    {
        QFETCH(bool, windowShownFirst);
        QWidget window;
        window.resize(300, 100);
        auto *label = new pex::Label(&window);
        label->setFont(pex::pixelFont(QStringLiteral("MS Sans Serif"), 16));
        label->setCaption(QStringLiteral("Player1"));
        label->hide();
        if (windowShownFirst) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        label->setCaption(QStringLiteral("Игрок с длинным именем"));
        label->show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QFontMetrics metrics(label->font());
        QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->width() >= metrics.horizontalAdvance(QStringLiteral("Игрок с длинным именем")));
        QVERIFY(label->height() < 2 * metrics.height());
    }

    // A caption, then the sizing switched off before the window shows: the label keeps its text's
    // size, and widening it from there (as the records window does for a name's padding) starts
    // from that size.
    void sizingSwitchedOffKeepsTheTextsSize()
    {
        QWidget window;
        window.resize(300, 100);
        auto *label = new pex::Label(&window);
        label->setFont(pex::pixelFont(QStringLiteral("MS Sans Serif"), 11));
        label->setCaption(QStringLiteral("Player"));
        label->setAutoSize(false);
        const QSize text = label->sizeHint();
        QCOMPARE(label->size(), text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->size(), text);
    }

    // On a label on screen a longer caption widens it at once.
    void shownLabelFollowsItsCaption()
    {
        QWidget window;
        window.resize(300, 100);
        auto *label = new pex::Label(&window);
        label->setFont(pex::pixelFont(QStringLiteral("MS Sans Serif"), 13));
        label->setCaption(QStringLiteral("0"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int narrow = label->width();
        label->setCaption(QStringLiteral("100"));
        QVERIFY(label->width() > narrow);
        QCOMPARE(label->size(), label->sizeHint());
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
