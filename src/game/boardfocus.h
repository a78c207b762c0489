// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Play from the keyboard and by ear: the focus mark on the board, the keys that move it and pick a
// tile, and what a screen reader hears of a game.
//
// The board is one Tab stop while a game is dealt. The mark stands on one place still on the board
// and follows its tile when a row shift moves it; the arrow keys move it in the order the tiles
// stand on the screen now. Space or Enter sends the tile's own Click, so a key takes the very road
// of a mouse click (the queued tile click, input enabled and all). What happens in the game reaches
// the screen reader as it shows on the window: the tiles' names change as they turn, the counters'
// values as they count, and the news (a pair, a miss, whose turn, the end) is announced.
//
// Everything here follows the rules (rules/game.h) and the board's signals: which place is face
// up, gone or marked, whose turn it is and whether the game is over are the game's facts, read from
// it, never from a tile widget. The window is told where the focus goes once a game is left.
#pragma once

#include "platform/widgets/controls.h"

#include <QList>
#include <QObject>

#include <functional>
#include <utility>

namespace pex
{
class Board;
class Game;
namespace access
{
class Announcer;
}

class BoardFocus : public QObject
{
    Q_OBJECT
public:
    // What it watches and tells of, all of the main window.
    struct Controls {
        QWidget *window;
        const Board *board;                            // the game's facts: its tiles and its rules
        std::function<QString(int player)> playerName; // of a game of two: -1 the first, +1 the second
        // Whether the game being dealt was dealt by a key (asked at each deal): the mark shows then.
        std::function<bool()> dealtByKeyboard;
        Panel *boardPanel;
        access::Announcer *announcer; // the window's news
    };
    explicit BoardFocus(const Controls &controls);

Q_SIGNALS:
    // The return to idle took the board's tiles while the board had the focus: the window gives the
    // focus to where the next game begins, with its focus frame for a player at the keyboard.
    void focusReturned(bool byKeyboard);
    // Space or Enter on the board once the game is over: the end screen is left, as a click on it
    // leaves it.
    void endPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Of each piece of news, the player of Hit, Miss and Turn, the place of Turned and Again, the row
    // of Shift.
    enum class News { Deal, Turned, Hit, Miss, Turn, Shift, End, Again };
    const Game &game() const;
    // The board's tiles are laid out (a deal); the game is over; the tiles are gone (the return to
    // idle).
    void dealt();
    void ended();
    void released();
    void faceChanged(int place);
    bool onBoard(int place) const;
    QList<int> placesOnScreen() const;
    void moveTo(int place);
    void focusOn(int place);
    void renamed(int place);
    void tellRenamed();
    void moveFromVanished(int gone);
    void step(int key);
    void pick();
    void placeMark();
    void tell(News news, int subject = 0);
    void settleLater();
    void settle();
    QString compose() const;
    QString tileName(int place) const;
    QString whereIs(int place) const;
    bool boardHasFocus() const;

    Controls c;
    QWidget *mark;
    int current = 0; // the marked place; 0 when none is left on the board
    bool inGame = false;
    bool settlePosted = false;
    bool focusPending = false; // the tile's focus event waits for the news of the same moment
    bool markMoved = false;    // the mark went on by itself (a pair gone, its row shifted): told
    QList<int> focusedHere;    // the places whose tiles had the focus since the board took it
    QList<int> unspokenNames;  // renamed meanwhile
    bool keysDue = false;      // the keys go with the next news
    bool keysTold = false;     // once a run of the program
    QList<std::pair<News, int>> news;
    bool keyboardPlayer = false; // the mark shows
    bool pickingByKey = false;   // a tile's Click sent by a key or a screen reader, not the mouse
};

} // namespace pex
