// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules of a game.
#include "rules/game.h"

namespace pex
{

Game::Game(Chance &chance, QObject *parent) : QObject(parent), chance(chance) {}

void Game::begin()
{
    finishedEarly_ = false;
    pairWaiting = false;
    rowHead_ = { 0, 1, 9, 17, 25, 33 };
}

void Game::deal(int playerCount, bool hardMode)
{
    playerCount_ = playerCount;
    hardMode_ = hardMode;
    currentPlayer_ = -1;
    misses_ = {};
    hits_ = {};
    pairsLeft_ = 20;
    awaitingFirstPick_ = true;
    inputEnabled_ = true;
    pairWaiting = false;
    first = firstPicture = 0;
    rowHead_ = { 0, 1, 9, 17, 25, 33 };
    faceUp_ = {};
    gone_ = {};
    layout = chance.deal();
    Q_EMIT dealt();
}

Game::Pick Game::pick(int place)
{
    // A tile already face up counts nothing: picking the first tile again leaves the game waiting
    // for the second, and a second pick of the second tile (a fast double-click) during the pair's
    // showing must not find the same pair twice.
    if (!inputEnabled_ || place < 1 || place > 40 || faceUp_[size_t(place)] || gone_[size_t(place)])
        return {};
    if (awaitingFirstPick_) {
        if (pairWaiting)
            return {};
        awaitingFirstPick_ = false;
        faceUp_[size_t(place)] = true;
        first = place;
        firstPicture = picture(place);
        return { Step::First, place, place, currentPlayer_ };
    }
    faceUp_[size_t(place)] = true;
    if (picture(place) == firstPicture) {
        pairWaiting = true;
        return { Step::Pair, first, place, currentPlayer_ };
    }
    inputEnabled_ = false;
    return { Step::Miss, first, place, currentPlayer_ };
}

void Game::countMiss()
{
    ++misses_[currentPlayer_];
    Q_EMIT missesChanged(currentPlayer_, misses_[currentPlayer_]);
    if (playerCount_ == 2) {
        currentPlayer_ = -currentPlayer_;
        Q_EMIT turnPassed(currentPlayer_);
    }
}

void Game::pairShown()
{
    awaitingFirstPick_ = true;
}

bool Game::removePair(const Pick &pair)
{
    // The first place is the move's as it stands now: a miss made while the pair was shown closed
    // a move with the same first tile.
    for (int place : { first, pair.second }) {
        faceUp_[size_t(place)] = false;
        gone_[size_t(place)] = true;
    }
    pairWaiting = false;
    ++hits_[pair.player];
    Q_EMIT hitsChanged(pair.player, hits_[pair.player]);
    --pairsLeft_;
    Q_EMIT pairsLeftChanged(pairsLeft_);
    return pairsLeft_ == 0;
}

void Game::turnBack(const Pick &miss)
{
    faceUp_[size_t(first)] = false;
    faceUp_[size_t(miss.second)] = false;
    awaitingFirstPick_ = true;
}

void Game::enableInput()
{
    inputEnabled_ = true;
}

int Game::drawShiftRow()
{
    return chance.shiftRow();
}

void Game::rowShifted(int row)
{
    rowHead_[size_t(row)] = nextInRow(rowHead_[size_t(row)]);
    Q_EMIT rowMoved(row);
}

void Game::finish()
{
    finishedEarly_ = true;
}

int Game::column(int place) const
{
    const int row = (place - 1) / 8 + 1;
    return (place - rowHead_[size_t(row)] + 8) % 8 + 1;
}

int Game::winner() const
{
    const int first = misses_[-1] - hits_[-1];
    const int second = misses_[+1] - hits_[+1];
    return first < second ? -1 : first > second ? +1 : 0;
}

} // namespace pex
