// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules of a game: the deal, the faces, which tiles are gone, the picks, hits and misses of each
// player, whose turn it is, the pairs left, the row shift's rule and the end. No widget and no
// clock: the window asks for each step of a move at its moment (the waits between them, the sounds
// and the pictures are the window's), and shows what the rules say through the signals.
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
        Refused, // not taken: input is off, the tile is face up or gone, or a found pair still waits
        First,   // the first tile of a move turned face up
        Pair,    // the second tile turned up and shows the first one's picture
        Miss,    // the second tile turned up and shows another picture; input is off until turnBack()
    };
    struct Pick {
        Step step = Step::Refused;
        int first = 0;  // the move's first place
        int second = 0; // the place picked now (for First, the same as first)
        int player = 0; // whose move it is: a pair counts for this player
    };

    explicit Game(Chance &chance, QObject *parent = nullptr);

    // A new game is about to be dealt: it is not finished, and no pair waits.
    void begin();
    // A new game with this many players (1 or 2): pictures from chance, every counter 0, the first
    // player's turn, input on, the rows at their dealt places.
    void deal(int playerCount, bool hardMode);

    // A pick of the tile at this place (the tile turns face up unless the pick is refused).
    Pick pick(int place);
    // The miss of the move just picked counts for the player whose turn it is, and in a game of two
    // the turn passes.
    void countMiss();
    // A found pair is being shown: from now on a pick begins a new move (it may not until the
    // pair's tiles are gone, see pick()).
    void pairShown();
    // The pair's tiles leave the board and the pair counts for its finder. True when it was the last.
    bool removePair(const Pick &pair);
    // After a miss: the move's two tiles turn face down, and the next pick begins a new move.
    void turnBack(const Pick &miss);
    void enableInput();

    // The hard game shifts rows: the next row to shift (1 to 5) from chance, and its end: the row's
    // first place stands at its right end now and every other one column further left.
    bool shiftsRows() const { return hardMode_; }
    int drawShiftRow();
    void rowShifted(int row);

    // The game was ended before its last pair: no result and no end of its own.
    void finish();
    bool finishedEarly() const { return finishedEarly_; }

    int playerCount() const { return playerCount_; }
    int currentPlayer() const { return currentPlayer_; }
    int misses(int player) const { return misses_[player]; }
    int hits(int player) const { return hits_[player]; }
    int pairsLeft() const { return pairsLeft_; }
    bool inputEnabled() const { return inputEnabled_; }
    bool awaitingFirstPick() const { return awaitingFirstPick_; }
    // The first place of the move under way (or of the last one).
    int firstPlace() const { return first; }
    // The picture at a place, and whether it is face up or gone.
    int picture(int place) const { return layout[size_t(place)]; }
    bool faceUp(int place) const { return faceUp_[size_t(place)]; }
    bool gone(int place) const { return gone_[size_t(place)]; }
    // The place whose tile stands in the first column of its row.
    int rowHead(int row) const { return rowHead_[size_t(row)]; }
    const std::array<int, 6> &rowHeads() const { return rowHead_; }
    // The column (1 to 8) where the tile of this place stands now.
    int column(int place) const;
    // Two players at the end: the winner, -1 or +1, by fewer misses less hits; 0 for a draw.
    int winner() const;

    // The place that follows p within its row of eight, wrapping from the row's last to its first.
    static constexpr int nextInRow(int p) { return p % 8 == 0 ? p - 7 : p + 1; }

Q_SIGNALS:
    void dealt();
    void hitsChanged(int player, int hits);
    void missesChanged(int player, int misses);
    void turnPassed(int player); // it is this player's turn now
    void pairsLeftChanged(int pairsLeft);
    void rowMoved(int row);

private:
    Chance &chance;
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
    bool finishedEarly_ = false;
};

} // namespace pex
