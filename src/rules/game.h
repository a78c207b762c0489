// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules of a game: the deal, the faces, which tiles are gone, the picks, hits and misses of each
// player, whose turn it is, the pairs left, the row shift's rule and the end. No widget and no
// clock: a move is played here, step by step in its one order, and whoever shows the game (the board,
// or a test) is told each step through a View and does the waiting, the sounds and the pictures
// between them. What changes goes out as signals.
//
// Places are numbered 1 to 40, row by row as dealt; a place keeps its picture when a row shift moves
// its tile along the row. Players are numbered -1 (the first, or the single player) and +1 (the second).
#pragma once

#include "rules/chance.h"

#include <QObject>

#include <array>

namespace pex
{

// Index 0 exists only so that the player's number can be the index; it is never used.
struct PerPlayer {
    int &operator[](int player) { return v[size_t(player + 1)]; }
    int operator[](int player) const { return v[size_t(player + 1)]; }
    std::array<int, 3> v{};
};

class Game : public QObject
{
    Q_OBJECT
public:
    // What a pick did.
    enum class Step {
        Refused, // not taken: no game is on, input is off, the tile is face up or gone, or a found
                 // pair still waits to leave the board
        First,   // the first tile of a move turned face up
        Pair,    // the second tile turned up and shows the first one's picture
        Miss,    // the second tile turned up and shows another picture
    };
    struct Pick {
        Step step = Step::Refused;
        int first = 0;  // the move's first place
        int second = 0; // the place picked now (for First, the same as first)
        int player = 0; // whose move it is: a pair counts for this player
    };
    // How a game ended: its last pair was found, or it was finished before (no result, no winner).
    enum class End { None, LastPair, Finished };
    Q_ENUM(End)

    // Whoever shows the game: told each step of a move as it comes, in the move's order. Between the
    // steps the game's state is already what the step says. wait() and shiftRow() may run other
    // picks inside them (the program handles its events while it waits); when the game has been
    // left meanwhile (begin() or leave()), the move stops there and touches nothing more.
    class View
    {
    public:
        virtual ~View() = default;
        // A tile turned face up: the first of a move (heard with its click) or the second.
        virtual void faceUp(const Pick &pick) = 0;
        // The move waits this long: a pair before it is heard, a miss with both faces shown.
        virtual void wait(int ms) = 0;
        // A pair is heard, then its two tiles leave the board (before it counts).
        virtual void pairFound(const Pick &pair) = 0;
        // A miss is heard (before it counts and the turn passes).
        virtual void missed(const Pick &miss) = 0;
        // The miss's two tiles turn face down.
        virtual void faceDown(const Pick &miss) = 0;
        // The hard game's row shift: this row (1 to 5) moves one column to the left, its first tile
        // round to its right end. The row's first place moves on when this returns.
        virtual void shiftRow(int row) = 0;
    };

    explicit Game(Chance &chance, QObject *parent = nullptr);

    // A new game of this many players (1 or 2) is coming: whatever the last one still had under way
    // stops touching it, and it is neither dealt nor over; it has counted nothing yet and the first
    // player is to move, which those who show the counts hear from begun(). Returns its number,
    // which isCurrent() knows until the game is left.
    int begin(int playerCount);
    // Deals the game begun: pictures from chance, input on, the rows at their dealt places. False,
    // and nothing dealt, when no game has begun since the last deal or the game has ended before
    // its deal.
    bool deal(bool hardMode);
    // The game is ended before its last pair, with no result; moves under way go on to their end.
    // Nothing when it is over already or no game is on.
    void finish();
    // Back to idle: the game is left, and no move under way touches anything any more.
    void leave();
    // True while the game of that number is on (from begin() until the next begin() or leave()).
    bool isCurrent(int game) const { return game == serial && on; }
    // The number of the game begun last.
    int number() const { return serial; }

    // A pick of the tile at this place and the whole move it makes, told to view step by step: for
    // a second pick, the pair or the miss with its waits, and the row shift after it, or the end.
    // Returns what the pick did; the move may still be under way inside one of view's waits.
    Pick play(int place, View &view);

