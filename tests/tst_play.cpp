// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Playing: picks, pairs and misses, their sounds, turns, the row shift, the game end and the return
// to idle, all driven through clicks on the board as a player makes them.
//
// The game runs on the virtual clock with a pinned deal: a click scheduled at a moment comes at
// exactly that moment (inside a miss's half-second, inside a row shift), the fanfare lasts its
// length without handling any event, and a whole game takes no real time.
#include "app/mainwindow.h"
#include "game/board.h"
#include "support/controls.h"
#include "support/filetools.h"
#include "support/formfixture.h"
#include "support/gameclock.h"
#include "support/gametable.h"
#include "support/gamewindow.h"
#include "support/modals.h"
#include "support/rowheads.h"
#include "support/soundlog.h"
#include "ticker/secretpanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace
{

// The deal of every game here: pictures 1 to 8 stand one above the other in rows 1 and 2, 9 to 16
// in rows 3 and 4, and row 5 holds 17 to 20 twice.
const char *const kBoard = " 1  2  3  4  5  6  7  8\n"
                           " 1  2  3  4  5  6  7  8\n"
                           " 9 10 11 12 13 14 15 16\n"
                           " 9 10 11 12 13 14 15 16\n"
                           "17 18 19 20 17 18 19 20\n";

// The two positions of a picture on kBoard, read from the board's text.
std::pair<int, int> pairOf(int picture)
{
    const QStringList numbers =
        QString::fromLatin1(kBoard).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    int first = 0;
    for (int p = 1; p <= 40; ++p)
        if (numbers[p - 1].toInt() == picture) {
            if (first)
                return { first, p };
            first = p;
        }
    return { 0, 0 };
}

int pictureAt(int position)
{
    for (int n = 1; n <= 20; ++n) {
        const auto [a, b] = pairOf(n);
        if (a == position || b == position)
            return n;
    }
    return 0;
}

} // namespace

class TestPlay : public QObject, protected GameTable
{
    Q_OBJECT
    std::unique_ptr<ModalWatcher> recordsCloser;
    pex::MainWindow *w = nullptr;

    // Handles what the click set off, at this moment: the whole handling, its waits included.
    void click(QWidget *c)
    {
        QTest::mouseClick(c, Qt::LeftButton);
        pex::clock::advance(0);
    }
    void clickTile(int position) { click(ui::boardOf(w).tile(position)); }
    // A click on the tile ms from now, wherever the game is by then.
    void clickTileLater(int ms, int position)
    {
        pex::Timer::singleShot(ms, this, [this, position] {
            if (ui::boardOf(w).tile(position))
                QTest::mouseClick(ui::boardOf(w).tile(position), Qt::LeftButton);
        });
    }
    void clickLater(int ms, QWidget *c)
    {
        pex::Timer::singleShot(ms, this, [c = QPointer<QWidget>(c)] {
            if (c)
                QTest::mouseClick(c, Qt::LeftButton);
        });
    }

    bool onBoard(int p) const { return ui::boardOf(w).tile(p) && ui::boardOf(w).tile(p)->isVisible(); }
    // What a player sees on a tile: the name of the picture it shows.
    QString shown(int p) const { return ui::boardOf(w).tile(p)->pictureName.toUpper(); }
    QString face(int p) const { return QStringLiteral("A%1").arg(pictureAt(p)); }

