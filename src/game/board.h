// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game on the board: the tiles of a dealt game and how a move looks and sounds. The rules
// (rules/game.h) play each move in its order; this side is their view: it turns the pictures, plays
// the sounds and waits between the steps (pause(): clicks and timers run inside a wait, so a pick can
// come in the middle of another move).
//
// A tile only shows: which place it stands for is the board's (it keeps the tile of each place, and
// finds a tile's place from it), and whether that place is face up or gone is the rules'.
//
// Tile lifetime: the return to idle releases the tiles at once, and it can run while a click
// handling still waits in a pause, in a row shift or in the records window. So tile clicks reach
// the rules through a queued connection (no tile's own code is ever on the stack when tiles are
// released), every tile reference is a guarded pointer, and a move that wakes up in a game that has
// been left stops touching the board: the rules tell it.
#pragma once

#include "game/tiles.h"
#include "platform/sound/sound.h"
#include "platform/widgets/controls.h"
#include "rules/game.h"

#include <QObject>

#include <memory>

namespace pex
{

// What a game takes from outside.
struct GameInputs {
    // Deals the pictures and draws the rows to shift; none: the game's own, seeded from the clock.
    std::unique_ptr<Chance> chance;
    // Where the game's sounds go; none: the sound device.
    SoundSink sound;
};

class Board : public QObject, private Game::View
{
    Q_OBJECT
public:
    // The tiles go on panel.
    Board(QWidget *panel, GameInputs inputs, QObject *parent = nullptr);
    ~Board() override;

    const Game &game() const { return *game_; }

    // A new game of this many players begins: a move still under way in the last one stops
    // touching the board. Returns the new game's number.
    int begin(int playerCount);
    // True while the game of that number is the one on the board.
    bool isCurrent(int game) const { return game_->isCurrent(game); }
    // Deals the game begun and lays out its tiles face down; false, and no tiles, when it has
    // ended (or been left) before its deal.
    bool deal(bool hardMode, char setLetter);
    // "Закончить": the game ends without a result; its tiles vanish from the board.
    void finish();
    // Back to idle: the tiles are released and the game is left.
    void release();

    // The tile of a place, null when there is none.
    Image *tile(int place) const { return place >= 1 && place <= 40 ? tiles_[size_t(place)] : nullptr; }
    // The place a tile of this board stands for; 0 for any other widget.
    int placeOf(const QWidget *tile) const;
    // The resource name of the picture at a place, in the set of the game dealt ("A4").
    QString faceName(int place) const;

Q_SIGNALS:
    // The tiles of the game just dealt stand on the panel, face down.
    void dealt();
    // The tiles are gone: the game was left, back to idle.
    void released();

private:
    // A click on the tile of a place (queued): the pick and the whole move it makes.
    void tileClick(int place);

    // How the steps of a move look and sound.
    void faceUp(const Game::Pick &pick) override;
    void wait(int ms) override;
    void pairFound(const Game::Pick &pair) override;
    void missed(const Game::Pick &miss) override;
    void faceDown(const Game::Pick &miss) override;
    // 38 steps of one pixel, 15 ms apart, the row's first tile coming in from the board's right edge.
    void shiftRow(int row) override;

    void play(const QString &sound, PlayMode mode);
    void showFace(int place);
    void showBack(int place);

    QWidget *panel_;
    std::unique_ptr<Chance> chance;
    SoundSink sound;
    std::unique_ptr<Game> game_;
    Tiles tiles_;
    char setLetter = 'A';
};

} // namespace pex
