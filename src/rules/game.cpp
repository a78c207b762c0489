// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules of a game.
#include "rules/game.h"

namespace pex
{

Game::Game(Chance &chance, QObject *parent) : QObject(parent), chance_(chance) {}

int Game::begin(int playerCount)
{
    ++serial;
    on = true;
    dealt_ = false;
    end_ = End::None;
    pairWaiting = false;
    shifting = false;
    heldShifts = 0;
    rowHead_ = { 0, 1, 9, 17, 25, 33 };
    playerCount_ = playerCount;
    currentPlayer_ = -1;
    misses_ = {};
    hits_ = {};
    pairsLeft_ = 20;
    Q_EMIT begun();
    return serial;
}

bool Game::deal(bool hardMode)
{
    if (!on || dealt_ || end_ != End::None)
        return false;
    dealt_ = true;
    hardMode_ = hardMode;
    awaitingFirstPick_ = true;
    inputEnabled_ = true;
    pairWaiting = false;
    first = firstPicture = 0;
    rowHead_ = { 0, 1, 9, 17, 25, 33 };
    faceUp_ = {};
    gone_ = {};
    layout = chance_.deal();
    Q_EMIT dealt();
    return true;
}

void Game::finish()
{
    if (on && end_ == End::None)
        endWith(End::Finished);
}

void Game::leave()
{
    ++serial;
    on = false;
    shifting = false;
    heldShifts = 0;
}

void Game::endWith(End how)
{
    end_ = how;
    Q_EMIT ended(how);
}

Game::Pick Game::pick(int place)
{
    // A tile already face up counts nothing: picking the first tile again leaves the game waiting
    // for the second, and a second pick of the second tile (a fast double-click) during the pair's
    // showing must not find the same pair twice.
    if (!on || !dealt_ || end_ != End::None || !inputEnabled_ || place < 1 || place > 40 ||
        faceUp_[size_t(place)] || gone_[size_t(place)])
        return {};
    if (awaitingFirstPick_) {
        if (pairWaiting)
            return {};
        awaitingFirstPick_ = false;
        faceUp_[size_t(place)] = true;
        first = place;
        firstPicture = picture(place);
        Q_EMIT faceChanged(place);
        return { Step::First, place, place, currentPlayer_ };
    }
    faceUp_[size_t(place)] = true;
    Q_EMIT faceChanged(place);
    if (picture(place) == firstPicture) {
        pairWaiting = true;
        return { Step::Pair, first, place, currentPlayer_ };
    }
    inputEnabled_ = false;
    return { Step::Miss, first, place, currentPlayer_ };
}

Game::Pick Game::play(int place, View &view)
{
    const Pick p = pick(place);
    switch (p.step) {
    case Step::Refused:
        break;
    case Step::First:
        view.faceUp(p);
        break;
    case Step::Pair:
        view.faceUp(p);
        playPair(p, view);
        break;
    case Step::Miss:
        view.faceUp(p);
        playMiss(p, view);
        break;
    }
    return p;
}

void Game::playPair(const Pick &pair, View &view)
{
    const int game = serial;
    view.wait(30); // the second face is drawn meanwhile
    if (game != serial)
        return;
    // From here a pick begins a new move (it may not until the pair's tiles are gone, see pick()).
    awaitingFirstPick_ = true;
    view.pairFound(pair);
    for (int place : { pair.first, pair.second }) {
        faceUp_[size_t(place)] = false;
        gone_[size_t(place)] = true;
    }
    pairWaiting = false;
    for (int place : { pair.first, pair.second })
        Q_EMIT faceChanged(place);
    ++hits_[pair.player];
    Q_EMIT hitsChanged(pair.player, hits_[pair.player]);
    --pairsLeft_;
    Q_EMIT pairsLeftChanged(pairsLeft_);
    if (pairsLeft_ > 0)
        shiftRows(view);
    else if (end_ == End::None)
        endWith(End::LastPair);
}

void Game::playMiss(const Pick &miss, View &view)
{
    const int game = serial;
    view.missed(miss);
    // The miss counts for the player who made it; then, in a game of two, the turn passes.
    ++misses_[currentPlayer_];
    Q_EMIT missesChanged(currentPlayer_, misses_[currentPlayer_]);
    if (playerCount_ == 2) {
        currentPlayer_ = -currentPlayer_;
        Q_EMIT turnPassed(currentPlayer_);
    }
    view.wait(500); // both faces stay on screen
    if (game != serial)
        return; // the game was left; the next deal turns input on again
    view.faceDown(miss);
    faceUp_[size_t(miss.first)] = false;
    faceUp_[size_t(miss.second)] = false;
    awaitingFirstPick_ = true;
    for (int place : { miss.first, miss.second })
        Q_EMIT faceChanged(place);
    // Input stays off while this shift runs; held back behind a running one, it runs later with
    // input on. Either way input is never off for longer than a miss and one shift.
    shiftRows(view);
    if (game == serial)
        inputEnabled_ = true;
}

void Game::shiftRows(View &view)
{
    if (!hardMode_)
        return;
    ++heldShifts;
    if (shifting)
        return;
    shifting = true;
    const int game = serial;
    while (heldShifts > 0) {
        --heldShifts;
        const int row = chance_.shiftRow();
        view.shiftRow(row);
        // Held shifts are dropped whenever the game is left, and a new game has its own.
        if (game != serial)
            return;
        rowHead_[size_t(row)] = nextInRow(rowHead_[size_t(row)]);
        Q_EMIT rowMoved(row);
    }
    shifting = false;
}

int Game::column(int place) const
{
    const int row = (place - 1) / 8 + 1;
    return (place - rowHead_[size_t(row)] + 8) % 8 + 1;
}

int Game::winner() const
{
    const int firstScore = misses_[-1] - hits_[-1];
    const int secondScore = misses_[+1] - hits_[+1];
    return firstScore < secondScore ? -1 : firstScore > secondScore ? +1 : 0;
}

} // namespace pex
