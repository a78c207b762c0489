// Playing: picks, pairs and misses, turns, the row shift, the game end and the return to idle,
// all driven through clicks on the board as a player makes them.
#include "app/form1.h"
#include "game/state.h"
#include "platform/sound.h"
#include "support/formfixture.h"
#include "ticker/secretpanel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>

class TestPlay : public QObject
{
    Q_OBJECT
    std::unique_ptr<FormFixture>
        fx; // a fresh folder for every test: settings written by one never reach the next
    TForm1 *w = nullptr;
    QTimer modalCloser;

    void click(QWidget *c)
    {
        QTest::mouseClick(c, Qt::LeftButton);
        // Tile clicks are handled from the event loop; this runs the whole handling, waits included.
        QCoreApplication::processEvents();
    }
    void clickTile(int position) { click(Tiles[position]); }
    void clickTileLater(int ms, int position)
    {
        QTimer::singleShot(ms, this, [position] {
            if (Tiles[position])
                QTest::mouseClick(Tiles[position], Qt::LeftButton);
        });
    }

    bool onBoard(int p) const { return Tiles[p] && Tiles[p]->isVisible(); }
    // What a player sees on a tile: the name of the picture it shows.
    QString shown(int p) const { return Tiles[p]->pictureName.toUpper(); }

    std::pair<int, int> aPair() const
    {
        for (int a = 1; a <= 40; ++a)
            for (int b = a + 1; b <= 40; ++b)
                if (onBoard(a) && onBoard(b) && DealtTags[a] == DealtTags[b])
                    return { a, b };
        return { 0, 0 };
    }
    std::pair<int, int> aMiss() const
    {
        for (int a = 1; a <= 40; ++a)
            for (int b = a + 1; b <= 40; ++b)
                if (onBoard(a) && onBoard(b) && DealtTags[a] != DealtTags[b])
                    return { a, b };
        return { 0, 0 };
    }
    void makePair()
    {
        auto [a, b] = aPair();
        QVERIFY(a);
        clickTile(a);
        clickTile(b);
    }
    void makeMiss()
    {
        auto [a, b] = aMiss();
        QVERIFY(a);
        clickTile(a);
        clickTile(b);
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
            int k = p - RowHead[r];
            if (k < 0)
                k += 8;
            QCOMPARE(Tiles[p]->pos(), QPoint(20 + 38 * k, 20 + 38 * (r - 1)));
        }
    }

    // No row is moving: every tile stands in a column.
    bool rowsAtRest() const
    {
        for (int p = 1; p <= 40; ++p)
            if ((Tiles[p]->x() - 20) % 38 != 0)
                return false;
        return true;
    }

    QColor background(pex::Label *l) { return l->palette().color(QPalette::Window); }

    void startGame(int players, bool hard = false)
    {
        if (players == 2)
            QTest::mouseClick(w->RadioButton2, Qt::LeftButton);
        if (hard)
            QTest::mouseClick(w->skill->item(1), Qt::LeftButton);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(Tiles[40]->parentWidget(), w->Panel1);
    }

    bool idle() const { return w->Button1->isVisible() && !w->Image1->isVisible() && w->sp->isVisible(); }