    // The first picture still on the board, and the one after it.
    int nextPicture(int after = 0) const
    {
        for (int n = after + 1; n <= 20; ++n)
            if (onBoard(pairOf(n).first))
                return n;
        return 0;
    }
    void makePair()
    {
        const int n = nextPicture();
        QVERIFY(n);
        clickTile(pairOf(n).first);
        clickTile(pairOf(n).second);
    }
    void makeMiss()
    {
        const int n = nextPicture(), m = nextPicture(n);
        QVERIFY(n && m);
        clickTile(pairOf(n).first);
        clickTile(pairOf(m).first);
    }
    // Plays a script: "p" a pair, "m" a miss, each with an optional count ("12p m 8p").
    void play(const QString &script)
    {
        for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int n = token.size() > 1 ? token.chopped(1).toInt() : 1;
            for (int i = 0; i < n; ++i) {
                if (token.endsWith(QLatin1Char('p')))
                    makePair();
                else
                    makeMiss();
            }
        }
    }

    // Every tile stands in the column that its row's head gives it, at its row's top.
    void checkRowsConsistent()
    {
        for (int p = 1; p <= 40; ++p) {
            const int r = (p - 1) / 8 + 1;
            int k = p - ui::boardOf(w).game().rowHead(r);
            if (k < 0)
                k += 8;
            QCOMPARE(ui::boardOf(w).tile(p)->pos(), QPoint(20 + 38 * k, 20 + 38 * (r - 1)));
        }
    }

    // The left edges of a row's tiles, position order.
    QList<int> rowLefts(int row) const
    {
        QList<int> out;
        for (int p = (row - 1) * 8 + 1; p <= row * 8; ++p)
            out << ui::boardOf(w).tile(p)->x();
        return out;
    }

    QColor background(pex::Label *l) { return l->palette().color(QPalette::Window); }

    void startGame(int players, bool hard = false)
    {
        if (players == 2)
            QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        if (hard)
            QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        QCOMPARE(ui::boardOf(w).tile(40)->parentWidget(), ui::panel(w, "Panel1"));
        // The deal is the one pinned.
        for (int p = 1; p <= 40; ++p)
            QCOMPARE(ui::boardOf(w).game().picture(p), pictureAt(p));
        sounds->clear();
    }

    bool idle() const
    {
        return ui::button(w, "Button1")->isVisible() && !ui::image(w, "Image1")->isVisible() &&
               ui::ticker(w)->isVisible();
    }

    // The moment the last sound heard has ended.
    qint64 lastSoundEnd() const
    {
        const HeardSound &s = sounds->sounds().last();
        return s.at + (s.mode == pex::PlayMode::Sync ? s.lengthMs : 0);
    }

    // The end screen stays exactly 3000 ms from its start, then the window is idle.
    void checkEndScreenFrom(qint64 start)
    {
        QVERIFY(!idle());
        pex::clock::advanceTo(start + 2999);
        QVERIFY2(!idle(), "back to idle before three seconds");
        QVERIFY(ui::image(w, "Image1")->isVisible());
        pex::clock::advanceTo(start + 3000);
        QVERIFY2(idle(), "not back to idle at three seconds");
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!ui::boardOf(w).tile(i));
    }

