// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules of a game alone, with no window: boards written as text, moves as a list of picks, and
// the steps of each move as a script that stands in for the board hears them.
#include "rules/chance.h"
#include "rules/game.h"
#include "support/rowheads.h"

#include <QList>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <deque>
#include <functional>
#include <utility>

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
    explicit Written(const char *board, QList<int> shifts = {})
        : layout(layoutOf(board)), rows(shifts.begin(), shifts.end())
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

// Whoever shows the game here: what each step of a move told it, in order, as words ("face 1",
// "wait 500 off": a wait with input off), together with what the game said meanwhile through its
// signals. Its waits take no time; a test may make picks inside one, as a player's clicks come
// inside the program's waits.
class Script : public Game::View
{
public:
    explicit Script(Game &played) : game(played)
    {
        QObject::connect(&game, &Game::hitsChanged, &context, [this](int player, int n) {
            log << QStringLiteral("hits %1:%2").arg(player).arg(n);
        });
        QObject::connect(&game, &Game::missesChanged, &context, [this](int player, int n) {
            log << QStringLiteral("misses %1:%2").arg(player).arg(n);
        });
        QObject::connect(&game, &Game::turnPassed, &context,
                         [this](int player) { log << QStringLiteral("turn %1").arg(player); });
        QObject::connect(&game, &Game::pairsLeftChanged, &context,
                         [this](int n) { log << QStringLiteral("left %1").arg(n); });
        QObject::connect(&game, &Game::rowMoved, &context,
                         [this](int row) { log << QStringLiteral("row %1").arg(row); });
        QObject::connect(&game, &Game::ended, &context, [this](Game::End how) {
            log << (how == Game::End::LastPair ? QStringLiteral("end: last pair")
                                               : QStringLiteral("end: finished"));
        });
    }

    QStringList log;
    // Runs inside the next wait or row shift (then forgotten), with its length (the row for a shift).
    std::function<void(int)> inside;

    void faceUp(const Game::Pick &pick) override
    {
        log << QStringLiteral("%1 %2")
                   .arg(pick.step == Game::Step::First ? "first" : "face")
                   .arg(pick.second);
    }
    void wait(int ms) override
    {
        log << QStringLiteral("wait %1 %2").arg(ms).arg(game.inputEnabled() ? "on" : "off");
        runInside(ms);
    }
    void pairFound(const Game::Pick &pair) override
    {
        log << QStringLiteral("pair %1+%2").arg(pair.first).arg(pair.second);
    }
    void missed(const Game::Pick &miss) override
    {
        log << QStringLiteral("miss %1+%2").arg(miss.first).arg(miss.second);
    }
    void faceDown(const Game::Pick &miss) override
    {
        log << QStringLiteral("down %1+%2").arg(miss.first).arg(miss.second);
    }
    void shiftRow(int row) override
    {
        log << QStringLiteral("shift %1 %2").arg(row).arg(game.inputEnabled() ? "on" : "off");
        runInside(row);
    }

private:
    void runInside(int n)
    {
        if (std::function<void(int)> fn = std::exchange(inside, nullptr))
            fn(n);
    }
    Game &game;
    QObject context; // ends the connections with the script
};

// Whole moves: "1 21" picks the tiles at places 1 and 21. What each pick did, as letters: f(irst),
// p(air), m(iss), r(efused).
QString play(Game &game, Game::View &view, const QString &moves)
{
    QString did;
    for (const QString &word : moves.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        switch (game.play(word.toInt(), view).step) {
        case Game::Step::Refused:
            did += QLatin1Char('r');
            break;
        case Game::Step::First:
            did += QLatin1Char('f');
            break;
        case Game::Step::Pair:
            did += QLatin1Char('p');
            break;
        case Game::Step::Miss:
            did += QLatin1Char('m');
            break;
        }
    }
    return did;
}

QString play(Game &game, const QString &moves)
{
    Script view(game);
    return play(game, view, moves);
}

