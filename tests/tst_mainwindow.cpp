// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window: idle and playing layouts, every control's place and every label's looks as
// drawn, the deal and its chance, the end screen's three seconds, error boxes, pause() and the
// program's end. The window's timers run on the virtual clock, except where a test says otherwise.
#include "app/mainwindow.h"
#include "game/board.h"
#include "game/pause.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"
#include "support/controls.h"
#include "support/formfixture.h"
#include "support/gameclock.h"
#include "support/gametable.h"
#include "support/gamewindow.h"
#include "support/modals.h"
#include "support/pixels.h"
#include "support/rowheads.h"
#include "support/soundlog.h"
#include "ticker/secretpanel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QPainter>
#include <QTest>

namespace
{

// Tests that need the real clock: pause() as the program has it, and the program's end from inside
// a real modal loop.
const QStringList kOnTheRealClock = { "pauseOnTheRealClock", "exitDuringAPauseAndAModalWindow" };

QImage rgb(const QImage &img)
{
    return img.convertToFormat(QImage::Format_RGB32);
}

// A label's text as it should look: in that font and colour, on that paper (or on what lies behind
// the label, when it has none), aligned so in the label's box.
QImage drawnText(const QImage &behind, const QString &text, const QFont &font, const QColor &ink,
                 const QColor &paper, Qt::Alignment alignment)
{
    QImage img = behind.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    if (paper.isValid())
        p.fillRect(img.rect(), paper);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(img.rect(), int(alignment), text);
    p.end();
    return rgb(img);
}

} // namespace

class TestMainWindow : public QObject, protected GameTable
{
    Q_OBJECT
    pex::MainWindow *w = nullptr;

    QWidget *control(const char *name) { return w->findChild<QWidget *>(QLatin1String(name)); }

    // Which of the layout table's controls a player can see.
    QStringList visibleControls()
    {
        static const char *names[] = { "Button1", "Button2", "Button5",  "Button6", "Button7",
                                       "Button8", "Button9", "Button10", "skill",   "colvo",
                                       "nabor",   "Label1",  "Label2",   "Label5",  "Label6",
                                       "Label7",  "Label8",  "Label9",   "Label10", "Label11",
                                       "Label12", "Label13", "Image1",   "sp",      "Panel1" };
        QStringList out;
        for (const char *n : names)
            if (control(n)->isVisible())
                out << QLatin1String(n);
        return out;
    }

    int tileCount() const
    {
        return int(ui::panel(w, "Panel1")
                       ->findChildren<pex::Image *>(QRegularExpression(QStringLiteral("^Tile")))
                       .size());
    }

    // A two-player game of Anna and Boris on the pinned board, Anna to move.
    void startTwoPlayerGame()
    {
        ui::edit(w, "Edit1")->setTextByCode(QStringLiteral("Anna"));
        ui::edit(w, "Edit2")->setTextByCode(QStringLiteral("Boris"));
        QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        QVERIFY(ui::boardOf(w).tile(40));
    }

    // The player to move finds every pair; returns when the last fanfare has ended.
    void playToTheEnd()
    {
        for (int n = 1; n <= 20; ++n) {
            QTest::mouseClick(ui::boardOf(w).tile(n), Qt::LeftButton);
            pex::clock::advance(0);
            QTest::mouseClick(ui::boardOf(w).tile(n + 20), Qt::LeftButton);
            pex::clock::advance(0);
        }
        QVERIFY(ui::image(w, "Image1")->isVisible());
    }

    bool idle() const
    {
        return ui::button(w, "Button1")->isVisible() && !ui::image(w, "Image1")->isVisible() &&
               ui::ticker(w)->isVisible();
    }

