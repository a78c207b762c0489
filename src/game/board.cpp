// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game on the board: the flow of a move.
#include "game/board.h"

#include "game/pause.h"
#include "platform/process/errors.h"
#include "platform/sound/sound.h"
#include "platform/widgets/controls.h"

#include <QPointer>

namespace pex
{

Board::Board(QWidget *panel, std::unique_ptr<Chance> chance, QObject *parent)
    : QObject(parent), panel(panel), chance(std::move(chance)), game_(std::make_unique<Game>(*this->chance))
{
    setObjectName(QStringLiteral("Board"));
}

Board::~Board() = default;

int Board::begin()
{
    ++serial_;
    heldShifts = 0;
    game_->begin();
    return serial_;
}

void Board::deal(int playerCount, bool hardMode, char letter)
{
    if (game_->finishedEarly())
        return;
    setLetter = letter;
    game_->deal(playerCount, hardMode);
    createTiles(tiles_, panel, QStringLiteral("Tile"), [this](Image *tile, int i) {
        tile->tag = game_->picture(i);
        tile->hint = QString::number(i);
        tile->setCursor(Qt::PointingHandCursor);
        tile->loadBitmap(QStringLiteral("null"));
        connect(tile, &Image::Click, this, guarded([this, t = QPointer<Image>(tile)] {
                    if (t)
                        TileClick(t);
                }),
                Qt::QueuedConnection);
    });
}

QString Board::faceName(int place) const
{
    return QString(QChar(setLetter)) + QString::number(game_->picture(place));
}

void Board::showFace(int place)
{
    if (tiles_[size_t(place)])
        tiles_[size_t(place)]->loadBitmap(faceName(place));
}

void Board::showBack(int place)
{
    if (tiles_[size_t(place)])
        tiles_[size_t(place)]->loadBitmap(QStringLiteral("null"));
}

void Board::TileClick(Image *sender)
{
    // A tile hidden by "Закончить" takes no pick.
    if (sender->isHidden())
        return;
    const int serial = serial_;
    const int place = sender->hint.toInt();
    if (!game_->inputEnabled() || game_->faceUp(place) || game_->gone(place))
        return;
    if (game_->awaitingFirstPick()) {
        const Game::Pick first = game_->pick(place);
        if (first.step == Game::Step::Refused)
            return;
        playSound(QStringLiteral("CLICK"), PlayMode::Async);
        showFace(place);
        return;
    }

    const Game::Pick pick = game_->pick(place);
    showFace(place);
    if (pick.step == Game::Step::Pair) {
        Pause(30); // the second face is drawn meanwhile
        if (serial != serial_)
            return;
        game_->pairShown();
        playSound(QStringLiteral("TADA"), PlayMode::Sync);
        if (tile(game_->firstPlace()))
            tile(game_->firstPlace())->hide();
        if (tile(place))
            tile(place)->hide();
        if (!game_->removePair(pick))
            ShiftRandomRow();
        else if (!game_->finishedEarly())
            Q_EMIT lastPairFound();
        return;
    }

    playSound(QStringLiteral("FAIL"), PlayMode::Async);
    game_->countMiss();
    Pause(500); // both faces stay on screen
    if (serial != serial_)
        return; // the board is gone; the next deal enables input again
    showBack(game_->firstPlace());
    showBack(place);
    game_->turnBack(pick);
    // Input stays off while this shift runs; held back behind a running one, it runs later with
    // input on. Either way input is never off for longer than a miss and one shift.
    ShiftRandomRow();
    game_->enableInput();
}

void Board::ShiftRandomRow()
{
    if (!game_->shiftsRows())
        return;
    if (shiftRunning) {
        ++heldShifts;
        return;
    }
    shiftRunning = true;
    for (;;) {
        // Held shifts are dropped whenever the game is left, so whatever is held now belongs to
        // the game on the board now.
        const int serial = serial_;
        const int row = game_->drawShiftRow();
        const int first = (row - 1) * 8 + 1;
        if (Image *head = tile(game_->rowHead(row)))
            head->move(324, head->y());
        for (int step = 0; step < 38 && serial == serial_; ++step) {
            for (int k = first; k < first + 8; ++k)
                if (tile(k))
                    tile(k)->move(tile(k)->x() - 1, tile(k)->y());
            Pause(15);
        }
        if (serial == serial_)
            game_->rowShifted(row);
        if (heldShifts == 0)
            break;
        --heldShifts;
    }
    shiftRunning = false;
}

void Board::finish()
{
    game_->finish();
    for (int i = 1; i <= 40; ++i)
        if (tile(i))
            tile(i)->hide();
}

void Board::release()
{
    ++serial_;
    heldShifts = 0;
    releaseTiles(tiles_);
}

} // namespace pex