private Q_SLOTS:
    void initTestCase()
    {
        // A records window opened by a game's end is closed at once; its own tests are elsewhere.
        modalCloser.setInterval(20);
        connect(&modalCloser, &QTimer::timeout, this, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->close();
        });
        modalCloser.start();
    }

    void init()
    {
        w = nullptr;
        fx = std::make_unique<FormFixture>();
        w = fx->create();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void firstPickShowsTheFace()
    {
        startGame(1);
        clickTile(5);
        QCOMPARE(shown(5), QStringLiteral("A%1").arg(DealtTags[5]));
        QVERIFY(!AwaitingFirstPick);
        // The same tile again changes nothing: no count, the game still waits for the second tile.
        clickTile(5);
        QCOMPARE(shown(5), QStringLiteral("A%1").arg(DealtTags[5]));
        QCOMPARE(w->Label2->text(), QStringLiteral("0"));
        QVERIFY(!AwaitingFirstPick && InputEnabled);
        // Another picture: a miss against tile 5.
        int a = 0;
        for (int p = 1; p <= 40 && !a; ++p)
            if (DealtTags[p] != DealtTags[5])
                a = p;
        clickTile(a);
        QCOMPARE(w->Label2->text(), QStringLiteral("1"));
        QCOMPARE(shown(5), QStringLiteral("NULL"));
        QCOMPARE(shown(a), QStringLiteral("NULL"));
    }

    void wholeOnePlayerGame()
    {
        startGame(1);
        play(QStringLiteral("3m 5p 2m 15p"));
        // The end: the end picture over the board, the single player's misses in Label2,
        // hits counted in the hidden Label12.
        QVERIFY(w->Image1->isVisible());
        QCOMPARE(w->Image1->pictureName, QStringLiteral("END"));
        QCOMPARE(w->Image1->size(), QSize(340, 226));
        QVERIFY(!w->Button2->isVisible());
        QVERIFY(!w->Label13->isVisible());
        QCOMPARE(w->Label2->text(), QStringLiteral("5"));
        QCOMPARE(w->Label12->text(), QStringLiteral("20"));
        QVERIFY(!w->Label12->isVisible());
        QCOMPARE(w->Label9->text(), QStringLiteral("0"));
        QVERIFY(!w->Label10->isVisible());
        // Three seconds later the window is idle again, the tiles released.
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!Tiles[i]);
        QVERIFY(!w->Label1->isVisible() && !w->Label2->isVisible());
        QVERIFY(w->skill->isVisible() && w->colvo->isVisible() && w->nabor->isVisible());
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
        w->Edit1->setTextByCode(QStringLiteral("Anna"));
        w->Edit2->setTextByCode(QStringLiteral("Boris"));
        startGame(2);
        QCOMPARE(w->Label10->text(), QStringLiteral("Anna"));
        QCOMPARE(w->Label5->text(), QStringLiteral("Boris"));
        play(script);
        QCOMPARE(QStringList({ w->Label9->text(), w->Label12->text(), w->Label2->text(), w->Label7->text() }),
                 counters);
        QCOMPARE(w->Image1->pictureName, QStringLiteral("END2"));
        QVERIFY(w->Label13->isVisible());
        QCOMPARE(w->Label13->text(), winner);
        // The winner line stands over the end picture, in yellow.
        const QImage board = w->Panel1->grab().toImage();
        int yellow = 0;
        for (int y = 132; y < 168; ++y)
            for (int x = 4; x < 337; ++x)
                yellow += board.pixelColor(x, y) == QColor(255, 255, 0);
        QVERIFY(yellow > 50);
    }

    void turnPassesOnAMissAndStaysOnAPair()
    {
        startGame(2);
        const QColor sky(166, 202, 240);
        QCOMPARE(background(w->Label10), sky);
        makePair();
        QCOMPARE(background(w->Label10), sky);
        QCOMPARE(w->Label12->text(), QStringLiteral("1"));
        makeMiss();
        QCOMPARE(w->Label9->text(), QStringLiteral("1"));
        QCOMPARE(background(w->Label5), sky);
        QCOMPARE(background(w->Label10), pex::colors::clBtnFace());
        makePair();
        QCOMPARE(w->Label7->text(), QStringLiteral("1"));
        makeMiss();
        QCOMPARE(w->Label2->text(), QStringLiteral("1"));
        QCOMPARE(background(w->Label10), sky);
    }

    void clicksDuringAMissAreIgnored()
    {
        startGame(1, true);
        auto [a, b] = aMiss();
        int c = 0;
        for (int p = 1; p <= 40 && !c; ++p)
            if (p != a && p != b)
                c = p;
        clickTile(a);
        clickTileLater(100, c); // during the half second
        clickTileLater(700, c); // during the row shift that follows
        clickTile(b);
        QCOMPARE(shown(c), QStringLiteral("NULL"));
        QCOMPARE(w->Label2->text(), QStringLiteral("1"));
        QVERIFY(AwaitingFirstPick && InputEnabled);
    }

    void clickDuringThePairPauseIsASecondPick()
    {
        startGame(1);
        auto [a, b] = aPair();
        int c = 0;
        for (int p = 1; p <= 40 && !c; ++p)
            if (DealtTags[p] != DealtTags[a])
                c = p;
        clickTile(a);
        clickTileLater(5, c); // inside the 30 ms before the fanfare: tested against the same first tile
        clickTile(b);
        QCOMPARE(w->Label12->text(), QStringLiteral("1"));
        QCOMPARE(w->Label2->text(), QStringLiteral("1"));
        QVERIFY(!onBoard(a) && !onBoard(b));
        QCOMPARE(shown(c), QStringLiteral("NULL"));
    }

    // Two players: the first player finds a pair and, within its 30 ms, clicks a third tile, a miss
    // against the same first tile. The miss passes the turn, but the pair stays the first player's.
    void aPairCountsForThePlayerWhoFoundIt()
    {
        startGame(2);
        auto [a, b] = aPair();
        int c = 0;
        for (int p = 1; p <= 40 && !c; ++p)
            if (DealtTags[p] != DealtTags[a])
                c = p;
        clickTile(a);
        clickTileLater(5, c);
        clickTile(b);
        QVERIFY(!onBoard(a) && !onBoard(b));
        QCOMPARE(w->Label12->text(), QStringLiteral("1")); // the first player's hits
        QCOMPARE(w->Label9->text(), QStringLiteral("1"));  // and misses
        QCOMPARE(w->Label7->text(), QStringLiteral("0"));  // the second player's hits
        QCOMPARE(w->Label2->text(), QStringLiteral("0"));
        QCOMPARE(background(w->Label5), QColor(166, 202, 240)); // the second player moves now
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
        auto [a, b] = aPair();
        const QStringList steps = clicks.split(QLatin1Char(' '));
        for (int i = 0; i < steps.size(); ++i) {
            // A click that follows 10 ms later is scheduled before the one it follows is made.
            if (i + 1 < steps.size() && steps[i + 1].startsWith(QLatin1String("later-")))
                clickTileLater(10, steps[i + 1].endsWith(QLatin1Char('a')) ? a : b);
            if (!steps[i].startsWith(QLatin1String("later-")))
                clickTile(steps[i] == QLatin1String("a") ? a : b);
        }
        QTRY_VERIFY(!onBoard(a) && !onBoard(b));
        QTest::qWait(100); // room for a late click to be (wrongly) counted
        QCOMPARE(w->Label12->text(), QStringLiteral("1"));
        QCOMPARE(w->Label9->text(), QStringLiteral("0"));
        int onTheBoard = 0;
        for (int p = 1; p <= 40; ++p)
            onTheBoard += onBoard(p);
        QCOMPARE(onTheBoard, 38);
        QVERIFY(AwaitingFirstPick && InputEnabled);
        // The game goes on with the first player: the next two tiles are a fresh move.
        makeMiss();
        QCOMPARE(w->Label9->text(), QStringLiteral("1"));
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
        QStringList modalsSeen;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (QWidget *m = QApplication::activeModalWidget())
                if (!modalsSeen.contains(m->objectName()))
                    modalsSeen << m->objectName();
        });
        watch.start(5);
        const QByteArray recordsBefore = [&] {
            QFile f(fx->path(QStringLiteral("score.dat")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QCOMPARE(recordsBefore.size(), 804);
        // Played without a sound device, so that the nineteen fanfares before take no time.
        pex::shutdownSound();
        struct SoundBack {
            ~SoundBack() { pex::prepareSound(); }
        } soundBack;
        startGame(players);
        play(QStringLiteral("19p"));
        auto [a, b] = aPair();
        clickTile(a);
        QTimer::singleShot(10, this, [this] { QTest::mouseClick(w->Button2, Qt::LeftButton); });
        clickTile(b);
        QTRY_VERIFY(!onBoard(b));
        QTest::qWait(100);
        QCOMPARE(w->Image1->pictureName, QStringLiteral("END"));
        QVERIFY(w->Image1->isVisible());
        QVERIFY(!w->Label13->isVisible());
        QVERIFY2(modalsSeen.isEmpty(), qPrintable(modalsSeen.join(QLatin1Char(' '))));
        QFile f(fx->path(QStringLiteral("score.dat")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), recordsBefore);
        // The end screen lasts its three seconds from Finish, as after any Finish.
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 4000);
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
        QTimer::singleShot(0, this, [&] {
            QTest::mouseClick(w->Button2, Qt::LeftButton);
            if (backToIdle)
                QTest::mouseClick(w->Image1, Qt::LeftButton);
        });
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QVERIFY(!w->Button2->isVisible());
        const QImage board = w->Panel1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (backToIdle) {
            QVERIFY(idle());
            QVERIFY(w->skill->isVisible() && w->colvo->isVisible() && w->nabor->isVisible());
        } else {
            QVERIFY(w->Image1->isVisible());
            const QImage end = w->Image1->picture().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(board.copy(0, 0, 340, 225), end.copy(0, 0, 340, 225));
            QTRY_VERIFY_WITH_TIMEOUT(idle(), 4000);
        }
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!Tiles[i]);
        QCOMPARE(w->Panel1->findChildren<pex::Image *>().size(), 1); // the end picture alone
        // The next game is dealt as always.
        startGame(1);
        clickTile(1);
        QVERIFY(!AwaitingFirstPick);
    }

    void hardModeShiftsKeepRowsInOrder()
    {
        startGame(1, true);
        const auto before = RowHead;
        play(QStringLiteral("2m 2p"));
        // Four moves, four shifts: the heads moved four steps in all, each row still in order.
        int steps = 0;
        for (int r = 1; r <= 5; ++r)
            steps += (RowHead[r] - before[r] + 8) % 8;
        QCOMPARE(steps % 8, 4 % 8);
        checkRowsConsistent();
    }

    // A miss made while the shift after a pair is still running: its own shift is held back until
    // that one has ended, but the board takes picks again as soon as the miss's tiles are turned back,
    // as after any miss; tile input is never off for longer than a miss and one shift.
    void aMissDuringAShiftBlocksNoLongerThanAMiss()
    {
        startGame(1, true);
        auto [a, b] = aPair();
        int d = 0, e = 0, f = 0;
        for (int p = 1; p <= 40 && !f; ++p) {
            if (p == a || p == b)
                continue;
            if (!d)
                d = p;
            else if (!e && DealtTags[p] != DealtTags[d])
                e = p;
            else if (e && !f && DealtTags[p] != DealtTags[d] && DealtTags[p] != DealtTags[e])
                f = p;
        }
        bool missMade = false, fClicked = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (!missMade && !rowsAtRest()) { // the pair's shift is under way
                missMade = true;
                QTest::mouseClick(Tiles[d], Qt::LeftButton);
                QTimer::singleShot(0, this, [&] { QTest::mouseClick(Tiles[e], Qt::LeftButton); });
            } else if (missMade && !fClicked && Misses[-1] == 1 && shown(d) == QLatin1String("NULL")) {
                fClicked = true; // the miss's tiles are turned back
                QTest::mouseClick(Tiles[f], Qt::LeftButton);
            }
        });
        look.start(1);
        clickTile(a);
        clickTile(b);
        QTRY_VERIFY(fClicked);
        QTRY_COMPARE(shown(f), QStringLiteral("A%1").arg(DealtTags[f]));
        look.stop();
        // Both shifts still run to their end, one after the other.
        QTRY_VERIFY_WITH_TIMEOUT(rowsAtRest() && InputEnabled, 3000);
        checkRowsConsistent();
    }

    void overlappingShiftsEndOneColumnApart()
    {
        startGame(1, true);
        const auto before = RowHead;
        auto [a, b] = aPair();
        // A second pair found while the first one's shift is still running.
        int c = 0, d = 0;
        for (int p = 1; p <= 40 && !d; ++p)
            for (int q = p + 1; q <= 40 && !d; ++q)
                if (p != a && p != b && DealtTags[p] == DealtTags[q] && DealtTags[p] != DealtTags[a])
                    c = p, d = q;
        clickTile(a);
        clickTileLater(150, c);
        clickTileLater(250, d);
        clickTile(b);
        QTRY_VERIFY_WITH_TIMEOUT(!onBoard(d), 3000);
        QTest::qWait(800); // the held shift runs after the first one
        int steps = 0;
        for (int r = 1; r <= 5; ++r)
            steps += (RowHead[r] - before[r] + 8) % 8;
        QCOMPARE(steps, 2);
        checkRowsConsistent();
        QCOMPARE(w->Label12->text(), QStringLiteral("2"));
    }

    void easyModeNeverShifts()
    {
        startGame(1);
        play(QStringLiteral("3m 3p"));
        QCOMPARE(RowHead, (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
        checkRowsConsistent();
    }

    void lastPairIsFollowedByNoShift()
    {
        startGame(1, true);
        play(QStringLiteral("19p"));
        const auto before = RowHead;
        checkRowsConsistent();
        makePair();
        QCOMPARE(RowHead, before);
        QVERIFY(w->Image1->isVisible());
    }

    void finishDuringAMissThenEndPictureClick()
    {
        startGame(2, true);
        auto [a, b] = aMiss();
        clickTile(a);
        QTimer::singleShot(100, this, [this] { QTest::mouseClick(w->Button2, Qt::LeftButton); });
        QTimer::singleShot(200, this, [this] { QTest::mouseClick(w->Image1, Qt::LeftButton); });
        clickTile(b); // returns when the miss's handling has ended, long after the board is gone
        QVERIFY(idle());
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!Tiles[i]);
        // The next game starts fresh: its first click is a first pick.
        startGame(2);
        clickTile(1);
        QVERIFY(!AwaitingFirstPick);
        QCOMPARE(w->Label9->text(), QStringLiteral("0"));
    }

    void finishShowsEndWithoutWinner()
    {
        startGame(2);
        makeMiss();
        clickTile(aPair().first); // a tile left face up
        click(w->Button2);
        QCOMPARE(w->Image1->pictureName, QStringLiteral("END"));
        QVERIFY(w->Image1->isVisible() && !w->Label13->isVisible() && !w->Button2->isVisible());
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!Tiles[i]->isVisible());
        QCOMPARE(w->Label9->text(), QStringLiteral("1")); // counters stay until the return
        // A click on the end picture returns at once, and no second return follows.
        click(w->Image1);
        QVERIFY(idle());
        startGame(1);
        QTest::qWait(3500);
        QVERIFY(w->Button2->isVisible());
        QVERIFY(!idle());
        clickTile(1);
        QVERIFY(!AwaitingFirstPick);
    }

    void tickerStopsDuringAGame()
    {
        startGame(1);
        QVERIFY(!w->sp->isVisible());
        QCOMPARE(w->sp->Interval(), 0);
        click(w->Button2);
        click(w->Image1);
        QVERIFY(w->sp->isVisible());
        QCOMPARE(w->sp->Interval(), 70);
    }

    void recordsWindowOutlastsTheEndScreen()
    {
        // A one-player game that earns a place opens the records window inside the last click's
        // handling; kept open past the three seconds, the window behind it returns to idle and
        // releases the board while that handling still waits.
        modalCloser.stop();
        QElapsedTimer open;
        bool idleBehind = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (!open.isValid())
                open.start();
            if (open.elapsed() > 3500) {
                idleBehind = idle();
                modal->close();
            }
        });
        watch.start(50);
        startGame(1);
        play(QStringLiteral("20p"));
        watch.stop();
        modalCloser.start();
        QVERIFY(open.isValid());
        QVERIFY(idleBehind);
        QVERIFY(idle());
        for (int i = 1; i <= 40; ++i)
            QVERIFY(!Tiles[i]);
    }

    void rowHeadAdvancesWithinItsRow_data()
    {
        QTest::addColumn<int>("head");
        QTest::addColumn<int>("next");
        QTest::newRow("1") << 1 << 2;
        QTest::newRow("7") << 7 << 8;
        QTest::newRow("8") << 8 << 1;
        QTest::newRow("16") << 16 << 9;
        QTest::newRow("24") << 24 << 17;
        QTest::newRow("32") << 32 << 25;
        QTest::newRow("40") << 40 << 33;
    }

    void rowHeadAdvancesWithinItsRow()
    {
        QFETCH(int, head);
        QFETCH(int, next);
        QCOMPARE(NextInRow(head), next);
        // Eight shifts of a row bring it back to where it was.
        int h = head;
        for (int i = 0; i < 8; ++i)
            h = NextInRow(h);
        QCOMPARE(h, head);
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
        QTimer::singleShot(300, this, [this] { QTest::mouseClick(w->Button9, Qt::LeftButton); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(shiftReturned);
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(w->isVisible()); // nothing asked, nothing closed by hand: the loop just ended
    }
};

QTEST_MAIN(TestPlay)
#include "tst_play.moc"
