// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the controls alone, on what a player meets of them: what an edit takes when typed at its
// limit, by keys and by an input method; when a label tells that its caption or colour changed,
// which a screen reader hears as a counter's new value or a player's turn.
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
    void editTypingReplacesASelection_data();
    void editTypingReplacesASelection();
    void editInputMethodTakesWhatFits_data();
    void editInputMethodTakesWhatFits();
    void labelTellsOnlyAChange();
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

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