private Q_SLOTS:
    void init()
    {
        w = openTable(kBoard);
        QVERIFY(w);
        // A records window opened by a game's end is closed at once; its own tests are elsewhere.
        recordsCloser = std::make_unique<ModalWatcher>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void cleanup()
    {
        fx.reset();
        recordsCloser.reset();
        closeTable();
    }

    void firstPickShowsTheFace()
    {
        startGame(1);
        clickTile(5);
        QCOMPARE(shown(5), face(5));
        QVERIFY(!ui::boardOf(w).game().awaitingFirstPick());
        // The same tile again changes nothing: no sound, no count, the game still waits for the second.
        clickTile(5);
        QCOMPARE(shown(5), face(5));
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("0"));
        QVERIFY(!ui::boardOf(w).game().awaitingFirstPick() && ui::boardOf(w).game().inputEnabled());
        QCOMPARE(sounds->texts(), QStringList{ "CLICK async" });
        // Another picture: a miss against tile 5.
        clickTile(6);
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("1"));
        QCOMPARE(shown(5), QStringLiteral("NULL"));
        QCOMPARE(shown(6), QStringLiteral("NULL"));
    }

    // What a player hears, and when, from the moment of the move's first click.
    void soundsOfAMove_data()
    {
        QTest::addColumn<QString>("clicks"); // positions clicked at moment 0, in order
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<QList<qint64>>("at");
        QTest::newRow("first pick") << "1" << QStringList{ "CLICK async" } << QList<qint64>{ 0 };
        // The fanfare after the 30 ms in which the second face is drawn, played to its end.
        QTest::newRow("pair") << "1 9" << QStringList{ "CLICK async", "TADA sync" } << QList<qint64>{ 0, 30 };
        QTest::newRow("miss") << "1 2" << QStringList{ "CLICK async", "FAIL async" } << QList<qint64>{ 0, 0 };
        QTest::newRow("first tile again") << "1 1" << QStringList{ "CLICK async" } << QList<qint64>{ 0 };
        // A click during the miss's half-second is not a pick: no sound.
        QTest::newRow("miss, then a tile in its pause")
            << "1 2 3" << QStringList{ "CLICK async", "FAIL async" } << QList<qint64>{ 0, 0 };
    }

    void soundsOfAMove()
    {
        QFETCH(QString, clicks);
        QFETCH(QStringList, heard);
        QFETCH(QList<qint64>, at);
        startGame(1);
        const qint64 start = pex::clock::now();
        const QStringList positions = clicks.split(QLatin1Char(' '));
        // All clicks come at the first moment; those after a miss fall into its pause.
        for (int i = 1; i < positions.size(); ++i)
            clickTileLater(0, positions[i].toInt());
        clickTile(positions[0].toInt());
        pex::clock::advance(2000);
        QCOMPARE(sounds->texts(), heard);
        QList<qint64> moments;
        for (const HeardSound &s : sounds->sounds())
            moments << s.at - start;
        QCOMPARE(moments, at);
    }

    // The fanfare plays to its end with both faces on screen, and nothing is handled meanwhile: a
    // click made during it is handled after it, as the first pick of the next move.
    void theFanfareHoldsEverythingUntilItEnds()
    {
        startGame(1);
        const int a = pairOf(4).first, b = pairOf(4).second, c = pairOf(7).first;
        QStringList seenAtTheFanfare;
        sounds->onPlay = [&](const HeardSound &s) {
            if (s.name == QLatin1String("TADA"))
                seenAtTheFanfare << shown(a) << shown(b) << QString::number(onBoard(a) && onBoard(b));
        };
        const qint64 start = pex::clock::now();
        clickTile(a);
        clickTileLater(130, c); // 100 ms into the fanfare
        clickTile(b);
        pex::clock::advance(1000);
        QCOMPARE(seenAtTheFanfare, QStringList({ face(a), face(b), "1" }));
        const HeardSound &tada = sounds->sounds()[1];
        QVERIFY(tada.lengthMs > 300);
        QCOMPARE(sounds->texts(), QStringList({ "CLICK async", "TADA sync", "CLICK async" }));
        QCOMPARE(sounds->sounds()[2].at, start + 30 + tada.lengthMs);
        QVERIFY(!onBoard(a) && !onBoard(b));
        QCOMPARE(shown(c), face(c));
        QVERIFY(!ui::boardOf(w).game().awaitingFirstPick());
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("1"));
    }

    void wholeOnePlayerGame()
    {
        startGame(1);
        play(QStringLiteral("3m 5p 2m 15p"));
        // The end: the end picture over the board, the single player's misses in Label2,
        // hits counted in the hidden Label12.
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QCOMPARE(ui::image(w, "Image1")->pictureName, QStringLiteral("END"));
        QCOMPARE(ui::image(w, "Image1")->size(), QSize(340, 226));
        QVERIFY(!ui::button(w, "Button2")->isVisible());
        QVERIFY(!ui::label(w, "Label13")->isVisible());
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("5"));
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("20"));
        QVERIFY(!ui::label(w, "Label12")->isVisible());
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("0"));
        QVERIFY(!ui::label(w, "Label10")->isVisible());
        QCOMPARE(sounds->texts().count(QStringLiteral("TADA sync")), 20);
        QCOMPARE(sounds->texts().count(QStringLiteral("FAIL async")), 5);
        // Three seconds from the end of the last fanfare the window is idle again, the tiles released.
        checkEndScreenFrom(lastSoundEnd());
        QVERIFY(!ui::label(w, "Label1")->isVisible() && !ui::label(w, "Label2")->isVisible());
        QVERIFY(ui::radioGroup(w, "skill")->isVisible() && ui::groupBox(w, "colvo")->isVisible() &&
                ui::radioGroup(w, "nabor")->isVisible());
    }

    void twoPlayerGames_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("counters"); // Label9, Label12, Label2, Label7
        QTest::addColumn<QString>("winner");
        // First player 4 misses and 12 hits against 4 misses and 8 hits: the first wins.
        QTest::newRow("first wins") << "m 8p m m m m m m m 12p" << QStringList{ "4", "12", "4", "8" }
                                    << "Победитель: Anna";
        // 3 misses and 6 hits against 2 misses and 14 hits: the second wins.
        QTest::newRow("second wins") << "6p m m m m m 14p" << QStringList{ "3", "6", "2", "14" }
                                     << "Победитель: Boris";
        QTest::newRow("draw") << "m m m m m 10p m 10p" << QStringList{ "3", "10", "3", "10" } << "Ничья!!!";
    }

    void twoPlayerGames()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, counters);
        QFETCH(QString, winner);
        ui::edit(w, "Edit1")->setTextByCode(QStringLiteral("Anna"));
        ui::edit(w, "Edit2")->setTextByCode(QStringLiteral("Boris"));
        startGame(2);
        QCOMPARE(ui::label(w, "Label10")->text(), QStringLiteral("Anna"));
        QCOMPARE(ui::label(w, "Label5")->text(), QStringLiteral("Boris"));
        play(script);
        QCOMPARE(QStringList({ ui::label(w, "Label9")->text(), ui::label(w, "Label12")->text(),
                               ui::label(w, "Label2")->text(), ui::label(w, "Label7")->text() }),
                 counters);
        QCOMPARE(ui::image(w, "Image1")->pictureName, QStringLiteral("END2"));
        QVERIFY(ui::label(w, "Label13")->isVisible());
        QCOMPARE(ui::label(w, "Label13")->text(), winner);
        // The winner line stands over the end picture, in yellow.
        const QImage board = ui::panel(w, "Panel1")->grab().toImage();
        int yellow = 0;
        for (int y = 132; y < 168; ++y)
            for (int x = 4; x < 337; ++x)
                yellow += board.pixelColor(x, y) == QColor(255, 255, 0);
        QVERIFY(yellow > 50);
        checkEndScreenFrom(lastSoundEnd());
        QVERIFY(!ui::label(w, "Label13")->isVisible());
    }

    // A new game shows nothing counted and the first player to move from "Играть" on, before its
    // deal: a game finished within the deal's wait ends showing that, not the last game's counts.
    void aNewGameShowsItsCountsBeforeItsDeal()
    {
        startGame(2);
        play(QStringLiteral("p m p"));
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("1"));
        QCOMPARE(ui::label(w, "Label7")->text(), QStringLiteral("1"));
        click(ui::button(w, "Button2"));
        pex::clock::advance(3000);
        QVERIFY(idle());
        pex::Timer::singleShot(0, this, [this] { ui::button(w, "Button2")->click(); });
        click(ui::button(w, "Button1"));
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QVERIFY(!ui::boardOf(w).tile(1));
        for (const char *counter : { "Label12", "Label9", "Label7", "Label2" })
            QCOMPARE(ui::label(w, counter)->text(), QStringLiteral("0"));
        const QColor sky(166, 202, 240);
        QCOMPARE(background(ui::label(w, "Label10")), sky);
        QCOMPARE(background(ui::label(w, "Label5")), pex::colors::clBtnFace());
    }

    void turnPassesOnAMissAndStaysOnAPair()
    {
        startGame(2);
        const QColor sky(166, 202, 240);
        QCOMPARE(background(ui::label(w, "Label10")), sky);
        makePair();
        QCOMPARE(background(ui::label(w, "Label10")), sky);
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("1"));
        makeMiss();
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("1"));
        QCOMPARE(background(ui::label(w, "Label5")), sky);
        QCOMPARE(background(ui::label(w, "Label10")), pex::colors::clBtnFace());
        makePair();
        QCOMPARE(ui::label(w, "Label7")->text(), QStringLiteral("1"));
        makeMiss();
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("1"));
        QCOMPARE(background(ui::label(w, "Label10")), sky);
    }

    void clicksDuringAMissAreIgnored()
    {
        startGame(1, true);
        const int a = pairOf(1).first, b = pairOf(2).first, c = pairOf(3).first;
        clickTile(a);
        clickTileLater(100, c); // during the half second
        clickTileLater(700, c); // during the row shift that follows (500 to 1070 ms)
        clickTile(b);
        QCOMPARE(shown(c), QStringLiteral("NULL"));
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("1"));
        QCOMPARE(sounds->texts(), QStringList({ "CLICK async", "FAIL async" }));
        QVERIFY(ui::boardOf(w).game().awaitingFirstPick() && ui::boardOf(w).game().inputEnabled());
    }

    void clickDuringThePairPauseIsASecondPick()
    {
        startGame(1);
        const auto [a, b] = pairOf(1);
        const int c = pairOf(2).first;
        clickTile(a);
        clickTileLater(5, c); // inside the 30 ms before the fanfare: tested against the same first tile
        clickTile(b);
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("1"));
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("1"));
        QVERIFY(!onBoard(a) && !onBoard(b));
        QCOMPARE(shown(c), QStringLiteral("NULL"));
        QCOMPARE(sounds->texts(), QStringList({ "CLICK async", "FAIL async", "TADA sync" }));
    }

    // Two players: the first player finds a pair and, within its 30 ms, clicks a third tile, a miss
    // against the same first tile. The miss passes the turn, but the pair stays the first player's.
    void aPairCountsForThePlayerWhoFoundIt()
    {
        startGame(2);
        const auto [a, b] = pairOf(1);
        const int c = pairOf(2).first;
        clickTile(a);
        clickTileLater(5, c);
        clickTile(b);
        QVERIFY(!onBoard(a) && !onBoard(b));
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("1")); // the first player's hits
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("1"));  // and misses
        QCOMPARE(ui::label(w, "Label7")->text(), QStringLiteral("0"));  // the second player's hits
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("0"));
        QCOMPARE(background(ui::label(w, "Label5")), QColor(166, 202, 240)); // the second player moves now
    }

    // A tile already face up never counts again, however fast the clicks come: a bouncing mouse
    // button clicks the pair's second tile twice within the pair's 30 ms pause.
    void aFaceUpTileCountsOnce_data()
    {
        QTest::addColumn<QString>(
            "clicks"); // "a" and "b" a pair; "later" clicks come 10 ms after the one before
        QTest::newRow("second tile twice") << "a b later-b";
        QTest::newRow("first tile twice") << "a later-a b";
        QTest::newRow("first tile in the pair's pause") << "a b later-a";
        QTest::newRow("both twice") << "a later-a b later-b";
    }

    void aFaceUpTileCountsOnce()
    {
        QFETCH(QString, clicks);
        startGame(2);
        const auto [a, b] = pairOf(1);
        const QStringList steps = clicks.split(QLatin1Char(' '));
        for (int i = 0; i < steps.size(); ++i) {
            // A click that follows 10 ms later is scheduled before the one it follows is made.
            if (i + 1 < steps.size() && steps[i + 1].startsWith(QLatin1String("later-")))
                clickTileLater(10, steps[i + 1].endsWith(QLatin1Char('a')) ? a : b);
            if (!steps[i].startsWith(QLatin1String("later-")))
                clickTile(steps[i] == QLatin1String("a") ? a : b);
        }
        pex::clock::advance(1000); // room for a late click to be (wrongly) counted
        QVERIFY(!onBoard(a) && !onBoard(b));
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("1"));
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("0"));
        int onTheBoard = 0;
        for (int p = 1; p <= 40; ++p)
            onTheBoard += onBoard(p);
        QCOMPARE(onTheBoard, 38);
        QVERIFY(ui::boardOf(w).game().awaitingFirstPick() && ui::boardOf(w).game().inputEnabled());
        QCOMPARE(sounds->texts(), QStringList({ "CLICK async", "TADA sync" }));
        // The game goes on with the first player: the next two tiles are a fresh move.
        makeMiss();
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("1"));
    }

    // Finish while the last pair waits its 30 ms: the game has ended without a result, so the
    // move that goes on to its end shows no end of its own and enters nothing into the records.
    void finishDuringTheLastPairsPause_data()
    {
        QTest::addColumn<int>("players");
        QTest::newRow("one player") << 1;
        QTest::newRow("two players") << 2;
    }

    void finishDuringTheLastPairsPause()
    {
        QFETCH(int, players);
        const QByteArray recordsBefore = fileBytes(fx->path(QStringLiteral("score.dat")));
        QCOMPARE(recordsBefore.size(), 804);
        startGame(players);
        play(QStringLiteral("19p"));
        const auto [a, b] = pairOf(20);
        clickTile(a);
        const qint64 finishAt = pex::clock::now() + 10;
        clickLater(10, ui::button(w, "Button2"));
        clickTile(b);
        pex::clock::advance(100);
        QVERIFY(!onBoard(b));
        QCOMPARE(ui::image(w, "Image1")->pictureName, QStringLiteral("END"));
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QVERIFY(!ui::label(w, "Label13")->isVisible());
        QCOMPARE(recordsCloser->names(), QStringList());
        QCOMPARE(fileBytes(fx->path(QStringLiteral("score.dat"))), recordsBefore);
        // The end screen lasts its three seconds from Finish, as after any Finish.
        checkEndScreenFrom(finishAt);
    }

    // Finish stands where Play stood: a fast second click on Play presses it while the deal waits
    // its millisecond. The game then ends before it is dealt: the end picture, no tiles over it.
    void finishDuringTheDeal_data()
    {
        QTest::addColumn<bool>("backToIdle"); // the end picture clicked in the same wait
        QTest::newRow("finish") << false;
        QTest::newRow("finish and back to idle") << true;
    }

    void finishDuringTheDeal()
    {
        QFETCH(bool, backToIdle);
        pex::Timer::singleShot(0, this, [&] {
            QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
            if (backToIdle)
                QTest::mouseClick(ui::image(w, "Image1"), Qt::LeftButton);
        });
        const qint64 playAt = pex::clock::now();
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        QVERIFY(!ui::button(w, "Button2")->isVisible());
        const QImage board = ui::panel(w, "Panel1")->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (backToIdle) {
            QVERIFY(idle());
            QVERIFY(ui::radioGroup(w, "skill")->isVisible() && ui::groupBox(w, "colvo")->isVisible() &&
                    ui::radioGroup(w, "nabor")->isVisible());
        } else {
            QVERIFY(ui::image(w, "Image1")->isVisible());
            const QImage end = ui::image(w, "Image1")->picture().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(board.copy(0, 0, 340, 225), end.copy(0, 0, 340, 225));
            checkEndScreenFrom(playAt); // Finish came at the deal's first moment
        }
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!ui::boardOf(w).tile(i));
        QCOMPARE(ui::panel(w, "Panel1")->findChildren<pex::Image *>().size(), 1); // the end picture alone
        // The next game is dealt as always.
        startGame(1);
        clickTile(1);
        QVERIFY(!ui::boardOf(w).game().awaitingFirstPick());
    }

    void hardModeShiftsKeepRowsInOrder()
    {
        deal->setRows({ 2, 5, 2, 3 });
        QSignalSpy shifted(&ui::boardOf(w).game(), &pex::Game::rowMoved);
        startGame(1, true);
        play(QStringLiteral("2m 2p"));
        // Four moves, four shifts, of the rows drawn: row 2 twice, rows 5 and 3 once.
        QCOMPARE(rowHeads(ui::boardOf(w).game()), (std::array<int, 6>{ 0, 1, 11, 18, 25, 34 }));
        QCOMPARE(shifted.size(), 4);
        QCOMPARE(shifted.last().at(0).toInt(), 3);
        checkRowsConsistent();
    }

    // The row shift as a player sees it: the row's leftmost tile jumps to 324, right of the last
    // column, and the whole row moves left one pixel every 15 ms, 38 times, until the former
    // leftmost tile stands in the last column.
    void aRowShiftMovesOnePixelEvery15Ms_data()
    {
        QTest::addColumn<bool>("afterAPair"); // else after a miss
        QTest::addColumn<int>("row");
        QTest::newRow("after a miss, row 3") << false << 3;
        QTest::newRow("after a pair, row 5") << true << 5;
        QTest::newRow("after a miss, row 1") << false << 1;
    }

    void aRowShiftMovesOnePixelEvery15Ms()
    {
        QFETCH(bool, afterAPair);
        QFETCH(int, row);
        deal->setRows({ row });
        startGame(1, true);
        const int head = (row - 1) * 8 + 1;
        const QList<int> atRest = rowLefts(row);
        QCOMPARE(atRest, QList<int>({ 20, 58, 96, 134, 172, 210, 248, 286 }));
        QList<QList<int>> otherRows;
        for (int r = 1; r <= 5; ++r)
            otherRows << rowLefts(r);

        const int n = afterAPair ? 2 : 1; // pictures of rows 1 and 2 make the miss or the pair
        const int a = pairOf(n).first, b = afterAPair ? pairOf(n).second : pairOf(n + 1).first;
        // The row is looked at 7 ms into each of its steps, and once just before the shift: the
        // shift begins when the miss's half-second is over, or when the fanfare has ended.
        qint64 start = -1;
        QList<qint64> moments;
        QList<QList<int>> seen;
        QList<bool> inputOn;
        auto lookFrom = [&](qint64 from) {
            start = from;
            // Before a shift that follows a fanfare nothing can look: the fanfare holds everything.
            for (int k = afterAPair ? 0 : -1; k < 38; ++k) {
                moments << from + 15 * k + 7;
                atMoment(moments.last(), this, [&, row] {
                    seen << rowLefts(row);
                    inputOn << ui::boardOf(w).game().inputEnabled();
                });
            }
        };
        sounds->onPlay = [&](const HeardSound &s) {
            if (s.name == QLatin1String("TADA"))
                lookFrom(s.at + s.lengthMs);
        };
        clickTile(a);
        if (!afterAPair)
            lookFrom(pex::clock::now() + 500);
        clickTile(b);
        pex::clock::advance(2000);
        QVERIFY(start > 0);
        QCOMPARE(seen.size(), moments.size());
        for (int i = 0; i < moments.size(); ++i) {
            // The steps made by that moment: the first as the shift begins, then one every 15 ms.
            const qint64 since = moments[i] - start;
            const int steps = since < 0 ? 0 : std::min<int>(int(since / 15) + 1, 38);
            QList<int> expected = atRest;
            if (steps > 0) {
                expected[0] = 324; // the leftmost tile comes in from the right
                for (int &x : expected)
                    x -= steps;
            }
            QStringList lefts;
            for (int x : seen[i])
                lefts << QString::number(x);
            QVERIFY2(seen[i] == expected,
                     qPrintable(QStringLiteral("%1 ms after the shift began: %2 (%3 steps)")
                                    .arg(since)
                                    .arg(lefts.join(QLatin1Char(' ')))
                                    .arg(steps)));
            // After a miss the tiles take no clicks until the shift has ended.
            if (!afterAPair && since >= 0)
                QVERIFY(!inputOn[i]);
        }
        // At rest again: the former leftmost tile in the last column, the head one on.
        QCOMPARE(rowLefts(row), QList<int>({ 286, 20, 58, 96, 134, 172, 210, 248 }));
        QCOMPARE(ui::boardOf(w).game().rowHead(row), head + 1);
        for (int r = 1; r <= 5; ++r)
            if (r != row)
                QCOMPARE(rowLefts(r), otherRows[r - 1]);
        QVERIFY(ui::boardOf(w).game().inputEnabled());
        checkRowsConsistent();
    }

    // A miss made while the shift after a pair is still running: its own shift is held back until
    // that one has ended, but the board takes picks again as soon as the miss's tiles are turned back,
    // as after any miss; tile input is never off for longer than a miss and one shift.
    void aMissDuringAShiftBlocksNoLongerThanAMiss()
    {
        deal->setRows({ 4, 1 });
        startGame(1, true);
        const auto [a, b] = pairOf(1);
        const int d = pairOf(2).first, e = pairOf(3).first, f = pairOf(4).first, g = pairOf(5).first;
        clickTile(a);
        const qint64 t0 = pex::clock::now();
        // The pair's fanfare ends about 490 ms on and its shift runs for 570 ms from there: at 700
        // a miss, whose tiles turn back 500 ms later, long before the first shift could end.
        clickTileLater(700, d);
        clickTileLater(700, e);
        clickTileLater(1150, g); // inside the miss's half-second: ignored
        bool inputOnAfterTheMiss = false;
        pex::Timer::singleShot(1201, this, [&] {
            inputOnAfterTheMiss = ui::boardOf(w).game().inputEnabled() && shown(d) == QLatin1String("NULL");
            QTest::mouseClick(ui::boardOf(w).tile(f), Qt::LeftButton); // taken at once
        });
        clickTile(b);
        pex::clock::advance(3000);
        QVERIFY(pex::clock::now() >= t0 + 3000);
        QCOMPARE(ui::boardOf(w).game().misses(-1), 1);
        QVERIFY(inputOnAfterTheMiss);
        QCOMPARE(shown(f), face(f));
        QCOMPARE(shown(g), QStringLiteral("NULL"));
        // Both shifts ran to their end, one after the other.
        QCOMPARE(rowHeads(ui::boardOf(w).game()), (std::array<int, 6>{ 0, 2, 9, 17, 26, 33 }));
        checkRowsConsistent();
    }

    void overlappingShiftsEndOneColumnApart()
    {
        // Both shifts move the same row: the held one starts only when the first has ended.
        deal->setRows({ 2, 2 });
        startGame(1, true);
        const auto [a, b] = pairOf(1);
        const auto [c, d] = pairOf(3);
        // A second pair found while the first one's shift is still running.
        clickTile(a);
        clickTileLater(600, c);
        clickTileLater(620, d);
        clickTile(b);
        pex::clock::advance(3000);
        QVERIFY(!onBoard(d));
        QCOMPARE(rowHeads(ui::boardOf(w).game()), (std::array<int, 6>{ 0, 1, 11, 17, 25, 33 }));
        checkRowsConsistent();
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("2"));
    }

    void easyModeNeverShifts()
    {
        startGame(1);
        play(QStringLiteral("3m 3p"));
        QCOMPARE(rowHeads(ui::boardOf(w).game()), (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
        checkRowsConsistent();
    }

    void lastPairIsFollowedByNoShift()
    {
        // Nineteen shifts of row 3; a shift after the last pair would move row 1.
        deal->setRows(QList<int>(19, 3) << 1);
        startGame(1, true);
        play(QStringLiteral("19p"));
        const auto before = rowHeads(ui::boardOf(w).game());
        QCOMPARE(before, (std::array<int, 6>{ 0, 1, 9, 20, 25, 33 }));
        checkRowsConsistent();
        makePair();
        QCOMPARE(rowHeads(ui::boardOf(w).game()), before);
        QCOMPARE(rowLefts(1), QList<int>({ 20, 58, 96, 134, 172, 210, 248, 286 }));
        checkRowsConsistent();
        QVERIFY(ui::image(w, "Image1")->isVisible());
    }

    void finishDuringAMissThenEndPictureClick()
    {
        startGame(2, true);
        clickTile(pairOf(1).first);
        clickLater(100, ui::button(w, "Button2"));
        clickLater(200, ui::image(w, "Image1"));
        clickTile(
            pairOf(2).first); // returns when the miss's handling has ended, long after the board is gone
        QVERIFY(idle());
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!ui::boardOf(w).tile(i));
        // The next game starts fresh: its first click is a first pick.
        startGame(2);
        clickTile(1);
        QVERIFY(!ui::boardOf(w).game().awaitingFirstPick());
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("0"));
    }

    // A click on a tile reaches the game a moment later (queued). One that "Закончить" overtook
    // finds the game over: no pick, no sound, the tile face down under the end picture.
    void aClickOvertakenByFinishTakesNoPick_data()
    {
        QTest::addColumn<int>("firstPicked"); // 0: none, else the place of a face-up first tile
        QTest::newRow("a first pick") << 0;
        QTest::newRow("a second pick") << 9;
    }

    void aClickOvertakenByFinishTakesNoPick()
    {
        QFETCH(int, firstPicked);
        startGame(1);
        if (firstPicked)
            clickTile(firstPicked);
        sounds->clear();
        QTest::mouseClick(ui::boardOf(w).tile(1), Qt::LeftButton); // queued
        QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        pex::clock::advance(0);
        QCOMPARE(sounds->texts(), QStringList());
        QCOMPARE(shown(1), QStringLiteral("NULL"));
        QCOMPARE(ui::label(w, "Label2")->text(), QStringLiteral("0"));
        QCOMPARE(ui::label(w, "Label12")->text(), QStringLiteral("0"));
        QVERIFY(ui::image(w, "Image1")->isVisible());
    }

    void finishShowsEndWithoutWinner()
    {
        startGame(2);
        makeMiss();
        clickTile(pairOf(5).first); // a tile left face up
        const qint64 finishAt = pex::clock::now();
        click(ui::button(w, "Button2"));
        QCOMPARE(ui::image(w, "Image1")->pictureName, QStringLiteral("END"));
        QVERIFY(ui::image(w, "Image1")->isVisible() && !ui::label(w, "Label13")->isVisible() &&
                !ui::button(w, "Button2")->isVisible());
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!ui::boardOf(w).tile(i)->isVisible());
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("1")); // counters stay until the return
        pex::clock::advanceTo(finishAt + 2999);
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QCOMPARE(ui::label(w, "Label9")->text(), QStringLiteral("1"));
        // A click on the end picture returns at once, and no second return follows.
        click(ui::image(w, "Image1"));
        QVERIFY(idle());
        startGame(1);
        pex::clock::advance(3500);
        QVERIFY(ui::button(w, "Button2")->isVisible());
        QVERIFY(!idle());
        clickTile(1);
        QVERIFY(!ui::boardOf(w).game().awaitingFirstPick());
    }

    void tickerStopsDuringAGame()
    {
        startGame(1);
        QVERIFY(!ui::ticker(w)->isVisible());
        QCOMPARE(ui::ticker(w)->interval(), 0);
        click(ui::button(w, "Button2"));
        click(ui::image(w, "Image1"));
        QVERIFY(ui::ticker(w)->isVisible());
        QCOMPARE(ui::ticker(w)->interval(), 70);
    }

    void recordsWindowOutlastsTheEndScreen()
    {
        // A one-player game that earns a place opens the records window inside the last click's
        // handling; kept open past the three seconds, the window behind it returns to idle and
        // releases the board while that handling still waits.
        recordsCloser.reset();
        qint64 openedAt = -1;
        bool idleBefore = true, idleAt = false;
        ModalWatcher records([&](QWidget *window) {
            openedAt = pex::clock::now();
            pex::clock::advance(2999);
            idleBefore = idle();
            pex::clock::advance(1);
            idleAt = idle();
            window->close();
        });
        startGame(1);
        play(QStringLiteral("20p"));
        QCOMPARE(records.names(), QStringList{ "Form4" });
        QCOMPARE(openedAt, lastSoundEnd()); // at once after the last fanfare
        QVERIFY(!idleBefore);
        QVERIFY(idleAt);
        QVERIFY(idle());
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!ui::boardOf(w).tile(i));
    }

    void eightShiftsOfARowBringItBack()
    {
        deal->setRows(QList<int>(8, 5));
        startGame(1, true);
        play(QStringLiteral("8m"));
        QCOMPARE(ui::boardOf(w).game().rowHead(5), 33);
        QCOMPARE(rowLefts(5), QList<int>({ 20, 58, 96, 134, 172, 210, 248, 286 }));
        checkRowsConsistent();
    }

    // Last: the program's end stops the event loops for good.
    void exitDuringAShift()
    {
        startGame(1, true);
        bool shiftReturned = false;
        QTimer::singleShot(0, this, [&] {
            makePair();
            shiftReturned = true;
        });
        clickLater(700,
                   ui::button(w, "Button9")); // the pair's fanfare ends at about 490 ms, its shift runs on
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(shiftReturned);
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!w->isVisible()); // the end hides the windows at once, before the loops have ended
    }
};

QTEST_MAIN(TestPlay)
#include "tst_play.moc"
