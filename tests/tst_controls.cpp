// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the controls alone, on what a player meets of them: what an edit takes when typed at its
// limit, by keys and by an input method; when a label tells that its caption or colour changed,
// which a screen reader hears as a counter's new value or a player's turn; a label's size, its
// text's whenever it is shown, however its caption came while it was hidden, and kept where its
// sizing is switched off after a caption.
#include "platform/media/resources.h"
#include "platform/widgets/controls.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace pex;

namespace
{

// Types the text into the widget, one character a key.
void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// An edit in a window of its own, holding that text (set by code, as start-up sets a stored name),
// with the focus in it and the cursor at its end.
struct EditStage {
    QWidget window;
    Edit *edit;
    explicit EditStage(const QString &text)
    {
        edit = new Edit(&window);
        edit->setGeometry(10, 10, 120, 21);
        edit->setTextByCode(text);
        window.show();
        edit->setFocus();
        edit->end(false);
    }
};

} // namespace

class TestControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { pex::res::registerFonts(); }
    void editTypingReplacesASelection_data();
    void editTypingReplacesASelection();
    void editInputMethodTakesWhatFits_data();
    void editInputMethodTakesWhatFits();
    void labelTellsOnlyAChange();
    void hiddenLabelShowsAtItsTextsSize_data();
    void hiddenLabelShowsAtItsTextsSize();
    void sizingSwitchedOffKeepsTheTextsSize();
    void shownLabelFollowsItsCaption();
};

void TestControls::editTypingReplacesASelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectBack"); // letters selected back from the end; -1: all of them
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // At the limit, a selection is room: what is typed replaces it, as far as it goes.
    QTest::newRow("the whole name at 12") << "Player1abcde" << -1 << "Ann"
                                          << "Ann";
    QTest::newRow("three letters at 12") << "Player1abcde" << 3 << "xyzw"
                                         << "Player1abxyz";
    QTest::newRow("one letter at 12") << "Player1abcde" << 1 << "Жж"
                                      << "Player1abcdЖ";
    // A stored name longer than the limit: typed over whole, it takes the new name; typed over a
    // part, it would still be longer than 12, and the key is refused.
    QTest::newRow("all of 20") << "TwentyCharacterName!" << -1 << "Bob"
                               << "Bob";
    QTest::newRow("two letters of 20") << "TwentyCharacterName!" << 2 << "xy"
                                       << "TwentyCharacterName!";
}

void TestControls::editTypingReplacesASelection()
{
    QFETCH(QString, text);
    QFETCH(int, selectBack);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    EditStage stage(text);
    if (selectBack < 0)
        stage.edit->selectAll();
    else
        stage.edit->cursorBackward(true, selectBack);
    type(stage.edit, typed);
    QCOMPARE(stage.edit->text(), after);
}

void TestControls::editInputMethodTakesWhatFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("after");
    QTest::newRow("two letters into room for two") << "Player1abc"
                                                   << "де"
                                                   << "Player1abcде";
    QTest::newRow("three letters into room for two") << "Player1abc"
                                                     << "жзи"
                                                     << "Player1abc";
    QTest::newRow("one letter at 12") << "Player1abcde"
                                      << "ж"
                                      << "Player1abcde";
}

void TestControls::editInputMethodTakesWhatFits()
{
    // What an input method commits goes in whole or not at all: a word cut short is not a name.
    QFETCH(QString, text);
    QFETCH(QString, committed);
    QFETCH(QString, after);
    EditStage stage(text);
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(stage.edit, &commit);
    QCOMPARE(stage.edit->text(), after);
}

void TestControls::labelTellsOnlyAChange()
{
    // A counter set to the count it shows, or a name box to the colour it has, is no news: a screen
    // reader would hear the same value again.
    Label label;
    label.setCaption(QStringLiteral("0"));
    label.setColor(colors::clBlack);
    QSignalSpy caption(&label, &Label::captionChanged);
    QSignalSpy color(&label, &Label::colorChanged);
    label.setCaption(QStringLiteral("0"));
    label.setColor(colors::clBlack);
    QCOMPARE(caption.count(), 0);
    QCOMPARE(color.count(), 0);
    label.setCaption(QStringLiteral("1"));
    label.setColor(colors::clSkyBlue);
    QCOMPARE(caption.count(), 1);
    QCOMPARE(color.count(), 1);
    QCOMPARE(label.caption(), QStringLiteral("1"));
}

// Captions given while hidden, in a window not shown yet and in one shown: the text's size once
// the label shows.
void TestControls::hiddenLabelShowsAtItsTextsSize_data()
{
    QTest::addColumn<bool>("windowShownFirst");
    QTest::newRow("window shown later") << false;
    QTest::newRow("window shown first") << true;
}

void TestControls::hiddenLabelShowsAtItsTextsSize()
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
void TestControls::sizingSwitchedOffKeepsTheTextsSize()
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
void TestControls::shownLabelFollowsItsCaption()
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

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
