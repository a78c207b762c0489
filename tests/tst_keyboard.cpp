// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game from the keyboard: Tab through the idle screen, radio groups and buttons as the classic
// toolkit has them, the desktop's shortcuts, the guard against a double-click on "Играть", and a
// game played on the board with the arrows, Space and Enter: the focus mark as it is drawn, where
// it goes when a pair vanishes or a row shifts, and picks that take the same road as clicks.
//
// The window's timers run on the virtual clock with a pinned deal, so a key pressed at a moment
// of a miss's half-second comes at exactly that moment.
#include "app/mainwindow.h"
#include "game/board.h"
#include "platform/files/cp1251.h"
#include "platform/process/modal.h"
#include "support/controls.h"
#include "support/filetools.h"
#include "support/formfixture.h"
#include "support/gameclock.h"
#include "support/gametable.h"
#include "support/gamewindow.h"
#include "support/keyplay.h"
#include "support/modals.h"
#include "support/soundlog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace
{

const QRgb kMark = qRgb(255, 255, 0);
const QRgb kAqua = qRgb(0, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

int partner(int position)
{
    return position > 20 ? position - 20 : position + 20;
}

} // namespace

class TestKeyboard : public QObject, protected GameTable
{
    Q_OBJECT
    pex::MainWindow *w = nullptr;

    QWidget *focus() const { return QApplication::focusWidget(); }
    QString focusName() const { return focus() ? focus()->objectName() : QStringLiteral("(none)"); }
    bool idle() const
    {
        return ui::button(w, "Button1")->isVisible() && !ui::image(w, "Image1")->isVisible();
    }
    pex::Image *current() const { return markedTile(w); }
    int currentPosition() const { return markedPlace(w); }

    // The stops Tab visits from the focus on, once round the window.
    QStringList tabRound(bool backwards = false)
    {
        QStringList names;
        const QWidget *start = focus();
        for (int i = 0; i < 30; ++i) {
            typeKey(w, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
            if (focus() == start)
                break;
            names << focusName();
        }
        return names;
    }

    // The board as the player sees it, and what stands in the gap around a tile there.
    QImage board() const
    {
        return ui::panel(w, "Panel1")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // True when the gap around the tile is the mark's colour three pixels deep and black beyond,
    // with the tile's own aqua edge untouched.
    bool markedAround(const QImage &img, const QRect &tile) const
    {
        for (int d = 1; d <= 4; ++d) {
            const QRgb want = d <= 3 ? kMark : kBlack;
            const QRect ring = tile.adjusted(-d, -d, d, d);
            // Midpoints of the four sides and the corners of the ring.
            const QPoint points[] = { { ring.center().x(), ring.top() },
                                      { ring.center().x(), ring.bottom() },
                                      { ring.left(), ring.center().y() },
                                      { ring.right(), ring.center().y() },
                                      ring.topLeft(),
                                      ring.bottomRight() };
            for (const QPoint &p : points)
                if (img.rect().contains(p) && img.pixel(p) != want)
                    return false;
        }
        return img.pixel(tile.topLeft()) == kAqua && img.pixel(tile.bottomRight()) == kAqua;
    }
    // The dotted focus frame of a speed button: its right side, inside the edge, in the text colour.
    bool frameShown(QWidget *button) const
    {
        const QImage img = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb ink = button->palette().color(QPalette::ButtonText).rgb();
        int dots = 0;
        for (int y = 3; y <= img.height() - 4; ++y)
            dots += img.pixel(img.width() - 4, y) == ink;
        return dots >= (img.height() - 7) / 3;
    }
    int marksOn(const QImage &img) const
    {
        int n = 0;
        for (int p = 1; p <= 40; ++p)
            if (ui::boardOf(w).tile(p) && ui::boardOf(w).tile(p)->isVisible() &&
                markedAround(img, ui::boardOf(w).tile(p)->geometry()))
                ++n;
        return n;
    }

    void startByKey(int players = 1)
    {
        if (players == 2)
            QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        press(w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(ui::boardOf(w).tile(40));
        QCOMPARE(focus(), static_cast<QWidget *>(ui::panel(w, "Panel1")));
    }

    // A mouse click made of a press and a release with these time stamps (milliseconds).
    void clickAt(QWidget *c, quint64 pressedAt, quint64 releasedAt)
    {
        const QPointF at = QRectF(c->rect()).center();
        QMouseEvent down(QEvent::MouseButtonPress, at, c->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        down.setTimestamp(pressedAt);
        QApplication::sendEvent(c, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, c->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        up.setTimestamp(releasedAt);
        QApplication::sendEvent(c, &up);
        pex::clock::advance(0);
    }

private Q_SLOTS:
    void init()
    {
        w = openTable(kHalvesBoard);
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void cleanup() { closeTable(); }

    // ---- The idle screen --------------------------------------------------------------------

    // The keyboard starts where Tab starts: the first button at the top left.
    void theFocusStartsAtTheFirstTabStop() { QCOMPARE(focusName(), QStringLiteral("Button7")); }

    void tabFollowsTheScreen_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QStringList>("stops");
        const QStringList top{ "Button7", "Button6", "Button5", "Button8" };
        const QStringList below{ "Button9", "Button10", "Button1", "nabor_item0", "skill_item0" };
        QTest::newRow("one player") << 1 << top + QStringList{ "RadioButton1", "Edit3" } + below;
        QTest::newRow("two players") << 2 << top + QStringList{ "RadioButton2", "Edit1", "Edit2" } + below;
    }

    void tabFollowsTheScreen()
    {
        QFETCH(int, players);
        QFETCH(QStringList, stops);
        if (players == 2)
            QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        // The mouse gives a button no focus: the focus stays where it was.
        ui::button(w, "Button7")->setFocus(Qt::TabFocusReason);
        ModalWatcher closer;
        QTest::mouseClick(ui::button(w, "Button6"), Qt::LeftButton); // opens help; closed at once
        QCOMPARE(closer.names(), QStringList{ "Form3" });
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(focusName(), QStringLiteral("Button7"));
        QStringList expected = stops.mid(1);
        QCOMPARE(tabRound(), expected);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(tabRound(true), expected);
    }

    void arrowsMoveARadioGroupsSelection_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("indexes"); // after each key
        QTest::addColumn<QString>("written");    // data.ini's line at the end
        const int down = Qt::Key_Down, up = Qt::Key_Up, left = Qt::Key_Left, right = Qt::Key_Right;
        QTest::newRow("picture set down")
            << "nabor" << QList<int>{ down, down } << QList<int>{ 1, 2 } << "nabor=2";
        QTest::newRow("picture set round the top")
            << "nabor" << QList<int>{ up, right, left, left } << QList<int>{ 4, 0, 4, 3 } << "nabor=3";
        QTest::newRow("difficulty") << "skill" << QList<int>{ right, down, up } << QList<int>{ 1, 0, 1 }
                                    << "hard=1";
    }

    void arrowsMoveARadioGroupsSelection()
    {
        QFETCH(QString, group);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, indexes);
        QFETCH(QString, written);
        auto *g = w->findChild<pex::RadioGroup *>(group);
        QVERIFY(g);
        g->item(0)->setFocus(Qt::TabFocusReason);
        QSignalSpy clicks(g, &pex::RadioGroup::Click);
        for (int i = 0; i < keys.size(); ++i) {
            press(w, keys[i]);
            QCOMPARE(g->itemIndex(), indexes[i]);
            // The focus goes along, the item is checked, and the handler ran once for the change.
            QCOMPARE(focus(), static_cast<QWidget *>(g->item(indexes[i])));
            for (int k = 0; k < g->count(); ++k)
                QCOMPARE(g->item(k)->isChecked(), k == indexes[i]);
            QCOMPARE(clicks.count(), i + 1);
        }
        QVERIFY(fileBytes(fx->path(QStringLiteral("data.ini"))).contains(written.toLatin1()));
        if (group == QLatin1String("nabor"))
            QCOMPARE(ui::settingsOf(w).setLetter(), "ADCBE"[indexes.last()]);
        // The group is one Tab stop: Tab leaves it at once, Shift+Tab comes back to the selected item.
        typeKey(w, Qt::Key_Tab);
        QVERIFY(!g->isAncestorOf(focus()));
        typeKey(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget *>(g->item(indexes.last())));
    }

    void arrowsChooseTheNumberOfPlayers()
    {
        ui::radioButton(w, "RadioButton1")->setFocus(Qt::TabFocusReason);
        QSignalSpy one(ui::radioButton(w, "RadioButton1"), &pex::RadioButton::Click),
            two(ui::radioButton(w, "RadioButton2"), &pex::RadioButton::Click);
        press(w, Qt::Key_Down);
        QCOMPARE(focus(), static_cast<QWidget *>(ui::radioButton(w, "RadioButton2")));
        QVERIFY(ui::radioButton(w, "RadioButton2")->isChecked() &&
                !ui::radioButton(w, "RadioButton1")->isChecked());
        QCOMPARE(ui::settingsOf(w).playerCount(), 2);
        QVERIFY(ui::edit(w, "Edit1")->isEnabled() && ui::edit(w, "Edit2")->isEnabled() &&
                !ui::edit(w, "Edit3")->isEnabled());
        QCOMPARE(two.count(), 1);
        QCOMPARE(one.count(), 0);
        // Round the two buttons: past the second comes the first again.
        press(w, Qt::Key_Down);
        QCOMPARE(focus(), static_cast<QWidget *>(ui::radioButton(w, "RadioButton1")));
        QCOMPARE(ui::settingsOf(w).playerCount(), 1);
        QCOMPARE(one.count(), 1);
        press(w, Qt::Key_Left);
        QCOMPARE(ui::settingsOf(w).playerCount(), 2);
        QCOMPARE(two.count(), 2);
        // One Tab stop, the checked button: Tab goes on to the names.
        typeKey(w, Qt::Key_Tab);
        QCOMPARE(focus(), static_cast<QWidget *>(ui::edit(w, "Edit1")));
        QVERIFY(fileBytes(fx->path(QStringLiteral("data.ini"))).contains("col=1"));
    }

    void buttonsShowTheFocusAndTakeSpaceAndEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }

    void buttonsShowTheFocusAndTakeSpaceAndEnter()
    {
        QFETCH(int, key);
        ui::button(w, "Button10")->setFocus(Qt::TabFocusReason);
        const QImage focused = ui::button(w, "Button10")->grab().toImage();
        ui::button(w, "Button9")->setFocus(Qt::TabFocusReason);
        const QImage plain = ui::button(w, "Button10")->grab().toImage();
        // A dotted frame inside the edge, and nothing else changed.
        QVERIFY(focused != plain);
        const QRect frame(QPoint(3, 3), QPoint(ui::button(w, "Button10")->width() - 4,
                                               ui::button(w, "Button10")->height() - 4));
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (focused.pixel(x, y) != plain.pixel(x, y))
                    QVERIFY2(x == frame.left() || x == frame.right() || y == frame.top() ||
                                 y == frame.bottom(),
                             qPrintable(QStringLiteral("changed at %1,%2").arg(x).arg(y)));
        // The key presses the button: the records window opens.
        ui::button(w, "Button10")->setFocus(Qt::TabFocusReason);
        ModalWatcher records;
        press(w, key);
        QCOMPARE(records.names(), QStringList{ "Form4" });
        // And "Играть" takes the same key: the deal puts the focus on the board.
        w->activateWindow(); // back from the records, as the desktop gives the window back
        QVERIFY(QTest::qWaitForWindowActive(w));
        ui::button(w, "Button1")->setFocus(Qt::TabFocusReason);
        press(w, key);
        QVERIFY(ui::boardOf(w).tile(1));
        QCOMPARE(focus(), static_cast<QWidget *>(ui::panel(w, "Panel1")));
    }

    // ---- Shortcuts ---------------------------------------------------------------------------

    void shortcutsPressTheirButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("window"); // opened by it; empty: none
        QTest::addColumn<bool>("playing");   // a game runs after it
        QTest::newRow("F1 help") << int(Qt::Key_F1) << "Form3" << false;
        QTest::newRow("Ctrl+H records") << (Qt::CTRL | Qt::Key_H).toCombined() << "Form4" << false;
        QTest::newRow("Ctrl+N play") << (Qt::CTRL | Qt::Key_N).toCombined() << "" << true;
    }

    void shortcutsPressTheirButtons()
    {
        QFETCH(int, key);
        QFETCH(QString, window);
        QFETCH(bool, playing);
        ModalWatcher watcher;
        // From wherever the focus is: here, a name being typed.
        ui::edit(w, "Edit3")->setFocus(Qt::TabFocusReason);
        press(w, key & ~Qt::KeyboardModifierMask, Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        QCOMPARE(watcher.names(), window.isEmpty() ? QStringList() : QStringList{ window });
        QCOMPARE(!idle(), playing);
        QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("Player1"));
    }

    // A mouse player sees the hints as the classic window gave them, with no key in them and none
    // on "Рекорды"; the keys are told to screen readers, in the buttons' descriptions.
    void hintsAsTheyWereKeysForScreenReaders_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("hint");        // the tooltip a hovering mouse brings up
        QTest::addColumn<QString>("description"); // what a screen reader says beyond the caption
        QTest::newRow("Сначала") << "Button7"
                                 << "Бегучка сначала"
                                 << "";
        QTest::newRow("Помощь") << "Button6"
                                << "Справка"
                                << "Справка (F1)";
        QTest::newRow("Авторы") << "Button5"
                                << "Творители программы"
                                << "";
        QTest::newRow("Просмотр") << "Button8"
                                  << "Просмотр набора"
                                  << "";
        QTest::newRow("Выход") << "Button9"
                               << "Выход из программы"
                               << "Выход из программы (Ctrl+Q)";
        QTest::newRow("Рекорды") << "Button10"
                                 << ""
                                 << "Таблица рекордов (Ctrl+H)";
        QTest::newRow("Играть") << "Button1"
                                << "Начать игру"
                                << "Начать игру (Ctrl+N)";
        QTest::newRow("Закончить") << "Button2"
                                   << "Закончить игру"
                                   << "";
        QTest::newRow("Игроки") << "colvo"
                                << "Кол-во играков"
                                << "";
        QTest::newRow("Сложность") << "skill"
                                   << "Сложность"
                                   << "";
        QTest::newRow("Набор картинок") << "nabor"
                                        << "Набор картинок"
                                        << "";
    }

    void hintsAsTheyWereKeysForScreenReaders()
    {
        QFETCH(QString, control);
        QFETCH(QString, hint);
        QFETCH(QString, description);
        QWidget *c = w->findChild<QWidget *>(control);
        QVERIFY(c);
        if (control == QLatin1String("Button2")) {
            startByKey();
            pex::clock::advance(0);
        }
        QToolTip::hideText();
        QHelpEvent hover(QEvent::ToolTip, c->rect().center(), c->mapToGlobal(c->rect().center()));
        QApplication::sendEvent(c, &hover);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), hint);
        QToolTip::hideText();
        if (auto *b = qobject_cast<pex::SpeedButton *>(c))
            QCOMPARE(b->accessibleDescription(), description);
    }

    // The dotted focus frame of a speed button is for the keyboard: none when the window comes to
    // the front with the focus on "Сначала", none on "Играть" after a game played with the mouse,
    // none once the mouse presses the button; a key brings it.
    void speedButtonFrameIsForTheKeyboard()
    {
        pex::SpeedButton *first = ui::button(w, "Button7");
        QCOMPARE(focus(), static_cast<QWidget *>(first));
        QVERIFY(!frameShown(first));
        press(w, Qt::Key_Tab);
        press(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget *>(first));
        QVERIFY(frameShown(first));
        QTest::mousePress(first, Qt::LeftButton);
        QVERIFY(!frameShown(first));
        QTest::mouseRelease(first, Qt::LeftButton);
        // A game with the mouse: back at idle, the focus waits on "Играть" without a frame.
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        pex::clock::advance(0);
        QTest::mouseClick(ui::boardOf(w).tile(1), Qt::LeftButton);
        QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        pex::clock::advance(3000);
        QVERIFY(idle());
        QCOMPARE(focus(), static_cast<QWidget *>(ui::button(w, "Button1")));
        QVERIFY(!frameShown(ui::button(w, "Button1")));
        // A game from the keyboard: the frame shows there.
        startByKey();
        press(w, Qt::Key_Space);
        for (int i = 0; i < 10 && focus() != ui::button(w, "Button2"); ++i)
            typeKey(w, Qt::Key_Backtab, Qt::ShiftModifier);
        press(w, Qt::Key_Space);
        pex::clock::advance(3000);
        QVERIFY(idle());
        QCOMPARE(focus(), static_cast<QWidget *>(ui::button(w, "Button1")));
        QVERIFY(frameShown(ui::button(w, "Button1")));
    }

    // A name the program puts into a box (here from data.ini) shows from its first letter, as a
    // short one does; a player who types sees the end of what is typed.
    void aNameSetByTheProgramShowsFromItsFirstLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Latin") << "ABCDEFGHIJKL";
        QTest::newRow("Cyrillic") << "Тестировщик1";
    }

    void aNameSetByTheProgramShowsFromItsFirstLetter()
    {
        QFETCH(QString, name);
        closeTable();
        FormFixture fixture;
        QFile ini(fixture.path(QStringLiteral("data.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[sets]\r\npl1=" + pex::toCp1251(name) + "\r\n");
        ini.close();
        pex::MainWindow *form = fixture.create();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        pex::Edit *box = ui::edit(form, "Edit3");
        QCOMPARE(box->text(), name);
        // The same box holding the name's first letters only, which fit: the left part is the same.
        const QImage whole = box->grab().toImage();
        box->setTextByCode(name.left(6));
        const QImage start = box->grab().toImage();
        // The box's edge and its first three letters.
        const QRect left(0, 0, 4 + box->fontMetrics().horizontalAdvance(name.left(3)), box->height());
        QCOMPARE(whole.copy(left), start.copy(left));
    }

    void shortcutsDuringAGame()
    {
        startByKey();
        // "Играть" is not there during a game: its key deals nothing.
        ModalWatcher watcher;
        press(w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(watcher.opened(), 0);
        QVERIFY(!idle());
        QVERIFY(!ui::boardOf(w).tile(1)->isHidden() &&
                ui::boardOf(w).tile(1)->pictureName == QLatin1String("null"));
        // The rules and the records stay at hand; the game goes on after them.
        press(w, Qt::Key_F1);
        w->activateWindow(); // back from the help, as the desktop gives the window back
        QVERIFY(QTest::qWaitForWindowActive(w));
        press(w, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(watcher.names(), (QStringList{ "Form3", "Form4" }));
        QVERIFY(!idle() && ui::boardOf(w).tile(1) && ui::boardOf(w).game().awaitingFirstPick());
    }

    void noShortcutWhileAMoveWaits()
    {
        startByKey();
        // A miss: its half-second pause and the keys pressed inside it.
        press(w, Qt::Key_Space);
        press(w, Qt::Key_Right);
        ModalWatcher watcher;
        bool inPause = false;
        atMoment(pex::clock::now() + 200, this, [&] {
            inPause = !ui::boardOf(w).game().inputEnabled();
            for (int key : { int(Qt::Key_F1), (Qt::CTRL | Qt::Key_Q).toCombined() })
                typeKey(w, key & ~Qt::KeyboardModifierMask,
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        });
        press(w, Qt::Key_Space);
        QVERIFY(inPause);
        QCOMPARE(watcher.opened(), 0);
        QVERIFY(!pex::terminating());
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("1"));
        // Once the move is over they act again.
        press(w, Qt::Key_F1);
        QCOMPARE(watcher.names(), QStringList{ "Form3" });
    }

    void noShortcutWhileAModalWindowIsOpen()
    {
        QStringList nested;
        ModalWatcher watcher([&](QWidget *window) {
            for (int key : { (Qt::CTRL | Qt::Key_N).toCombined(), (Qt::CTRL | Qt::Key_H).toCombined(),
                             int(Qt::Key_F1) }) {
                QTest::keyClick(window, Qt::Key(key & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
                QTest::keyClick(w, Qt::Key(key & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
            }
            QTest::keyClick(window, Qt::Key_Escape);
        });
        press(w, Qt::Key_F1);
        QCOMPARE(watcher.names(), QStringList{ "Form3" });
        QVERIFY(idle());
        QVERIFY(!ui::boardOf(w).tile(1));
    }

    // ---- The double-click guard -------------------------------------------------------------

    void doubleClickOnPlayKeepsTheNewGame()
    {
        // A real double-click through the window system: press, release, press, release at one
        // place, a millisecond apart; the second press falls on "Закончить", which stands there now.
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           ui::button(w, "Button1")->geometry().center());
        pex::clock::advance(0);
        QVERIFY(ui::boardOf(w).tile(40));
        QVERIFY(ui::button(w, "Button2")->isVisible());
        QVERIFY(!ui::image(w, "Image1")->isVisible());
        pex::clock::advance(5000);
        QVERIFY(!idle() && ui::button(w, "Button2")->isVisible());
        // A later click on "Закончить" ends the game as ever.
        QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        pex::clock::advance(0);
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QCOMPARE(ui::image(w, "Image1")->pictureName, QStringLiteral("END"));
    }

    void finishClickAfterPlay_data()
    {
        QTest::addColumn<int>("after"); // ms from the click on "Играть" to the click on "Закончить"
        QTest::addColumn<bool>("ends");
        const int interval = QApplication::doubleClickInterval();
        QVERIFY(interval > 100);
        QTest::newRow("a double-click's second click") << 120 << false;
        QTest::newRow("just within the interval") << interval - 1 << false;
        QTest::newRow("at the interval") << interval << true;
        QTest::newRow("a second later") << interval + 1000 << true;
    }

    void finishClickAfterPlay()
    {
        QFETCH(int, after);
        QFETCH(bool, ends);
        const quint64 play = 50000;
        clickAt(ui::button(w, "Button1"), play - 60, play);
        QVERIFY(ui::boardOf(w).tile(40));
        clickAt(ui::button(w, "Button2"), play + after - 60, play + after);
        QCOMPARE(ui::image(w, "Image1")->isVisible(), ends);
        QCOMPARE(ui::button(w, "Button2")->isVisible(), !ends);
    }

    void finishRightAfterPlayByKey()
    {
        // Started from the keyboard, no pointer stands over "Закончить": a click there ends the game.
        press(w, Qt::Key_N, Qt::ControlModifier);
        QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        pex::clock::advance(0);
        QVERIFY(ui::image(w, "Image1")->isVisible());
    }

    // ---- The board ---------------------------------------------------------------------------

    void aDealPutsTheFocusOnTheTopLeftTile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("Ctrl+N") << "Ctrl+N";
        QTest::newRow("Space on Играть") << "Space";
    }

    // A player with the mouse never sees the mark; it shows once the player takes the board by a
    // key, and goes again with a click of the mouse.
    void theMarkIsForKeyboardPlayersOnly()
    {
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        pex::clock::advance(0);
        QVERIFY(ui::boardOf(w).tile(40));
        QCOMPARE(marksOn(board()), 0);
        QTest::mouseClick(ui::boardOf(w).tile(5), Qt::LeftButton);
        pex::clock::advance(0);
        QCOMPARE(marksOn(board()), 0);
        press(w, Qt::Key_Right);
        QCOMPARE(currentPosition(), 6);
        QVERIFY(markedAround(board(), ui::boardOf(w).tile(6)->geometry()));
        QTest::mouseClick(ui::boardOf(w).tile(10), Qt::LeftButton);
        pex::clock::advance(0);
        QCOMPARE(marksOn(board()), 0);
        // Tab away and back: the keyboard's focus shows where it is.
        typeKey(w, Qt::Key_Tab);
        typeKey(w, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget *>(ui::panel(w, "Panel1")));
        QVERIFY(markedAround(board(), ui::boardOf(w).tile(10)->geometry()));
        QCOMPARE(marksOn(board()), 1);
    }

    void aDealPutsTheFocusOnTheTopLeftTile()
    {
        QFETCH(QString, how);
        // Start from another game that left the focus elsewhere on the board.
        startByKey();
        press(w, Qt::Key_End);
        press(w, Qt::Key_Down);
        QCOMPARE(currentPosition(), 16);
        QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        QTest::mouseClick(ui::image(w, "Image1"), Qt::LeftButton);
        pex::clock::advance(0);
        QVERIFY(idle());
        if (how == QLatin1String("mouse")) {
            QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        } else if (how == QLatin1String("Ctrl+N")) {
            typeKey(w, Qt::Key_N, Qt::ControlModifier);
        } else {
            ui::button(w, "Button1")->setFocus(Qt::TabFocusReason);
            typeKey(w, Qt::Key_Space);
        }
        pex::clock::advance(0);
        QVERIFY(ui::boardOf(w).tile(40));
        QCOMPARE(focus(), static_cast<QWidget *>(ui::panel(w, "Panel1")));
        QCOMPARE(currentPosition(), 1);
        // The mark shows to a player who dealt by a key, not to one who clicked.
        const bool byKey = how != QLatin1String("mouse");
        const QImage img = board();
        QCOMPARE(markedAround(img, ui::boardOf(w).tile(1)->geometry()), byKey);
        QCOMPARE(marksOn(img), byKey ? 1 : 0);
        // The board is one Tab stop: Tab leaves it, and Shift+Tab finds the mark where it was.
        typeKey(w, Qt::Key_Tab);
        QVERIFY(focus() != ui::panel(w, "Panel1"));
        QCOMPARE(marksOn(board()), 0);
        typeKey(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget *>(ui::panel(w, "Panel1")));
        QCOMPARE(marksOn(board()), 1);
    }

    void arrowsWalkTheBoardAsItStands_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("positions"); // where the mark stands after each key
        const int l = Qt::Key_Left, r = Qt::Key_Right, u = Qt::Key_Up, d = Qt::Key_Down;
        const int home = Qt::Key_Home, end = Qt::Key_End;
        QTest::newRow("along the first row and on into the second")
            << QList<int>{ r, r, end, r, l, l } << QList<int>{ 2, 3, 8, 9, 8, 7 };
        QTest::newRow("down and up") << QList<int>{ d, d, d, d, d, u } << QList<int>{ 9, 17, 25, 33, 33, 25 };
        QTest::newRow("stays at the edges") << QList<int>{ l, u, home } << QList<int>{ 1, 1, 1 };
        QTest::newRow("row ends") << QList<int>{ d, end, home, end, d } << QList<int>{ 9, 16, 9, 16, 24 };
    }

    void arrowsWalkTheBoardAsItStands()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, positions);
        startByKey();
        for (int i = 0; i < keys.size(); ++i) {
            press(w, keys[i]);
            QCOMPARE(currentPosition(), positions[i]);
            QVERIFY(markedAround(board(), ui::boardOf(w).tile(positions[i])->geometry()));
        }
        QCOMPARE(marksOn(board()), 1);
        // Walking turns nothing.
        QVERIFY(sounds->texts().isEmpty());
        QVERIFY(ui::boardOf(w).game().awaitingFirstPick());
    }

    // Every edge and corner of the board, with tiles gone (a pair found at p takes p and p + 20): a
    // key that would leave the board leaves the mark where it is, never wrapping round.
    void arrowsAtEveryEdge_data()
    {
        QTest::addColumn<QList<int>>("gone"); // pairs found first (their first position)
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        const int l = Qt::Key_Left, r = Qt::Key_Right, u = Qt::Key_Up, d = Qt::Key_Down;
        const int home = Qt::Key_Home, end = Qt::Key_End;
        const QList<int> none;
        QTest::newRow("Right on the board's last tile") << none << 40 << r << 40;
        QTest::newRow("Right on the last tile left, 40 gone") << QList<int>{ 20 } << 39 << r << 39;
        QTest::newRow("Left on the board's first tile") << none << 1 << l << 1;
        QTest::newRow("Left on the first tile left, 1 gone") << QList<int>{ 1 } << 2 << l << 2;
        QTest::newRow("Right at a row's end: the next row's first") << none << 16 << r << 17;
        QTest::newRow("Right at a row's end, the next row's first gone") << QList<int>{ 9 } << 8 << r << 10;
        QTest::newRow("Left at a row's first: the row above's last") << none << 33 << l << 32;
        QTest::newRow("Left at a row's first, the row above's last gone") << QList<int>{ 8 } << 9 << l << 7;
        QTest::newRow("Up in row 1, top left") << none << 1 << u << 1;
        QTest::newRow("Up in row 1, top right") << none << 8 << u << 8;
        QTest::newRow("Down in row 5, bottom left") << none << 33 << d << 33;
        QTest::newRow("Down in row 5, bottom right") << none << 40 << d << 40;
        QTest::newRow("Down into row 5, its tile there gone") << QList<int>{ 17 } << 29 << d << 36;
        QTest::newRow("Up over an empty row") << QList<int>{ 9, 10, 11, 12, 13, 14, 15, 16 } << 20 << u << 4;
        QTest::newRow("Home, the row's first gone") << QList<int>{ 1 } << 5 << home << 2;
        QTest::newRow("End, the row's last gone") << QList<int>{ 20 } << 35 << end << 39;
        QTest::newRow("Home at the bottom right") << none << 40 << home << 33;
        QTest::newRow("End at the top left") << none << 1 << end << 8;
    }

    void arrowsAtEveryEdge()
    {
        QFETCH(QList<int>, gone);
        QFETCH(int, from);
        QFETCH(int, key);
        startByKey();
        for (int p : gone) {
            QTest::mouseClick(ui::boardOf(w).tile(p), Qt::LeftButton);
            QTest::mouseClick(ui::boardOf(w).tile(partner(p)), Qt::LeftButton);
            pex::clock::advance(0);
            QVERIFY(ui::boardOf(w).tile(p)->isHidden());
        }
        QVERIFY(walkTo(w, from));
        press(w, key);
        QTEST(currentPosition(), "to");
        QVERIFY(markedAround(board(), current()->geometry()));
        QCOMPARE(marksOn(board()), 1);
    }

    void spaceAndEnterPickAsAClickDoes()
    {
        startByKey(2);
        press(w, Qt::Key_Space);
        QCOMPARE(sounds->texts(), QStringList{ "CLICK async" });
        QCOMPARE(ui::boardOf(w).tile(1)->pictureName, QStringLiteral("A1"));
        // The face-up tile again: nothing, as a second click on it.
        press(w, Qt::Key_Return);
        QCOMPARE(sounds->texts().size(), 1);
        QVERIFY(!ui::boardOf(w).game().awaitingFirstPick());
        // Its partner, with Enter: the pair, found by the player to move.
        QVERIFY(walkTo(w, 21));
        press(w, Qt::Key_Enter);
        QCOMPARE(sounds->texts(), (QStringList{ "CLICK async", "TADA sync" }));
        QVERIFY(ui::boardOf(w).tile(1)->isHidden() && ui::boardOf(w).tile(21)->isHidden());
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("1"));
        // A miss: the turn passes as after clicks.
        press(w, Qt::Key_Space);
        press(w, Qt::Key_Right);
        press(w, Qt::Key_Space);
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("1"));
        QCOMPARE(ui::boardOf(w).game().currentPlayer(), +1);
    }

    void keysDuringAMissAreIgnoredAsClicksAre()
    {
        startByKey();
        press(w, Qt::Key_Space); // tile 1
        press(w, Qt::Key_Right);
        bool ignored = false;
        atMoment(pex::clock::now() + 250, this, [&] {
            // Inside the miss's half-second: a key on the next tile, as a click there, does nothing.
            typeKey(w, Qt::Key_Right);
            typeKey(w, Qt::Key_Space);
        });
        atMoment(pex::clock::now() + 260, this, [&] {
            ignored =
                ui::boardOf(w).tile(3)->pictureName == QLatin1String("null") && sounds->texts().size() == 2;
        });
        press(w, Qt::Key_Space); // tile 2: a miss
        QVERIFY(ignored);
        QCOMPARE(ui::boardOf(w).tile(3)->pictureName, QStringLiteral("null"));
        QCOMPARE(sounds->texts(), (QStringList{ "CLICK async", "FAIL async" }));
        QCOMPARE(currentPosition(), 3);
        // After it, the same key picks.
        press(w, Qt::Key_Space);
        QCOMPARE(ui::boardOf(w).tile(3)->pictureName, QStringLiteral("A3"));
    }

    void aHeldKeyActsOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }

    void aHeldKeyActsOnce()
    {
        // Held on the end picture, the key returns to idle; its repeats, now at "Играть", start
        // no new game.
        QFETCH(int, key);
        startByKey();
        QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        pex::clock::advance(0);
        QVERIFY(ui::image(w, "Image1")->isVisible());
        ui::panel(w, "Panel1")->setFocus(Qt::TabFocusReason);
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        QKeyEvent first(QEvent::KeyPress, key, Qt::NoModifier, text, false);
        QApplication::sendEvent(focus(), &first);
        pex::clock::advance(0);
        QVERIFY(idle());
        QCOMPARE(focus(), static_cast<QWidget *>(ui::button(w, "Button1")));
        for (int i = 0; i < 5; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, text, true);
            QApplication::sendEvent(focus(), &repeat);
            pex::clock::advance(30);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, false);
        QApplication::sendEvent(focus(), &release);
        pex::clock::advance(0);
        QVERIFY(idle());
        QVERIFY(!ui::boardOf(w).tile(1));
    }

    void theMarkMovesToTheNearestTileWhenAPairVanishes_data()
    {
        QTest::addColumn<int>("at");          // where the mark stands when its tile's pair is found
        QTest::addColumn<QList<int>>("gone"); // pairs found before (their first position)
        QTest::addColumn<int>("next");
        QTest::newRow("middle: the next one in the row") << 22 << QList<int>{} << 23;
        QTest::newRow("row end: back along the row") << 8 << QList<int>{} << 7;
        QTest::newRow("last tile") << 40 << QList<int>{} << 39;
        QTest::newRow("row neighbours gone: the one above") << 22 << QList<int>{ 1, 3 } << 14;
    }

    void theMarkMovesToTheNearestTileWhenAPairVanishes()
    {
        QFETCH(int, at);
        QFETCH(QList<int>, gone);
        QFETCH(int, next);
        startByKey();
        for (int p : gone) {
            QTest::mouseClick(ui::boardOf(w).tile(p), Qt::LeftButton);
            QTest::mouseClick(ui::boardOf(w).tile(partner(p)), Qt::LeftButton);
            pex::clock::advance(0);
        }
        // The mark went along with the clicks; the keys take it on from there.
        QVERIFY(walkTo(w, partner(at)));
        press(w, Qt::Key_Space);
        QVERIFY(walkTo(w, at));
        press(w, Qt::Key_Space);
        QVERIFY(ui::boardOf(w).tile(at)->isHidden());
        QCOMPARE(currentPosition(), next);
        QVERIFY(markedAround(board(), ui::boardOf(w).tile(next)->geometry()));
        QCOMPARE(marksOn(board()), 1);
    }

    void theMarkFollowsATileThatShifts()
    {
        // The harder difficulty; the first shift takes row 3, the next one row 1.
        deal->setRows({ 3, 1 });
        ui::radioGroup(w, "skill")->setItemIndex(1);
        startByKey();
        // The pair 4/24: the mark, on 24, goes to 23 at its left (25 is the next row's); row 3 shifts.
        QVERIFY(walkTo(w, 4));
        press(w, Qt::Key_Space);
        QVERIFY(walkTo(w, 24));
        QList<std::pair<int, int>> seen; // the tile's left edge and the mark's, during the shift
        const qint64 found = pex::clock::now();
        for (int t = 600; t <= 1100; t += 40)
            atMoment(found + t, this, [&] {
                if (current())
                    seen.append({ current()->x(), focusMark(w)->x() });
            });
        press(w, Qt::Key_Space);
        QCOMPARE(currentPosition(), 23);
        QVERIFY(seen.size() >= 10);
        for (const auto &[tile, mark] : seen)
            QCOMPARE(mark, tile - 3);
        QCOMPARE(seen.first().first > seen.last().first, true);
        QCOMPARE(ui::boardOf(w).tile(23)->x(),
                 20 + 38 * 5); // column 6 now, one to the left of its deal place
        QVERIFY(markedAround(board(), ui::boardOf(w).tile(23)->geometry()));
        // Row 3 stands as 18 ... 24, 17 now: the arrows follow the screen, not the positions.
        press(w, Qt::Key_Home);
        QCOMPARE(currentPosition(), 18);
        press(w, Qt::Key_End);
        QCOMPARE(currentPosition(), 17);
        press(w, Qt::Key_Right);
        QCOMPARE(currentPosition(), 25);
        press(w, Qt::Key_Up);
        QCOMPARE(currentPosition(), 18);
    }

    void theEndScreenAndBackToIdleFromTheKeyboard()
    {
        startByKey();
        // Finish from the keyboard: Tab back to "Закончить", Space.
        for (int i = 0; i < 10 && focus() != ui::button(w, "Button2"); ++i)
            typeKey(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), static_cast<QWidget *>(ui::button(w, "Button2")));
        press(w, Qt::Key_Space);
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QCOMPARE(marksOn(board()), 0);
        // The end picture takes Enter on the board as it takes a click: back to idle at once, and
        // the focus waits on "Играть" for the next game.
        ui::panel(w, "Panel1")->setFocus(Qt::TabFocusReason);
        press(w, Qt::Key_Return);
        QVERIFY(idle());
        QCOMPARE(focus(), static_cast<QWidget *>(ui::button(w, "Button1")));
        QVERIFY(!(ui::panel(w, "Panel1")->focusPolicy() & Qt::TabFocus));
        pex::clock::advance(4000);
        QVERIFY(idle());
    }

    void aWholeGameByKeyboard()
    {
        ModalWatcher records; // a result for the records: their window opens, and is closed
        startByKey();
        for (int n = 1; n <= 20; ++n) {
            QVERIFY(walkTo(w, n));
            press(w, Qt::Key_Space);
            QVERIFY(walkTo(w, n + 20));
            press(w, Qt::Key_Space);
        }
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("0"));
        QCOMPARE(ui::boardOf(w).game().hits(-1), 20);
        QVERIFY(!focusMark(w)->isVisible());
    }

    // Last: it ends the program.
    void ctrlQEndsTheProgram()
    {
        startByKey();
        QTimer::singleShot(0, this, [this] { typeKey(w, Qt::Key_Q, Qt::ControlModifier); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(pex::terminating());
        QVERIFY(clock.elapsed() < 3000);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
