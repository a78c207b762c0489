// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game on the board: the tiles of a dealt game and the flow of a move. The rules (rules/game.h)
// say what a pick does; this side turns the pictures, plays the sounds and waits between the steps
// (Pause: clicks and timers run inside a wait, so a pick can come in the middle of another move).
//
// Tile lifetime: the return to idle releases the tiles at once, and it can run while a click
// handling still waits in a Pause, in a row shift or in the records window. So tile clicks reach
// TileClick through a queued connection (no tile's own code is ever on the stack when tiles are
// released), every tile reference is a guarded pointer, and a handling that wakes up in a game
// that has been left stops touching the board: the game's serial number tells it.
#pragma once

#include "game/tiles.h"
#include "platform/widgets/controls.h"
#include "rules/game.h"

#include <QObject>

#include <memory>

namespace pex
{

class Board : public QObject
{
    Q_OBJECT
public:
    // The tiles go on panel; chance deals them and draws the rows to shift.
    Board(QWidget *panel, std::unique_ptr<Chance> chance, QObject *parent = nullptr);
    ~Board() override;

    const Game &game() const { return *game_; }
    Game &game() { return *game_; }

    // A new game begins: a move still under way in the last one stops touching the board, no game
    // is finished and no shift is held. Returns the new game's serial number.
    int begin();
    // True while the game of that serial number is the one on the board.
    bool isCurrent(int serial) const { return serial == serial_; }
    // Deals the game (unless it was finished meanwhile) and lays out its tiles face down.
    void deal(int playerCount, bool hardMode, char setLetter);
    // "Закончить": the game ends without a result; its tiles vanish from the board.
    void finish();
    // Back to idle: the tiles are released and the game is left.
    void release();

    // The tile of a place, null when there is none.
    Image *tile(int place) const { return tiles_[size_t(place)]; }
    const Tiles &tiles() const { return tiles_; }

    // A pick of the tile (its Click, queued): the whole move, with its waits, sounds and shift.
    void TileClick(Image *sender);
    // The row shift of the hard game after a move: a row drawn by chance moves one column to the
    // left, its first tile round to its right end, in 38 steps of 15 ms.
    void ShiftRandomRow();

Q_SIGNALS:
    // The last pair of a game that was not finished early has gone.
    void lastPairFound();

private:
    QString faceName(int place) const;
    void showFace(int place);
    void showBack(int place);

    QWidget *panel;
    std::unique_ptr<Chance> chance;
    std::unique_ptr<Game> game_;
    Tiles tiles_;
    char setLetter = 'A';
    // Changes at every deal and at every return to idle.
    int serial_ = 0;
    // Row shifts never overlap: a shift asked for while another one runs is held back and run by
    // the running one right after it, so a row's tiles always end exactly one column apart.
    // A held shift runs with tile input on, even one that follows a miss: by then the board has
    // taken picks again, and misses made meanwhile would otherwise add up into one long block.
    bool shiftRunning = false;
    int heldShifts = 0;
};

} // namespace pex
