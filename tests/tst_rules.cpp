// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules of a game alone, with no window: boards written as text, moves as a list of picks.
#include "rules/chance.h"
#include "rules/game.h"

#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <deque>

namespace
{

using pex::Game;

// Picture n stands at places n and n + 20.
constexpr const char *kHalves = " 1  2  3  4  5  6  7  8\n"
                                " 9 10 11 12 13 14 15 16\n"
                                "17 18 19 20  1  2  3  4\n"
                                " 5  6  7  8  9 10 11 12\n"
                                "13 14 15 16 17 18 19 20\n";

pex::Layout layoutOf(const char *text)
{
    const QStringList numbers = QString::fromLatin1(text).simplified().split(QLatin1Char(' '));
    pex::Layout layout{};
    for (int i = 1; i <= 40; ++i)
        layout[size_t(i)] = numbers.value(i - 1).toInt();
    return layout;
}

// Deals the board given, and the rows given to the shifts.
class Written : public pex::Chance
{
public:
    explicit Written(const char *board, QList<int> rows = {})
        : layout(layoutOf(board)), rows(rows.begin(), rows.end())
    {
    }
    pex::Layout deal() override { return layout; }
    int shiftRow() override
    {
        const int row = rows.empty() ? 1 : rows.front();
        if (!rows.empty())
            rows.pop_front();
        return row;
    }

private:
    pex::Layout layout;
    std::deque<int> rows;
};

// The steps of whole moves, as the window takes them once its waits are over: "1 21" is a move of
// the tiles at places 1 and 21. What each pick did, as letters: f(irst), p(air), m(iss), r(efused).
QString play(Game &game, const QString &moves)
{
    QString did;
    for (const QString &word : moves.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const Game::Pick pick = game.pick(word.toInt());
        switch (pick.step) {
        case Game::Step::Refused:
            did += QLatin1Char('r');
            break;
        case Game::Step::First:
            did += QLatin1Char('f');
            break;
        case Game::Step::Pair:
            did += QLatin1Char('p');
            game.pairShown();
            if (!game.removePair(pick) && game.shiftsRows())
                game.rowShifted(game.drawShiftRow());
            break;
        case Game::Step::Miss:
            did += QLatin1Char('m');
            game.countMiss();
            game.turnBack(pick);
            if (game.shiftsRows())
                game.rowShifted(game.drawShiftRow());
            game.enableInput();
            break;
        }
    }
    return did;
}

// The counters as "hits/misses" of the first and the second player, then the pairs left.
QString counters(const Game &g)
{
    return QStringLiteral("%1/%2 %3/%4 %5")
        .arg(g.hits(-1))
        .arg(g.misses(-1))
        .arg(g.hits(+1))
        .arg(g.misses(+1))
        .arg(g.pairsLeft());
}

} // namespace

class TestRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDealStartsEverythingAfresh()
    {
        Written chance(kHalves);
        Game game(chance);
        game.deal(2, false);
        play(game, QStringLiteral("1 2 3 23"));
        game.begin();
        game.deal(1, true);
        QCOMPARE(counters(game), QStringLiteral("0/0 0/0 20"));
        QCOMPARE(game.currentPlayer(), -1);
        QCOMPARE(game.playerCount(), 1);
        QVERIFY(game.shiftsRows());
        QVERIFY(game.inputEnabled() && game.awaitingFirstPick());
        QCOMPARE(game.rowHeads(), (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
        for (int p = 1; p <= 40; ++p) {
            QVERIFY(!game.faceUp(p) && !game.gone(p));
            QCOMPARE(game.picture(p), (p - 1) % 20 + 1);
        }
    }

    void moves_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("did");
        QTest::addColumn<QString>("counters");
        QTest::addColumn<int>("turn");
        QTest::newRow("a pair") << 1 << "1 21"
                                << "fp"
                                << "1/0 0/0 19" << -1;
        QTest::newRow("a miss") << 1 << "1 2"
                                << "fm"
                                << "0/1 0/0 20" << -1;
        QTest::newRow("the same tile twice") << 1 << "1 1 21"
                                             << "frp"
                                             << "1/0 0/0 19" << -1;
        QTest::newRow("a tile that is gone") << 1 << "1 21 1 21 2 22"
                                             << "fprrfp"
                                             << "2/0 0/0 18" << -1;
        QTest::newRow("out of the board") << 1 << "0 41 3 23"
                                          << "rrfp"
                                          << "1/0 0/0 19" << -1;
        QTest::newRow("two: a miss passes the turn") << 2 << "1 2"
                                                     << "fm"
                                                     << "0/1 0/0 20" << +1;
        QTest::newRow("two: a pair keeps it") << 2 << "1 21 2 3 4 24"
                                              << "fpfmfp"
                                              << "1/1 1/0 18" << +1;
        QTest::newRow("two: misses go round") << 2 << "1 2 3 4 5 6"
                                              << "fmfmfm"
                                              << "0/2 0/1 20" << +1;
    }

    void moves()
    {
        QFETCH(int, players);
        QFETCH(QString, moves);
        Written chance(kHalves);
        Game game(chance);
        game.deal(players, false);
        QTEST(play(game, moves), "did");
        QTEST(counters(game), "counters");
        QTEST(game.currentPlayer(), "turn");
        // After whole moves nothing is face up, and the pairs found are gone.
        for (int p = 1; p <= 40; ++p)
            QVERIFY(!game.faceUp(p));
        int gone = 0;
        for (int p = 1; p <= 40; ++p)
            gone += game.gone(p);
        QCOMPARE(gone, 2 * (20 - game.pairsLeft()));
    }

    // The display hears of every count as it is made.
    void theCountsAreTold()
    {
        Written chance(kHalves);
        Game game(chance);
        QSignalSpy hits(&game, &Game::hitsChanged), misses(&game, &Game::missesChanged),
            turns(&game, &Game::turnPassed), left(&game, &Game::pairsLeftChanged);
        game.deal(2, false);
        play(game, QStringLiteral("1 2 3 23"));
        QCOMPARE(misses.size(), 1);
        QCOMPARE(misses.at(0), (QVariantList{ -1, 1 }));
        QCOMPARE(turns.size(), 1);
        QCOMPARE(turns.at(0), (QVariantList{ +1 }));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.at(0), (QVariantList{ +1, 1 }));
        QCOMPARE(left.at(0), (QVariantList{ 19 }));
    }

    // While a miss is on the board input is off; a pick is refused until the faces turn back.
    void aMissHoldsInputUntilTheFacesTurnBack()
    {
        Written chance(kHalves);
        Game game(chance);
        game.deal(1, false);
        QCOMPARE(int(game.pick(1).step), int(Game::Step::First));
        const Game::Pick miss = game.pick(2);
        QCOMPARE(int(miss.step), int(Game::Step::Miss));
        QVERIFY(!game.inputEnabled());
        QCOMPARE(int(game.pick(3).step), int(Game::Step::Refused));
        QVERIFY(!game.faceUp(3));
        game.countMiss();
        game.turnBack(miss);
        QVERIFY(!game.faceUp(1) && !game.faceUp(2));
        QCOMPARE(int(game.pick(3).step), int(Game::Step::Refused)); // still off until enabled
        game.enableInput();
        QCOMPARE(int(game.pick(3).step), int(Game::Step::First));
    }

    // A pick in a found pair's short showing is a second pick against the same first tile; once it
    // has closed its move, no new move begins before the pair has gone.
    void aPickWhileAPairIsShown()
    {
        Written chance(kHalves);
        Game game(chance);
        game.deal(1, false);
        game.pick(1);
        const Game::Pick pair = game.pick(21);
        QCOMPARE(int(pair.step), int(Game::Step::Pair));
        const Game::Pick miss = game.pick(5);
        QCOMPARE(int(miss.step), int(Game::Step::Miss));
        QCOMPARE(miss.first, 1);
        game.countMiss();
        game.turnBack(miss);
        game.enableInput();
        QCOMPARE(int(game.pick(6).step), int(Game::Step::Refused)); // the pair waits to go
        game.pairShown();
        QVERIFY(!game.removePair(pair));
        QVERIFY(game.gone(1) && game.gone(21) && !game.gone(5));
        QCOMPARE(counters(game), QStringLiteral("1/1 0/0 19"));
        QCOMPARE(int(game.pick(6).step), int(Game::Step::First));
    }

    void theLastPairEndsTheGame()
    {
        Written chance(kHalves);
        Game game(chance);
        game.deal(1, false);
        QString moves;
        for (int n = 1; n < 20; ++n)
            moves += QStringLiteral("%1 %2 ").arg(n).arg(n + 20);
        QCOMPARE(play(game, moves),
                 QString(38, QLatin1Char('f')).replace(QLatin1String("ff"), QLatin1String("fp")));
        game.pick(20);
        const Game::Pick last = game.pick(40);
        game.pairShown();
        QVERIFY(game.removePair(last));
        QCOMPARE(game.pairsLeft(), 0);
        QVERIFY(!game.finishedEarly());
    }

    void theWinner_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("winner");
        QTest::newRow("nothing played: a draw") << "" << 0;
        QTest::newRow("the first finds a pair") << "1 21" << -1;
        QTest::newRow("the first misses") << "1 2" << +1;
        QTest::newRow("a miss each") << "1 2 3 4" << 0;
        // misses less hits: first 1 - 1 = 0, second 0 - 1 = -1
        QTest::newRow("fewer misses less hits") << "1 21 2 3 4 24" << +1;
    }

    void theWinner()
    {
        QFETCH(QString, moves);
        Written chance(kHalves);
        Game game(chance);
        game.deal(2, false);
        play(game, moves);
        QTEST(game.winner(), "winner");
    }

    void finishedEarlyUntilTheNextBegin()
    {
        Written chance(kHalves);
        Game game(chance);
        game.deal(1, false);
        game.finish();
        QVERIFY(game.finishedEarly());
        game.begin();
        QVERIFY(!game.finishedEarly());
    }

    // The hard game shifts rows: the row's first place goes to its right end, the others one to the
    // left; eight shifts of a row bring it back; the easy game shifts nothing.
    void rowShifts_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<std::array<int, 6>>("heads");
        QTest::newRow("row 1") << QList<int>{ 1 } << std::array<int, 6>{ 0, 2, 9, 17, 25, 33 };
        QTest::newRow("rows 2, 5, 2, 3")
            << QList<int>{ 2, 5, 2, 3 } << std::array<int, 6>{ 0, 1, 11, 18, 25, 34 };
        QTest::newRow("row 5 eight times") << QList<int>(8, 5) << std::array<int, 6>{ 0, 1, 9, 17, 25, 33 };
        QTest::newRow("row 4 seven times") << QList<int>(7, 4) << std::array<int, 6>{ 0, 1, 9, 17, 32, 33 };
    }

    void rowShifts()
    {
        QFETCH(QList<int>, rows);
        Written chance(kHalves, rows);
        Game game(chance);
        QSignalSpy moved(&game, &Game::rowMoved);
        game.deal(1, true);
        QString misses;
        for (int i = 0; i < rows.size(); ++i)
            misses += QStringLiteral("%1 %2 ").arg(2 * i % 20 + 1).arg(2 * i % 20 + 2);
        play(game, misses);
        QTEST(game.rowHeads(), "heads");
        QCOMPARE(moved.size(), rows.size());
        // Each place's column follows its row's head: the head stands in column 1.
        for (int row = 1; row <= 5; ++row) {
            const int head = game.rowHead(row);
            QCOMPARE(game.column(head), 1);
            int p = head;
            for (int c = 1; c <= 8; ++c, p = Game::nextInRow(p))
                QCOMPARE(game.column(p), c);
            QCOMPARE(p, head);
        }
    }

    void theEasyGameShiftsNothing()
    {
        Written chance(kHalves, { 3 });
        Game game(chance);
        game.deal(1, false);
        QVERIFY(!game.shiftsRows());
        play(game, QStringLiteral("1 2"));
        QCOMPARE(game.rowHeads(), (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
    }

    void nextInRowWraps_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("next");
        QTest::newRow("1") << 1 << 2;
        QTest::newRow("7") << 7 << 8;
        QTest::newRow("8 wraps") << 8 << 1;
        QTest::newRow("16 wraps") << 16 << 9;
        QTest::newRow("33") << 33 << 34;
        QTest::newRow("40 wraps") << 40 << 33;
    }

    void nextInRowWraps()
    {
        QFETCH(int, place);
        QTEST(Game::nextInRow(place), "next");
    }

    // The game's own chance: each picture twice in every deal, another board at every deal from the
    // clock, the same deal and rows from the same seed.
    void everyDealHoldsEachPictureTwice()
    {
        quint32 seed = 1;
        pex::ShuffledChance chance([&seed] { return seed++; });
        for (int deal = 0; deal < 2000; ++deal) {
            const pex::Layout tags = chance.deal();
            std::array<int, 21> count{};
            for (int i = 1; i <= 40; ++i) {
                QVERIFY(tags[size_t(i)] >= 1 && tags[size_t(i)] <= 20);
                ++count[size_t(tags[size_t(i)])];
            }
            for (int n = 1; n <= 20; ++n)
                QCOMPARE(count[size_t(n)], 2);
        }
    }

    void dealsFromTheClockDiffer()
    {
        pex::ShuffledChance chance(
            [] { return quint32(std::chrono::system_clock::now().time_since_epoch().count()); });
        const pex::Layout first = chance.deal();
        QTest::qWait(2);
        const pex::Layout second = chance.deal();
        QVERIFY(second != first);
        QVERIFY(second != pex::orderedLayout());
    }

    void aSeedPinsTheDealAndTheRows()
    {
        auto game = [](quint32 seed) {
            pex::ShuffledChance chance([seed] { return seed; });
            const pex::Layout tags = chance.deal();
            QList<int> drawn(tags.begin() + 1, tags.end());
            for (int i = 0; i < 10; ++i)
                drawn << chance.shiftRow();
            return drawn;
        };
        const QList<int> a = game(7), again = game(7), b = game(8);
        QCOMPARE(again, a);
        QVERIFY(b != a);
        const pex::Layout ordered = pex::orderedLayout();
        QVERIFY(a.mid(0, 40) != QList<int>(ordered.begin() + 1, ordered.end())); // shuffled
        for (int row : a.mid(40))
            QVERIFY(row >= 1 && row <= 5);
    }
};

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