// A game begun and dealt from chance.
void deal(Game &game, int players, bool hard)
{
    game.begin(players);
    QVERIFY(game.deal(hard));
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
        deal(game, 2, false);
        play(game, QStringLiteral("1 2 3 23 4"));
        deal(game, 1, true);
        QCOMPARE(counters(game), QStringLiteral("0/0 0/0 20"));
        QCOMPARE(game.currentPlayer(), -1);
        QCOMPARE(game.playerCount(), 1);
        QVERIFY(game.shiftsRows());
        QVERIFY(game.inputEnabled() && game.awaitingFirstPick());
        QCOMPARE(rowHeads(game), (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
        QCOMPARE(game.end(), Game::End::None);
        for (int p = 1; p <= 40; ++p) {
            QVERIFY(!game.faceUp(p) && !game.gone(p));
            QCOMPARE(game.picture(p), (p - 1) % 20 + 1);
        }
        QCOMPARE(play(game, QStringLiteral("4")), QStringLiteral("f")); // a first pick, not a second
    }

    // A game begun has counted nothing and the first player moves, before its deal: whoever shows
    // the counts hears it then.
    void aBeginStartsTheCountsAfresh()
    {
        Written chance(kHalves);
        Game game(chance);
        deal(game, 2, false);
        play(game, QStringLiteral("1 21 2 3"));
        QCOMPARE(counters(game), QStringLiteral("1/1 0/0 19"));
        QSignalSpy begun(&game, &Game::begun);
        game.begin(1);
        QCOMPARE(begun.size(), 1);
        QCOMPARE(counters(game), QStringLiteral("0/0 0/0 20"));
        QCOMPARE(game.currentPlayer(), -1);
        QCOMPARE(game.playerCount(), 1);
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
        QTest::newRow("out of the board") << 1 << "0 41 -1 3 23"
                                          << "rrrfp"
                                          << "1/0 0/0 19" << -1;
        QTest::newRow("the board's last place") << 1 << "40 20"
                                                << "fp"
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
        deal(game, players, false);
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

    // Each step of a move, in its one order, as the view is told it and as the signals tell it.
    void theStepsOfAMove_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<bool>("hard");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("a first pick") << 1 << false << "5" << QStringList{ "first 5" };
        QTest::newRow("the first tile again") << 1 << false << "5 5" << QStringList{ "first 5" };
        QTest::newRow("a pair") << 1 << false << "1 21"
                                << QStringList{ "first 1",   "face 21",   "wait 30 on",
                                                "pair 1+21", "hits -1:1", "left 19" };
        // A miss counts before the turn passes, and input is off until the faces are down and the
        // row shift has ended.
        QTest::newRow("a miss of two, hard")
            << 2 << true << "1 2"
            << QStringList{ "first 1",      "face 2",   "miss 1+2",    "misses -1:1", "turn 1",
                            "wait 500 off", "down 1+2", "shift 3 off", "row 3" };
        QTest::newRow("a miss of one")
            << 1 << false << "1 2"
            << QStringList{ "first 1", "face 2", "miss 1+2", "misses -1:1", "wait 500 off", "down 1+2" };
        // After a pair the row shifts with input on: the next move may begin meanwhile.
        QTest::newRow("a pair, hard")
            << 1 << true << "1 21" << QStringList{ "first 1",   "face 21", "wait 30 on", "pair 1+21",
                                                   "hits -1:1", "left 19", "shift 3 on", "row 3" };
    }

    void theStepsOfAMove()
    {
        QFETCH(int, players);
        QFETCH(bool, hard);
        QFETCH(QString, moves);
        Written chance(kHalves, { 3 });
        Game game(chance);
        deal(game, players, hard);
        Script view(game);
        play(game, view, moves);
        QTEST(view.log, "steps");
    }

    // The last pair ends the game, once, with no row shift after it.
    void theLastPairEndsTheGame()
    {
        Written chance(kHalves, QList<int>(19, 2));
        Game game(chance);
        deal(game, 1, true);
        QString moves;
        for (int n = 1; n < 20; ++n)
            moves += QStringLiteral("%1 %2 ").arg(n).arg(n + 20);
        QCOMPARE(play(game, moves),
                 QString(19, QLatin1Char('f')).replace(QLatin1String("f"), QLatin1String("fp")));
        Script view(game);
        QCOMPARE(play(game, view, QStringLiteral("20 40")), QStringLiteral("fp"));
        QCOMPARE(view.log, QStringList({ "first 20", "face 40", "wait 30 on", "pair 20+40", "hits -1:20",
                                         "left 0", "end: last pair" }));
        QCOMPARE(game.end(), Game::End::LastPair);
        QCOMPARE(play(game, view, QStringLiteral("1 2")), QStringLiteral("rr"));
        game.finish(); // over already: nothing more
        QCOMPARE(view.log.count(QStringLiteral("end: last pair")) +
                     view.log.count(QStringLiteral("end: finished")),
                 1);
    }

    // Whoever shows the board hears each place turn up, turn back down and leave, as it does, and
    // asks the game whether a place still holds a tile: dealt, not gone with its pair, not taken
    // away by a finish; and whether the game is over.
    void facesAndPlacesAreTold()
    {
        Written chance(kHalves);
        Game game(chance);
        QStringList told;
        QObject::connect(&game, &Game::faceChanged, &game, [&](int place) {
            told << QStringLiteral("%1 %2").arg(place).arg(QLatin1String(game.gone(place)     ? "gone"
                                                                         : game.faceUp(place) ? "up"
                                                                                              : "down"));
        });
        QVERIFY(!game.isDealt() && !game.onBoard(1) && !game.isOver());
        game.begin(1);
        QVERIFY(!game.isDealt() && !game.onBoard(1));
        QVERIFY(game.deal(false));
        QVERIFY(game.isDealt() && game.onBoard(1) && game.onBoard(40) && !game.onBoard(0) &&
                !game.onBoard(41));
        QCOMPARE(play(game, QStringLiteral("1 2 3 23")), QStringLiteral("fmfp"));
        QCOMPARE(told,
                 (QStringList{ "1 up", "2 up", "1 down", "2 down", "3 up", "23 up", "3 gone", "23 gone" }));
        QVERIFY(!game.onBoard(3) && !game.onBoard(23) && game.onBoard(1) && !game.isOver());
        game.finish();
        QVERIFY(game.isOver() && game.isDealt());
        for (int p = 1; p <= 40; ++p)
            QVERIFY2(!game.onBoard(p), qPrintable(QString::number(p)));
        game.leave();
        QVERIFY(!game.isDealt());
        // To the last pair: every place gone, and over.
        deal(game, 1, false);
        QString moves;
        for (int n = 1; n <= 20; ++n)
            moves += QStringLiteral("%1 %2 ").arg(n).arg(n + 20);
        play(game, moves);
        QVERIFY(game.isOver() && game.end() == Game::End::LastPair);
        for (int p = 1; p <= 40; ++p)
            QVERIFY(game.gone(p) && !game.onBoard(p));
    }

    // Finished early: no pick is taken any more, a move under way goes on to its end, and the last
    // pair found by it ends nothing a second time.
    void finishedEarly()
    {
        Written chance(kHalves);
        Game game(chance);
        QSignalSpy ended(&game, &Game::ended);
        deal(game, 1, false);
        QCOMPARE(play(game, QStringLiteral("1")), QStringLiteral("f"));
        game.finish();
        QCOMPARE(game.end(), Game::End::Finished);
        QCOMPARE(play(game, QStringLiteral("21 2")), QStringLiteral("rr"));
        deal(game, 1, false);
        QCOMPARE(game.end(), Game::End::None);
        play(game,
             QStringLiteral("1 21 2 22 3 23 4 24 5 25 6 26 7 27 8 28 9 29 10 30 11 31 12 32 13 33 14 34 "
                            "15 35 16 36 17 37 18 38 19 39"));
        Script view(game);
        view.inside = [&](int) { game.finish(); };
        QCOMPARE(play(game, view, QStringLiteral("20 40")), QStringLiteral("fp"));
        QCOMPARE(view.log, QStringList({ "first 20", "face 40", "wait 30 on", "end: finished", "pair 20+40",
                                         "hits -1:20", "left 0" }));
        QCOMPARE(ended.size(), 2);
        QCOMPARE(game.end(), Game::End::Finished);
    }

    // A deal only follows a begin, once, and not after the game was finished or left meanwhile.
    void aDealFollowsItsBegin_data()
    {
        QTest::addColumn<QString>("calls");
        QTest::addColumn<bool>("dealt");
        QTest::addColumn<QString>("aPick"); // what a pick does then
        QTest::newRow("begin, deal") << "begin" << true << "f";
        QTest::newRow("no begin") << "" << false << "r";
        QTest::newRow("begin, finish") << "begin finish" << false << "r";
        QTest::newRow("begin, leave") << "begin leave" << false << "r";
        QTest::newRow("begin, deal, deal again") << "begin deal" << false << "f";
        QTest::newRow("begin, deal, leave") << "begin deal leave" << false << "r";
        QTest::newRow("begin, finish, begin") << "begin finish begin" << true << "f";
    }

    void aDealFollowsItsBegin()
    {
        QFETCH(QString, calls);
        QFETCH(bool, dealt);
        Written chance(kHalves);
        Game game(chance);
        QSignalSpy deals(&game, &Game::dealt), ended(&game, &Game::ended);
        for (const QString &call : calls.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (call == QLatin1String("begin"))
                game.begin(1);
            else if (call == QLatin1String("finish"))
                game.finish();
            else if (call == QLatin1String("leave"))
                game.leave();
            else
                game.deal(false);
        }
        const qsizetype before = deals.size();
        QCOMPARE(game.deal(false), dealt);
        QCOMPARE(deals.size() - before, dealt ? 1 : 0);
        QTEST(play(game, QStringLiteral("1")), "aPick");
        QCOMPARE(ended.size(), calls.count(QStringLiteral("finish")));
    }

    // The display hears of every count as it is made.
    void theCountsAreTold()
    {
        Written chance(kHalves);
        Game game(chance);
        QSignalSpy hits(&game, &Game::hitsChanged), misses(&game, &Game::missesChanged),
            turns(&game, &Game::turnPassed), left(&game, &Game::pairsLeftChanged);
        deal(game, 2, false);
        play(game, QStringLiteral("1 2 3 23"));
        QCOMPARE(misses.size(), 1);
        QCOMPARE(misses.at(0), (QVariantList{ -1, 1 }));
        QCOMPARE(turns.size(), 1);
        QCOMPARE(turns.at(0), (QVariantList{ +1 }));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.at(0), (QVariantList{ +1, 1 }));
        QCOMPARE(left.at(0), (QVariantList{ 19 }));
    }

    // While a miss is on the board input is off: a pick in its wait or in the row shift after it is
    // refused, and the next one after it is a first pick.
    void aMissHoldsInputUntilItsShiftHasEnded_data()
    {
        QTest::addColumn<int>("inside"); // the wait (500) or the shift (its row)
        QTest::newRow("in the wait") << 500;
        QTest::newRow("in the shift") << 4;
    }

    void aMissHoldsInputUntilItsShiftHasEnded()
    {
        QFETCH(int, inside);
        Written chance(kHalves, { 4 });
        Game game(chance);
        deal(game, 1, true);
        Script view(game);
        QString during;
        QCOMPARE(play(game, view, QStringLiteral("1")), QStringLiteral("f"));
        view.inside = [&](int n) {
            if (n == inside)
                during = play(game, view, QStringLiteral("3 23"));
            else
                view.inside = [&](int) { during = play(game, view, QStringLiteral("3 23")); };
        };
        QCOMPARE(play(game, view, QStringLiteral("2")), QStringLiteral("m"));
        QCOMPARE(during, QStringLiteral("rr"));
        QVERIFY(!game.faceUp(3));
        QCOMPARE(play(game, view, QStringLiteral("3 23")), QStringLiteral("fp"));
    }

    // A pick in a found pair's short wait is a second pick against the same first tile; once it
    // has closed its move, no new move begins before the pair has gone.
    void aPickWhileAPairIsShown()
    {
        Written chance(kHalves);
        Game game(chance);
        deal(game, 1, false);
        Script view(game);
        QString during;
        view.inside = [&](int) {
            during = play(game, view, QStringLiteral("5 6"));
            QVERIFY(!game.gone(1) && !game.gone(21));
        };
        QCOMPARE(play(game, view, QStringLiteral("1 21")), QStringLiteral("fp"));
        QCOMPARE(during, QStringLiteral("mr")); // 5 against 1; 6 while the pair waits to go
        QCOMPARE(view.log,
                 QStringList({ "first 1", "face 21", "wait 30 on", "face 5", "miss 1+5", "misses -1:1",
                               "wait 500 off", "down 1+5", "pair 1+21", "hits -1:1", "left 19" }));
        QVERIFY(game.gone(1) && game.gone(21) && !game.gone(5));
        QCOMPARE(counters(game), QStringLiteral("1/1 0/0 19"));
        QCOMPARE(play(game, QStringLiteral("6")), QStringLiteral("f"));
    }

    // Two players: a pair found by the first counts for the first, although a miss made in its wait
    // passed the turn.
    void aPairCountsForItsFinder()
    {
        Written chance(kHalves);
        Game game(chance);
        deal(game, 2, false);
        Script view(game);
        view.inside = [&](int) { play(game, view, QStringLiteral("5")); };
        play(game, view, QStringLiteral("1 21"));
        QCOMPARE(counters(game), QStringLiteral("1/1 0/0 19"));
        QCOMPARE(game.currentPlayer(), +1);
    }

    // Row shifts never overlap: one asked for inside another is held and runs right after it.
    void aShiftAskedForDuringAShiftRunsAfterIt()
    {
        Written chance(kHalves, { 2, 5 });
        Game game(chance);
        deal(game, 1, true);
        Script view(game);
        view.inside = [&](int ms) {
            // In the first pair's wait nothing; in its shift, the next pair.
            if (ms != 30)
                play(game, view, QStringLiteral("2 22"));
            else
                view.inside = [&](int) { play(game, view, QStringLiteral("2 22")); };
        };
        play(game, view, QStringLiteral("1 21"));
        QCOMPARE(view.log,
                 QStringList({ "first 1", "face 21", "wait 30 on", "pair 1+21", "hits -1:1", "left 19",
                               "shift 2 on", "first 2", "face 22", "wait 30 on", "pair 2+22", "hits -1:2",
                               "left 18", "row 2", "shift 5 on", "row 5" }));
        QCOMPARE(rowHeads(game), (std::array<int, 6>{ 0, 1, 10, 17, 25, 34 }));
    }

    // A move whose game is left in one of its waits stops there: it counts, turns and shifts
    // nothing more, neither in the game it belonged to nor in the next one.
    void aMoveOfALeftGameStops_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<int>("when"); // the wait or shift (its row) in which the game is left
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("a miss, in its wait")
            << "1 2" << 500 << QStringList{ "first 1", "face 2", "miss 1+2", "misses -1:1", "wait 500 off" };
        QTest::newRow("a pair, in its wait")
            << "1 21" << 30 << QStringList{ "first 1", "face 21", "wait 30 on" };
        QTest::newRow("a miss, in its shift")
            << "1 2" << 3 << QStringList{ "first 1",      "face 2",   "miss 1+2",   "misses -1:1",
                                          "wait 500 off", "down 1+2", "shift 3 off" };
    }

    void aMoveOfALeftGameStops()
    {
        QFETCH(QString, moves);
        QFETCH(int, when);
        Written chance(kHalves, { 3, 4 });
        Game game(chance);
        deal(game, 1, true);
        Script view(game);
        auto leave = [&] {
            // The game is left, and the next one dealt, before the move wakes up.
            game.leave();
            deal(game, 1, true);
            view.log << QStringLiteral("(new game)");
        };
        view.inside = [&](int n) {
            if (n == when)
                leave();
            else
                view.inside = [&](int) { leave(); };
        };
        play(game, view, moves);
        QFETCH(QStringList, steps);
        QCOMPARE(view.log, steps << QStringLiteral("(new game)"));
        QCOMPARE(counters(game), QStringLiteral("0/0 0/0 20"));
        QVERIFY(game.inputEnabled() && game.awaitingFirstPick());
        QCOMPARE(rowHeads(game), (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
        for (int p = 1; p <= 40; ++p)
            QVERIFY(!game.faceUp(p) && !game.gone(p));
        // Nothing of it is held for the new game: a move there shifts one row, its own.
        view.log.clear();
        QCOMPARE(play(game, view, QStringLiteral("5 6")), QStringLiteral("fm"));
        QCOMPARE(view.log.filter(QRegularExpression(QStringLiteral("^(shift|row) "))).size(), 2);
        QVERIFY(view.log.last().startsWith(QLatin1String("row ")));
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
        // first 1 - 2 = -1 against second 1 - 1 = 0
        QTest::newRow("one apart, the first ahead") << "1 21 2 22 3 4 5 25 6 7" << -1;
        // first 1 - 1 = 0 against second 1 - 2 = -1
        QTest::newRow("one apart, the second ahead") << "1 21 2 3 4 24 5 25 6 7" << +1;
    }

    void theWinner()
    {
        QFETCH(QString, moves);
        Written chance(kHalves);
        Game game(chance);
        deal(game, 2, false);
        play(game, moves);
        QTEST(game.winner(), "winner");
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
        QTest::newRow("row 1 eight times") << QList<int>(8, 1) << std::array<int, 6>{ 0, 1, 9, 17, 25, 33 };
    }

    void rowShifts()
    {
        QFETCH(QList<int>, rows);
        Written chance(kHalves, rows);
        Game game(chance);
        QSignalSpy moved(&game, &Game::rowMoved);
        deal(game, 1, true);
        QString misses;
        for (int i = 0; i < rows.size(); ++i)
            misses += QStringLiteral("%1 %2 ").arg(2 * i % 20 + 1).arg(2 * i % 20 + 2);
        play(game, misses);
        QTEST(rowHeads(game), "heads");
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
        deal(game, 1, false);
        QVERIFY(!game.shiftsRows());
        Script view(game);
        play(game, view, QStringLiteral("1 2 3 23"));
        QVERIFY(!view.log.join(QLatin1Char(' ')).contains(QLatin1String("shift")));
        QCOMPARE(rowHeads(game), (std::array<int, 6>{ 0, 1, 9, 17, 25, 33 }));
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

    // A shift draws every row, the first and the fifth as often as the others, and nothing else.
    void everyRowIsDrawnForAShift()
    {
        pex::ShuffledChance chance([] { return quint32(20240611); });
        chance.deal(); // seeds the generator
        std::array<int, 6> drawn{};
        for (int i = 0; i < 5000; ++i) {
            const int row = chance.shiftRow();
            QVERIFY2(row >= 1 && row <= 5, qPrintable(QString::number(row)));
            ++drawn[size_t(row)];
        }
        for (int row = 1; row <= 5; ++row)
            QVERIFY2(drawn[size_t(row)] > 800 && drawn[size_t(row)] < 1200,
                     qPrintable(QStringLiteral("row %1: %2 of 5000").arg(row).arg(drawn[size_t(row)])));
    }

    // The shuffle's exchanges reach every place, the first and the last too.
    void everyPlaceTakesPartInTheShuffle()
    {
        quint32 seed = 1;
        pex::ShuffledChance chance([&seed] { return seed++; });
        const pex::Layout ordered = pex::orderedLayout();
        std::array<bool, 41> moved{};
        for (int deal = 0; deal < 200; ++deal) {
            const pex::Layout tags = chance.deal();
            for (int i = 1; i <= 40; ++i)
                moved[size_t(i)] = moved[size_t(i)] || tags[size_t(i)] != ordered[size_t(i)];
        }
        for (int i = 1; i <= 40; ++i)
            QVERIFY2(moved[size_t(i)],
                     qPrintable(QStringLiteral("place %1 always keeps its picture").arg(i)));
    }
};

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
