// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Play from the keyboard and by ear: the focus mark on the board, the keys that move it and pick a
// tile, and what a screen reader hears of a game.
//
// The board is one Tab stop while a game is dealt. The mark stands on one tile still on the board
// and follows it when a row shift moves it; the arrow keys move it in the order the tiles stand on
// the screen now. Space or Enter sends the tile's own Click, so a key takes the very road of a
// mouse click (the queued TileClick, InputEnabled and all). What happens in the game reaches the
// screen reader as it shows on the window: the tiles' names change as they turn, the counters'
// values as they count, and the news (a pair, a miss, whose turn, the end) is announced.
#pragma once

#include "platform/widgets/controls.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace pex
{
class Board;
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
        Panel *boardPanel;
        Image *endPicture;
        SpeedButton *playButton;
    };
    explicit BoardFocus(const Controls &controls);

    // A deal has laid out its tiles: the board takes the focus, the mark stands on the top-left tile.
    // The mark shows only to a player at the keyboard: one who dealt by a key, or who reaches the
    // board by Tab or an arrow; a pick with the mouse hides it again (as a web page's focus ring
    // shows for keyboard focus only).
    void dealt(bool byKeyboard);
    // "Закончить": the tiles are about to vanish at once. The focus goes to the board (the end
    // picture) once, instead of from tile to tile as they vanish.
    void finishing();
    // The return to idle has released the tiles: the board is no Tab stop any more, and a focus that
    // was on it goes to "Играть".
    void left();

    // The tile the mark stands on; null when none is left on the board.
    Image *current() const { return current_; }
    // The mark itself (shown while the board has the focus and a tile is under it).
    QWidget *mark() const { return mark_; }
    access::Announcer *announcer() const { return announcer_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // player: the player of Hit, Miss and Turn, the place of Turned and Again, the row of Shift.
    enum class News { Deal, Turned, Hit, Miss, Turn, Shift, End, Again };
    void moveTo(Image *tile);
    void focusOn(Image *tile);
    void renamed(Image *tile);
    void tellRenamed();
    bool pairPending() const;
    void moveFromVanished(Image *gone);
    void step(int key);
    void pick();
    void placeMark();
    void tell(News news, int player = 0);
    void settleLater();
    void settle();
    QString compose() const;
    QString tileName(const Image *tile) const;
    bool boardHasFocus() const;

    Controls c;
    QWidget *mark_;
    access::Announcer *announcer_;
    QPointer<Image> current_;
    bool inGame = false;
    bool settlePosted = false;
    bool focusPending = false;            // the tile's focus event waits for the news of the same moment
    QList<QPointer<Image>> focusedHere;   // the tiles that had the focus since the board took it
    QList<QPointer<Image>> unspokenNames; // renamed meanwhile
    bool keysDue = false;                 // the keys go with the next news
    bool keysTold = false;                // once a run of the program
    QList<std::pair<News, int>> news;
    bool keyboardPlayer = false; // the mark shows
    bool pickingByKey = false;   // a tile's Click sent by a key or a screen reader, not the mouse
};

} // namespace pex