    // A row of the table of controls: its place (a size of 0 x 0: sized to its text), its caption and
    // its hint; for a label also how it is drawn, and when it can be seen.
    void control(const char *name, QRect geometry, const QString &caption, const QString &hint)
    {
        QTest::newRow(name) << name << geometry << caption << hint << QString() << QString() << QColor()
                            << QColor() << 0 << QString();
    }
    void label(const char *name, QRect geometry, const QString &caption, const char *shownIn,
               const QString &shows, const QString &face, int pixels, const QColor &ink, const QColor &paper,
               Qt::Alignment align)
    {
        QTest::newRow(name) << name << geometry << caption << QString() << QString::fromLatin1(shownIn)
                            << shows << QColor(ink) << QColor(paper) << int(align)
                            << QStringLiteral("%1/%2").arg(face).arg(pixels);
    }

private Q_SLOTS:
    void init()
    {
        w = openTable(kHalvesBoard, !kOnTheRealClock.contains(QLatin1String(QTest::currentTestFunction())));
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void idleLayoutAtStart()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Pexilon"));
        QCOMPARE(w->size(), QSize(342, 398));
        QCOMPARE(visibleControls(),
                 QStringList({ "Button1", "Button5", "Button6", "Button7", "Button8", "Button9", "Button10",
                               "skill", "colvo", "nabor", "sp", "Panel1" }));
        // The defaults of a first start: one player, easy, the first picture set, the default names.
        QVERIFY(ui::radioButton(w, "RadioButton1")->isChecked());
        QVERIFY(!ui::radioButton(w, "RadioButton2")->isChecked());
        QVERIFY(ui::radioGroup(w, "skill")->item(0)->isChecked());
        QVERIFY(ui::radioGroup(w, "nabor")->item(0)->isChecked());
        QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("Player1"));
        QCOMPARE(ui::edit(w, "Edit1")->text(), QStringLiteral("Player1"));
        QCOMPARE(ui::edit(w, "Edit2")->text(), QStringLiteral("Player2"));
        QVERIFY(ui::edit(w, "Edit3")->isEnabled() && !ui::edit(w, "Edit1")->isEnabled() &&
                !ui::edit(w, "Edit2")->isEnabled());
        // A first start writes no settings but creates the records file.
        QVERIFY(!QFile::exists(fx->path(QStringLiteral("data.ini"))));
        QCOMPARE(QFileInfo(fx->path(QStringLiteral("score.dat"))).size(), 804);
    }

    // Every control of the window at its place with its caption and hint; every label drawn as a
    // player sees it, in its font, size and colours, at a moment it is shown.
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption"); // at start
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shownIn"); // "two players": while Anna is to move; "end": Anna has won
        QTest::addColumn<QString>("shows");   // the caption there
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("paper"); // invalid: none, what lies behind shows
        QTest::addColumn<int>("align");
        QTest::addColumn<QString>("font"); // face/pixels
        control("Button7", QRect(2, 8, 80, 22), "Сначала", "Бегучка сначала");
        control("Button6", QRect(88, 8, 80, 22), "Помощь", "Справка");
        control("Button5", QRect(174, 8, 80, 22), "Авторы", "Творители программы");
        control("Button8", QRect(260, 7, 80, 22), "Просмотр", "Просмотр набора");
        control("Button9", QRect(121, 40, 93, 24), "Выход", "Выход из программы");
        control("Button10", QRect(233, 40, 93, 22), "Рекорды", "");
        control("Button1", QRect(121, 69, 93, 24), "Играть", "Начать игру");
        control("Button2", QRect(121, 69, 93, 24), "Закончить", "Закончить игру");
        control("colvo", QRect(9, 35, 101, 129), "Игроки", "Кол-во играков");
        control("skill", QRect(121, 99, 93, 65), "Сложность", "Сложность");
        control("nabor", QRect(225, 66, 107, 98), "Набор картинок", "Набор картинок");
        control("Edit3", QRect(24, 31, 72, 21), "Player1", "");
        control("Edit1", QRect(24, 73, 72, 21), "Player1", "");
        control("Edit2", QRect(24, 98, 72, 21), "Player2", "");
        control("RadioButton1", QRect(4, 15, 66, 17), "1 игрок", "");
        control("RadioButton2", QRect(4, 57, 66, 17), "2 игрока", "");
        const QColor text = pex::colors::clWindowText(), face = pex::colors::clBtnFace();
        const QColor aqua(0, 255, 255), maroon(128, 0, 0), sky(166, 202, 240), yellow(255, 255, 0);
        const QString sans = QStringLiteral("MS Sans Serif"), serif = QStringLiteral("MS Serif");
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, centre = Qt::AlignCenter;
        const Qt::Alignment centreTop = Qt::AlignHCenter | Qt::AlignTop;
        // The captions in the window's text colour, the counters aqua, each sized to its text.
        label("Label1", QRect(234, 144, 0, 0), "Промахов:", "two players", "Промахов:", sans, 13, text, face,
              left);
        label("Label2", QRect(308, 144, 0, 0), "0", "two players", "0", sans, 13, aqua, face, left);
        label("Label6", QRect(226, 129, 77, 16), "Попаданий:", "two players", "Попаданий:", sans, 13, text,
              face, centreTop);
        label("Label7", QRect(308, 129, 0, 0), "0", "two players", "0", sans, 13, aqua, face, left);
        label("Label8", QRect(30, 144, 0, 0), "Промахов:", "two players", "Промахов:", sans, 13, text, face,
              left);
        label("Label9", QRect(104, 144, 0, 0), "0", "two players", "0", sans, 13, aqua, face, left);
        label("Label11", QRect(22, 129, 77, 16), "Попаданий:", "two players", "Попаданий:", sans, 13, text,
              face, centreTop);
        label("Label12", QRect(104, 129, 0, 0), "0", "two players", "0", sans, 13, aqua, face, left);
        // The names maroon and centred in their boxes, the box of the player to move sky blue.
        label("Label10", QRect(9, 107, 119, 20), "", "two players", "Anna", sans, 16, maroon, sky, centre);
        label("Label5", QRect(213, 107, 119, 20), "", "two players", "Boris", sans, 16, maroon, face, centre);
        // The winner line, yellow over the end picture.
        label("Label13", QRect(4, 132, 333, 36), "Победитель:", "end", "Победитель: Anna", serif, 24, yellow,
              QColor(), centre);
        // The end picture takes the size of its picture there and covers the board.
        QTest::newRow("Image1") << "Image1" << QRect(0, 0, 105, 105) << ""
                                << ""
                                << "end"
                                << "END2" << QColor() << QColor() << 0 << QString();
        control("Panel1", QRect(0, 169, 340, 225), "", "");
        control("sp", QRect(0, 0, 340, 225), "", "");
    }

    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, shownIn);
        QFETCH(QString, shows);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);
        QFETCH(int, align);
        QFETCH(QString, font);
        QWidget *c = w->findChild<QWidget *>(name);
        QVERIFY(c);
        if (geometry.isEmpty())
            QCOMPARE(c->pos(), geometry.topLeft());
        else
            QCOMPARE(c->geometry(), geometry);
        QString shown;
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            shown = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            shown = g->title();
        else if (auto *e = qobject_cast<QLineEdit *>(c))
            shown = e->text();
        else if (auto *l = qobject_cast<QLabel *>(c))
            shown = l->text();
        QCOMPARE(shown, caption);
        QCOMPARE(c->toolTip(), hint);
        if (shownIn.isEmpty())
            return;

        // Where the player sees it.
        startTwoPlayerGame();
        if (shownIn == QLatin1String("end"))
            playToTheEnd();
        QVERIFY(c->isVisible());
        if (name == QLatin1String("Image1")) {
            QCOMPARE(c->geometry(), QRect(0, 0, 340, 226));
            ui::label(w, "Label13")->hide();
            const QImage board = rgb(ui::panel(w, "Panel1")->grab().toImage());
            const QImage picture = rgb(pex::res::bitmap(shows));
            QCOMPARE(board.copy(0, 0, 340, 225), picture.copy(0, 0, 340, 225));
            return;
        }
        auto *l = qobject_cast<pex::Label *>(c);
        QVERIFY(l);
        QCOMPARE(l->text(), shows);
        const QStringList faceAndSize = font.split(QLatin1Char('/'));
        const QFont expected = pex::pixelFont(faceAndSize[0], faceAndSize[1].toInt());
        // The face and size the label is drawn in, as the font system resolves them.
        const QFontInfo used(l->font());
        QCOMPARE(used.family(), QFontInfo(expected).family());
        QCOMPARE(used.pixelSize(), faceAndSize[1].toInt());
        if (geometry.isEmpty()) { // sized to its text, widening with its number
            QVERIFY(l->width() >= QFontMetrics(expected).horizontalAdvance(shows));
            QVERIFY(l->height() >= QFontMetrics(expected).height());
        }
        // What the window shows there, against the text drawn in the expected face, size, ink and
        // paper over what lies behind the label.
        const QRect box(l->mapTo(w, QPoint(0, 0)), l->size());
        const QImage seen = rgb(w->grab(box).toImage());
        l->hide();
        const QImage behind = rgb(w->grab(box).toImage());
        l->show();
        const QImage wanted = drawnText(behind, shows, expected, ink, paper, Qt::Alignment(align));
        QVERIFY2(seen == wanted, qPrintable(firstDifference(seen, wanted)));
        // And there is text: not the bare paper.
        QVERIFY(seen != drawnText(behind, QString(), expected, ink, paper, Qt::Alignment(align)));
    }

    void speedButtonsTakeFocusFromTabOnlyAndShowAPicture()
    {
        for (auto *b : w->findChildren<pex::SpeedButton *>()) {
            QCOMPARE(b->focusPolicy(), Qt::TabFocus);
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        }
    }

    void focusOrder()
    {
        // From the top left to the bottom right; a radio group is one stop, at its selected item.
        QList<QWidget *> expected;
        expected << ui::button(w, "Button6") << ui::button(w, "Button5") << ui::button(w, "Button8")
                 << ui::radioButton(w, "RadioButton1") << ui::edit(w, "Edit3") << ui::edit(w, "Edit1")
                 << ui::edit(w, "Edit2") << ui::button(w, "Button9") << ui::button(w, "Button10")
                 << ui::button(w, "Button1") << ui::button(w, "Button2")
                 << ui::radioGroup(w, "nabor")->item(0) << ui::radioGroup(w, "skill")->item(0)
                 << ui::button(w, "Button7");
        QWidget *at = ui::button(w, "Button7");
        for (QWidget *next : expected) {
            do
                at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus));
            QCOMPARE(at->objectName(), next->objectName());
        }
    }

    void playingLayouts_data()
    {
        QTest::addColumn<bool>("twoPlayers");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("one player") << false
                                    << QStringList({ "Button2", "Button5", "Button6", "Button9", "Label1",
                                                     "Label2", "Panel1" });
        QTest::newRow("two players") << true
                                     << QStringList({ "Button2", "Button5", "Button6", "Button9", "Label1",
                                                      "Label2", "Label5", "Label6", "Label7", "Label8",
                                                      "Label9", "Label10", "Label11", "Label12", "Panel1" });
    }

    void playingLayouts()
    {
        QFETCH(bool, twoPlayers);
        QFETCH(QStringList, visible);
        if (twoPlayers)
            QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        QCOMPARE(visibleControls(), visible);
        QCOMPARE(tileCount(), 40);
        QCOMPARE(ui::label(w, "Label1")->text(), QStringLiteral("Промахов:"));
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("0"));
        if (twoPlayers) {
            QCOMPARE(ui::label(w, "Label10")->text(), QStringLiteral("Player1"));
            QCOMPARE(ui::label(w, "Label5")->text(), QStringLiteral("Player2"));
            QCOMPARE(ui::label(w, "Label10")->palette().color(QPalette::Window), QColor(166, 202, 240));
            QCOMPARE(ui::label(w, "Label5")->palette().color(QPalette::Window), pex::colors::clBtnFace());
        }
    }

    void tilesAndStateAfterADeal()
    {
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        const struct {
            int position;
            QPoint at;
        } places[] = { { 1, { 20, 20 } }, { 8, { 286, 20 } }, { 9, { 20, 58 } }, { 40, { 286, 172 } } };
        for (const auto &p : places) {
            pex::Image *tile = ui::boardOf(w).tile(p.position);
            QVERIFY(tile);
            QCOMPARE(tile->parentWidget(), ui::panel(w, "Panel1"));
            QCOMPARE(tile->geometry(), QRect(p.at, QSize(34, 34)));
            QCOMPARE(ui::boardOf(w).placeOf(tile), p.position);
            QCOMPARE(tile->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(tile->isVisible());
        }
        // Every tile shows the back: what the window shows at a tile is the "null" bitmap.
        const QImage shot = ui::panel(w, "Panel1")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage back = pex::res::bitmap(QStringLiteral("null")).convertToFormat(QImage::Format_RGB32);
        for (int i = 1; i <= 40; ++i)
            QCOMPARE(shot.copy(ui::boardOf(w).tile(i)->geometry()), back);
        QCOMPARE(ui::boardOf(w).game().pairsLeft(), 20);
        QCOMPARE(ui::boardOf(w).game().currentPlayer(), -1);
        QCOMPARE(ui::boardOf(w).game().misses(-1) + ui::boardOf(w).game().misses(1) +
                     ui::boardOf(w).game().hits(-1) + ui::boardOf(w).game().hits(1),
                 0);
        QCOMPARE(rowHeads(ui::boardOf(w).game()), (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
        QVERIFY(ui::boardOf(w).game().awaitingFirstPick() && ui::boardOf(w).game().inputEnabled());
        QCOMPARE(ui::ticker(w)->interval(), 0);
    }

    void secondTwoPlayerGameStartsWithTheFirstPlayer()
    {
        QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        // Let the second player be to move when the game is finished.
        ui::label(w, "Label5")->setColor(QColor(166, 202, 240));
        ui::label(w, "Label10")->setColor(pex::colors::clBtnFace());
        QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        Q_EMIT ui::timer(w, "Timer1")->timeout();
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        QCOMPARE(ui::label(w, "Label10")->palette().color(QPalette::Window), QColor(166, 202, 240));
        QCOMPARE(ui::label(w, "Label5")->palette().color(QPalette::Window), pex::colors::clBtnFace());
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "File not found"
                                << "File not found.";
        QTest::newRow("digit") << "I/O error 5"
                               << "I/O error 5.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("bang") << "Ничья!!!"
                              << "Ничья!!!";
        QTest::newRow("bracket") << "(x)"
                                 << "(x)";
        QTest::newRow("cyrillic") << "Ошибка"
                                  << "Ошибка.";
    }

    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ErrorBoxWatcher boxes;
        // A handler that raises: its later steps do not run, what it changed stays changed.
        int steps = 0;
        QTimer source;
        connect(&source, &QTimer::timeout, this, pex::guarded([&] {
            ++steps;
            throw pex::Error(message);
            ++steps;
        }));
        source.setSingleShot(true);
        source.start(0);
        QTRY_COMPARE(boxes.texts(), QStringList{ shown });
        QCOMPARE(boxes.captions(), QStringList{ QStringLiteral("tst_mainwindow") });
        QCOMPARE(steps, 1);
        // The loop goes on: the window still handles its buttons.
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        QCOMPARE(tileCount(), 40);
    }

    // The end screen lasts three seconds from its start, after the last pair as after Finish.
    void endScreenLastsThreeSeconds_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("the last pair") << "last pair";
        QTest::newRow("Finish") << "finish";
    }

    void endScreenLastsThreeSeconds()
    {
        QFETCH(QString, end);
        startTwoPlayerGame();
        qint64 start = 0;
        if (end == QLatin1String("finish")) {
            pex::clock::advance(5000); // a game that has gone on for a while
            start = pex::clock::now();
            QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        } else {
            playToTheEnd();
            start = sounds->sounds().last().at + sounds->sounds().last().lengthMs;
            QCOMPARE(pex::clock::now(), start);
        }
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QVERIFY(ui::timer(w, "Timer1")->isActive());
        pex::clock::advanceTo(start + 2999);
        QVERIFY2(ui::image(w, "Image1")->isVisible() && ui::button(w, "Button5")->isVisible() &&
                     !ui::button(w, "Button1")->isVisible(),
                 "back to idle before three seconds");
        pex::clock::advanceTo(start + 3000);
        QVERIFY2(idle(), "not back to idle after three seconds");
        QVERIFY(!ui::timer(w, "Timer1")->isActive());
        QCOMPARE(tileCount(), 0);
        // Once: the window stays idle.
        pex::clock::advance(10000);
        QVERIFY(idle());
    }

    void aFixedDeal_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("taken");
        QString ordered;
        for (int i = 1; i <= 40; ++i)
            ordered += QString::number((i + 1) / 2) + QLatin1Char(' ');
        QTest::newRow("in a line") << ordered << true;
        QTest::newRow("as the board shows it") << QString::fromLatin1(kHalvesBoard) << true;
        QTest::newRow("39 numbers") << ordered.section(QLatin1Char(' '), 1) << false;
        QTest::newRow("41 numbers") << ordered + QStringLiteral("1") << false;
        QTest::newRow("a picture three times") << ordered.replace(0, 1, QStringLiteral("2")) << false;
        QTest::newRow("picture 0") << QStringLiteral("0 0 ") + ordered.section(QLatin1Char(' '), 2) << false;
        QTest::newRow("picture 21") << ordered.section(QLatin1Char(' '), 0, 37) + QStringLiteral(" 21 21")
                                    << false;
        QTest::newRow("not a number") << QStringLiteral("x ") + ordered.section(QLatin1Char(' '), 1) << false;
    }

    // A fixed deal is what the board deals, position 1 first; one that does not hold each picture
    // twice is refused and the deal before stays.
    void aFixedDeal()
    {
        QFETCH(QString, layout);
        QFETCH(bool, taken);
        QCOMPARE(layoutFromText(layout).has_value(), taken);
        if (taken) {
            w = openTable(qPrintable(layout));
            w->show();
        }
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        const QStringList expected =
            (taken ? layout : QString::fromLatin1(kHalvesBoard))
                .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (int p = 1; p <= 40; ++p) {
            QCOMPARE(ui::boardOf(w).game().picture(p), expected[p - 1].toInt());
            // The face a player turns up there.
            QTest::mouseClick(ui::boardOf(w).tile(p), Qt::LeftButton);
            pex::clock::advance(0);
            QCOMPARE(ui::boardOf(w).tile(p)->pictureName, QStringLiteral("A") + expected[p - 1]);
            QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton); // each tile in a game of its own
            QTest::mouseClick(ui::image(w, "Image1"), Qt::LeftButton);
            QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        }
    }

    // pause() as the program has it, on the real clock: it handles events while it waits, lasts its
    // time, nests, and pause(0) handles nothing.
    void pauseOnTheRealClock()
    {
        QVERIFY(!pex::clock::isVirtual());
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(10);
        QElapsedTimer clock;
        clock.start();
        pex::pause(200);
        // The wait counts whole milliseconds of the game's clock, begun at another moment than this
        // one: measured here it may end up to a millisecond short.
        QVERIFY(clock.elapsed() >= 199);
        QVERIFY(ticks >= 5);
        // A nested pause inside the wait.
        QTimer::singleShot(20, this, [] { pex::pause(50); });
        clock.restart();
        pex::pause(100);
        QVERIFY(clock.elapsed() >= 99);
        // pause(0) returns at once and processes nothing.
        bool ran = false;
        QTimer::singleShot(0, this, [&] { ran = true; });
        pex::pause(0);
        QVERIFY(!ran);
        // The game's own timers run on it as QTimers do.
        pex::Timer t;
        t.setSingleShot(true);
        bool fired = false;
        connect(&t, &pex::Timer::timeout, this, [&] { fired = true; });
        clock.restart();
        t.start(30);
        QTRY_VERIFY(fired);
        QVERIFY(clock.elapsed() >= 29);
    }

    // The same on the virtual clock, to the millisecond: timers fire at their moments inside the
    // wait, a nested wait ends inside the outer one, and the outer one still lasts its whole time.
    void pauseOnTheVirtualClock()
    {
        QVERIFY(pex::clock::isVirtual());
        QList<qint64> ticks;
        pex::Timer timer;
        connect(&timer, &pex::Timer::timeout, this, [&] { ticks << pex::clock::now(); });
        const qint64 start = pex::clock::now();
        timer.start(10);
        pex::pause(200);
        QCOMPARE(pex::clock::now(), start + 200);
        QCOMPARE(ticks.size(), 20);
        QCOMPARE(ticks.first(), start + 10);
        QCOMPARE(ticks.last(), start + 200);
        timer.stop();
        // A nested pause inside the wait, and one that outlasts it.
        QList<qint64> ends;
        pex::Timer::singleShot(20, this, [&] {
            pex::pause(50);
            ends << pex::clock::now();
        });
        pex::pause(100);
        ends << pex::clock::now();
        QCOMPARE(ends, QList<qint64>({ start + 270, start + 300 }));
        pex::Timer::singleShot(20, this, [&] {
            pex::pause(150);
            ends << pex::clock::now();
        });
        pex::pause(100);
        ends << pex::clock::now();
        QCOMPARE(ends.mid(2), QList<qint64>({ start + 470, start + 470 }));
        // pause(0) returns at once and processes nothing, not even what is due.
        bool ran = false;
        pex::Timer::singleShot(0, this, [&] { ran = true; });
        pex::pause(0);
        QVERIFY(!ran);
        pex::clock::advance(0);
        QVERIFY(ran);
    }

    void modalWindowIsDestroyedAlsoWhenShowingRaised()
    {
        ErrorBoxWatcher boxes;
        struct Raising : QDialog {
            int exec() override { throw pex::Error(QStringLiteral("broken")); }
        };
        QPointer<QDialog> seen;
        pex::showModalWindow([&] {
            auto *d = new Raising;
            seen = d;
            return d;
        });
        QVERIFY(seen.isNull());
        QCOMPARE(boxes.texts(), QStringList{ QStringLiteral("broken.") });
    }

    // The program's end comes last: it ends the event loops for good.
    void exitDuringAPauseAndAModalWindow()
    {
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        QElapsedTimer clock;
        bool pauseReturned = false, modalReturned = false;
        QTimer::singleShot(0, this, [&] {
            // A modal window opened from inside a wait, and the close box pressed behind it.
            QTimer::singleShot(0, this, [&] {
                pex::showModalWindow([] { return new QDialog; });
                modalReturned = true;
            });
            QTimer::singleShot(50, this, [&] { w->close(); });
            pex::pause(5000);
            pauseReturned = true;
        });
        clock.start();
        const int code = QApplication::exec();
        QCOMPARE(code, 0);
        QVERIFY(pauseReturned && modalReturned);
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(pex::terminating());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
