// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game on the board: how a move looks and sounds.
#include "game/board.h"

#include "game/pause.h"
#include "platform/process/errors.h"
#include "platform/widgets/controls.h"

#include <QPointer>

#include <chrono>

namespace pex
{

Board::Board(QWidget *panel, GameInputs inputs, QObject *parent)
    : QObject(parent), panel_(panel), chance(std::move(inputs.chance)), sound(std::move(inputs.sound))
{
    if (!chance)
        chance = std::make_unique<ShuffledChance>(
            [] { return quint32(std::chrono::system_clock::now().time_since_epoch().count()); });
    game_ = std::make_unique<Game>(*chance);
    setObjectName(QStringLiteral("Board"));
}

Board::~Board() = default;

int Board::begin(int playerCount)
{
    return game_->begin(playerCount);
}

bool Board::deal(bool hardMode, char letter)
{
    if (!game_->deal(hardMode))
        return false;
    setLetter = letter;
    createTiles(tiles_, panel_, QStringLiteral("Tile"), [this](Image *tile, int place) {
        tile->setCursor(Qt::PointingHandCursor);
        tile->loadBitmap(QStringLiteral("null"));
        connect(tile, &Image::Click, this, guarded([this, place, t = QPointer<Image>(tile)] {
                    if (t)
                        tileClick(place);
                }),
                Qt::QueuedConnection);
    });
    Q_EMIT dealt();
    return true;
}

int Board::placeOf(const QWidget *tile) const
{
    if (tile)
        for (int place = 1; place <= 40; ++place)
            if (tiles_[size_t(place)].data() == tile)
                return place;
    return 0;
}

void Board::finish()
{
    for (int i = 1; i <= 40; ++i)
        if (tile(i))
            tile(i)->hide();
    game_->finish();
}

void Board::release()
{
    game_->leave();
    releaseTiles(tiles_);
    Q_EMIT released();
}

void Board::tileClick(int place)
{
    game_->play(place, *this);
}

void Board::play(const QString &name, PlayMode mode)
{
    playSound(name, mode, sound);
}

QString Board::faceName(int place) const
{
    return QString(QChar(setLetter)) + QString::number(game_->picture(place));
}

void Board::showFace(int place)
{
    if (tile(place))
        tile(place)->loadBitmap(faceName(place));
}

void Board::showBack(int place)
{
    if (tile(place))
        tile(place)->loadBitmap(QStringLiteral("null"));
}

void Board::faceUp(const Game::Pick &pick)
{
    if (pick.step == Game::Step::First)
        play(QStringLiteral("CLICK"), PlayMode::Async);
    showFace(pick.second);
}

void Board::wait(int ms)
{
    pause(ms);
}

void Board::pairFound(const Game::Pick &pair)
{
    // Both faces stay on screen while the fanfare plays to its end.
    play(QStringLiteral("TADA"), PlayMode::Sync);
    for (int place : { pair.first, pair.second })
        if (tile(place))
            tile(place)->hide();
}

void Board::missed(const Game::Pick &)
{
    play(QStringLiteral("FAIL"), PlayMode::Async);
}

void Board::faceDown(const Game::Pick &miss)
{
    showBack(miss.first);
    showBack(miss.second);
}

void Board::shiftRow(int row)
{
    const int game = game_->number();
    const int first = (row - 1) * 8 + 1;
    // The row's first tile leaves its place for the right edge, beyond the last column, and comes
    // in with the others; a hidden tile (its pair found) moves too, so that the row keeps its order.
    if (Image *head = tile(game_->rowHead(row)))
        head->move(boardLeft(8), head->y());
    for (int step = 0; step < TilePitch && game_->isCurrent(game); ++step) {
        for (int k = first; k < first + 8; ++k)
            if (tile(k))
                tile(k)->move(tile(k)->x() - 1, tile(k)->y());
        pause(15);
    }
}

} // namespace pex