    int playerCount() const { return playerCount_; }
    int currentPlayer() const { return currentPlayer_; }
    int misses(int player) const { return misses_[player]; }
    int hits(int player) const { return hits_[player]; }
    int pairsLeft() const { return pairsLeft_; }
    bool inputEnabled() const { return inputEnabled_; }
    bool awaitingFirstPick() const { return awaitingFirstPick_; }
    bool shiftsRows() const { return hardMode_; }
    End end() const { return end_; }
    // The game begun has been dealt and not left: its places hold tiles.
    bool isDealt() const { return on && dealt_; }
    // Whether the game is over: its last pair has gone, or it was finished.
    bool isOver() const { return end_ != End::None; }
    // The picture at a place, and whether it is face up or gone.
    int picture(int place) const { return layout[size_t(place)]; }
    bool faceUp(int place) const { return faceUp_[size_t(place)]; }
    bool gone(int place) const { return gone_[size_t(place)]; }
    // Whether a place's tile still stands on the board: dealt, neither gone with its pair nor
    // taken away by a finish.
    bool onBoard(int place) const
    {
        return isDealt() && place >= 1 && place <= 40 && end_ != End::Finished && !gone(place);
    }
    // The place whose tile stands in the first column of its row.
    int rowHead(int row) const { return rowHead_[size_t(row)]; }
    // The column (1 to 8) where the tile of this place stands now.
    int column(int place) const;
    // Two players at the end: the winner, -1 or +1, by fewer misses less hits; 0 for a draw.
    int winner() const;

    // The place that follows p within its row of eight, wrapping from the row's last to its first.
    static constexpr int nextInRow(int p) { return p % 8 == 0 ? p - 7 : p + 1; }

Q_SIGNALS:
    // A new game's counts are set (begun: before its deal, dealt: with its pictures).
    void begun();
    void dealt();
    void hitsChanged(int player, int hits);
    void missesChanged(int player, int misses);
    void turnPassed(int player); // it is this player's turn now
    void pairsLeftChanged(int pairsLeft);
    // A place's tile turned face up or face down, or left the board with its pair.
    void faceChanged(int place);
    void rowMoved(int row);
    // The game is over: the last pair has gone, or it was finished early. Once per game.
    void ended(pex::Game::End how);

private:
    Pick pick(int place);
    void playPair(const Pick &pair, View &view);
    void playMiss(const Pick &miss, View &view);
    // A row shift after a move, in the hard game. Shifts never overlap: one asked for while another
    // runs (a pick made inside its waits) is held and run by the running one right after it, so a
    // row's tiles always end exactly one column apart.
    void shiftRows(View &view);
    void endWith(End how);

    Chance &chance_;
    Layout layout{};
    std::array<bool, 41> faceUp_{};
    std::array<bool, 41> gone_{};
    std::array<int, 6> rowHead_{}; // indexed 1 to 5
    PerPlayer misses_;
    PerPlayer hits_;
    int playerCount_ = 1;
    int currentPlayer_ = -1;
    int pairsLeft_ = 20;
    bool hardMode_ = false;
    bool awaitingFirstPick_ = true;
    bool inputEnabled_ = true;
    int first = 0;
    int firstPicture = 0;
    // True from the moment a pair is found until its tiles are gone. A pick in the pair's short
    // showing is still a second pick against the same first tile; but once such a miss has closed
    // the move, no new move may begin before the pair has gone: its first pick would be overwritten
    // by the pair's own end, and the board would show a third face.
    bool pairWaiting = false;
    // Changes whenever a game begins or is left: a move that wakes up from a wait in another game
    // than its own stops there.
    int serial = 0;
    bool on = false;     // from begin() until leave()
    bool dealt_ = false; // the game begun has been dealt
    End end_ = End::None;
    bool shifting = false;
    int heldShifts = 0;
};

} // namespace pex
