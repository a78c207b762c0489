// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Play from the keyboard and by ear: the focus mark, its keys, and what a screen reader hears.
#include "game/boardfocus.h"

#include "game/board.h"
#include "platform/process/errors.h"
#include "platform/widgets/access.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace pex
{

namespace
{

// The mark fills the first three of the four pixels between a tile and its neighbours, so one
// black pixel still parts it from the next tile's aqua edge. Yellow stands out on black and is
// neither the tiles' aqua nor any colour of their backs' edges.
constexpr int kMarkWidth = 3;
const QColor kMarkColour(255, 255, 0);

class FocusMark : public QWidget
{
public:
    explicit FocusMark(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("FocusMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A frame only: the tile itself shows through the middle.
        QPainter p(this);
        const QRect r = rect();
        p.fillRect(QRect(0, 0, r.width(), kMarkWidth), kMarkColour);
        p.fillRect(QRect(0, r.height() - kMarkWidth, r.width(), kMarkWidth), kMarkColour);
        p.fillRect(QRect(0, kMarkWidth, kMarkWidth, r.height() - 2 * kMarkWidth), kMarkColour);
        p.fillRect(QRect(r.width() - kMarkWidth, kMarkWidth, kMarkWidth, r.height() - 2 * kMarkWidth),
                   kMarkColour);
    }
};

bool onBoard(const Image *tile)
{
    return tile && !tile->isHidden();
}

int placeOf(const Image *tile)
{
    return tile->hint.toInt();
}

// Where a tile stands now, as the rules keep it: a row shift moves it along its row.
struct Spot {
    int row;
    int column;
    auto operator<=>(const Spot &) const = default;
};

Spot spotOf(const Game &game, const Image *tile)
{
    const int place = placeOf(tile);
    return { (place - 1) / 8 + 1, game.column(place) };
}

// The tiles still on the board in the order they stand on the screen now: by rows from the top,
// each row from the left.
QList<Image *> tilesOnScreen(const Board &board)
{
    QList<Image *> tiles;
    for (int i = 1; i <= 40; ++i)
        if (onBoard(board.tile(i)))
            tiles << board.tile(i);
    const Game &game = board.game();
    std::sort(tiles.begin(), tiles.end(),
              [&game](const Image *a, const Image *b) { return spotOf(game, a) < spotOf(game, b); });
    return tiles;
}

int distanceSquared(Spot a, Spot b)
{
    return (a.row - b.row) * (a.row - b.row) + (a.column - b.column) * (a.column - b.column);
}

QString whereIs(const Game &game, const Image *tile)
{
    const Spot at = spotOf(game, tile);
    return QStringLiteral("ряд %1, место %2").arg(at.row).arg(at.column);
}

// The keys of the board, in its description and told once when a player first comes to it by a key.
QString keysText()
{
    return QStringLiteral("Стрелки выбирают карточку, Home и End — первую и последнюю в ряду, пробел "
                          "или Enter открывает её");
}

} // namespace

BoardFocus::BoardFocus(const Controls &controls) : QObject(controls.window), c(controls)
{
    setObjectName(QStringLiteral("BoardFocus"));
    mark_ = new FocusMark(c.boardPanel);
    access::describe(mark_, { .role = QAccessible::Indicator,
                              .name = [] { return QStringLiteral("Отметка выбранной карточки"); } });
    announcer_ = new access::Announcer(c.window);
    c.boardPanel->setFocusPolicy(Qt::NoFocus);
    c.boardPanel->installEventFilter(this);
    c.endPicture->installEventFilter(this);

    access::describe(c.boardPanel, { .role = QAccessible::Grouping,
                                     .name = [] { return QStringLiteral("Игровое поле"); },
                                     .description = [] { return keysText(); },
                                     .focusChild = [this]() -> QWidget * {
                                         if (this->c.endPicture->isVisible())
                                             return this->c.endPicture;
                                         return current_.data();
                                     } });
    // Every tile of the board and of the preview says where it stands and what it shows.
    access::describeAll(this, [this](QWidget *w) -> std::optional<access::Spoken> {
        auto *tile = qobject_cast<Image *>(w);
        if (!tile || tile == this->c.endPicture)
            return std::nullopt;
        const QPointer<Image> t = tile;
        access::Spoken spoken{ .role = tile->hint.isEmpty() ? QAccessible::Graphic : QAccessible::Button,
                               .name = [this, t] { return t ? tileName(t) : QString(); } };
        if (tile->hint.isEmpty())
            return spoken;
        spoken.description = [this, t]() -> QString {
            return t ? whereIs(this->c.board->game(), t) : QString();
        };
        spoken.press = [this, t] {
            if (!t)
                return;
            pickingByKey = true;
            Q_EMIT t->Click();
            pickingByKey = false;
        };
        spoken.focused = [this, t] { return t && t == current_ && boardHasFocus(); };
        return spoken;
    });
    access::describe(c.endPicture, { .role = QAccessible::Button,
                                     .name = [] { return QStringLiteral("Игра закончена"); },
                                     .press = [this] { Q_EMIT this->c.endPicture->Click(); } });

    // The news of a game, as the rules tell it.
    const Game &game = c.board->game();
    connect(&game, &Game::rowMoved, this, [this](int row) { guard([&] { tell(News::Shift, row); }); });
    connect(&game, &Game::hitsChanged, this, [this](int player) { guard([&] { tell(News::Hit, player); }); });
    connect(&game, &Game::missesChanged, this,
            [this](int player) { guard([&] { tell(News::Miss, player); }); });
    connect(&game, &Game::turnPassed, this, [this](int player) { guard([&] { tell(News::Turn, player); }); });
}

bool BoardFocus::boardHasFocus() const
{
    return c.boardPanel->hasFocus();
}

QString BoardFocus::tileName(const Image *tile) const
{
    const bool back = tile->pictureName.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
    QString shows = back ? QStringLiteral("закрыта") : access::pictureTitle(tile->pictureName);
    if (tile->hint.isEmpty())
        return shows;
    if (tile->isHidden() && c.boardPanel->isAncestorOf(tile))
        shows = QStringLiteral("убрана");
    return QStringLiteral("Карточка %1, %2").arg(tile->hint, shows);
}

void BoardFocus::dealt(bool byKeyboard)
{
    if (!onBoard(c.board->tile(1)) || c.board->tile(1)->parentWidget() != c.boardPanel)
        return; // the game ended before it was dealt
    inGame = true;
    news.clear();
    for (int i = 1; i <= 40; ++i) {
        Image *tile = c.board->tile(i);
        tile->installEventFilter(this);
        connect(tile, &Image::pictureChanged, this, guarded([this, tile, i] {
                    // A screen reader drops the name change of a tile, so the picture turned up
                    // is told as news, the way a pair or a miss is.
                    if (tile->pictureName.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
                        tell(News::Turned, i);
                    renamed(tile);
                }));
        // A click moves the mark along, so that the keys go on from the tile last played; a click
        // of the mouse hides the mark.
        connect(tile, &Image::Click, this, guarded([this, tile] {
                    if (!pickingByKey)
                        keyboardPlayer = false;
                    if (onBoard(tile))
                        moveTo(tile);
                }));
    }
    c.boardPanel->setFocusPolicy(Qt::TabFocus);
    keyboardPlayer = byKeyboard;
    if (byKeyboard)
        keysDue = !keysTold;
    mark_->raise();
    current_ = tilesOnScreen(*c.board).value(0);
    placeMark();
    tell(News::Deal);
    c.boardPanel->setFocus(Qt::OtherFocusReason);
    focusPending = true; // the board's own focus may have been there already
}

void BoardFocus::finishing()
{
    const bool hadFocus = c.boardPanel->hasFocus() || c.window->focusWidget() == nullptr ||
                          !c.window->focusWidget()->isVisible() ||
                          c.window->focusWidget()->objectName() == QLatin1String("Button2");
    current_ = nullptr;
    focusPending = false;
    placeMark();
    if (inGame && hadFocus)
        c.boardPanel->setFocus(Qt::OtherFocusReason);
}

void BoardFocus::left()
{
    inGame = false;
    news.clear();
    keysDue = false;
    current_ = nullptr;
    placeMark();
    const bool hadFocus = c.window->focusWidget() == c.boardPanel;
    c.boardPanel->setFocusPolicy(Qt::NoFocus);
    if (hadFocus) {
        // Its focus frame shows to a player at the keyboard, not to one with the mouse.
        if (c.playButton->isVisible())
            c.playButton->setFocus(keyboardPlayer ? Qt::OtherFocusReason : Qt::MouseFocusReason);
        else
            c.boardPanel->clearFocus();
    }
}

void BoardFocus::moveTo(Image *tile)
{
    if (tile == current_) {
        placeMark();
        return;
    }
    current_ = tile;
    focusPending = false;
    placeMark();
    if (boardHasFocus())
        focusOn(tile);
}

void BoardFocus::focusOn(Image *tile)
{
    access::focusMoved(tile);
    if (!focusedHere.contains(tile))
        focusedHere.append(tile);
}

void BoardFocus::renamed(Image *tile)
{
    // A screen reader says the name change of what it takes for the focus as a message of its own,
    // and Qt 6.4 sends that change with the object where its new name belongs (Orca: "bad content").
    // Which tile a screen reader takes for the focus is not known here: a loaded one drops a focus
    // event whose tile has lost the focus again by the time it gets to it. So a tile that has had
    // the focus since the board took it is renamed only once the board has lost the focus, after
    // what Qt tells of the new focus; a turned tile is told by the news meanwhile.
    if (boardHasFocus() && focusedHere.contains(tile)) {
        if (!unspokenNames.contains(tile))
            unspokenNames.append(tile);
        return;
    }
    access::nameChanged(tile);
}

void BoardFocus::tellRenamed()
{
    if (boardHasFocus())
        return;
    const QList<QPointer<Image>> waiting = std::exchange(unspokenNames, {});
    for (const QPointer<Image> &t : waiting)
        if (t)
            access::nameChanged(t);
}

void BoardFocus::placeMark()
{
    const bool shown = keyboardPlayer && current_ && onBoard(current_) && boardHasFocus();
    if (shown) {
        const QRect at = current_->geometry().adjusted(-kMarkWidth, -kMarkWidth, kMarkWidth, kMarkWidth);
        if (mark_->geometry() != at)
            mark_->setGeometry(at);
    }
    if (mark_->isVisible() != shown)
        mark_->setVisible(shown);
}

void BoardFocus::step(int key)
{
    const QList<Image *> tiles = tilesOnScreen(*c.board);
    if (tiles.isEmpty())
        return;
    Image *from = current_ && onBoard(current_) ? current_.data() : nullptr;
    if (!from) {
        moveTo(tiles.first());
        return;
    }
    const int at = int(tiles.indexOf(from));
    const auto spot = [this](const Image *t) { return spotOf(c.board->game(), t); };
    Image *to = from;
    // A key that cannot move the mark tells the marked tile again, so that it is not met by silence.
    const auto again = qScopeGuard([&] {
        if (to == from)
            tell(News::Again, from->hint.toInt());
    });
    switch (key) {
    case Qt::Key_Right:
        // On along the reading order: past the row's end to the next row's first tile.
        to = tiles.value(at + 1, from);
        break;
    case Qt::Key_Left:
        to = at > 0 ? tiles[at - 1] : from;
        break;
    case Qt::Key_Home:
    case Qt::Key_End: {
        for (Image *t : tiles)
            if (spot(t).row == spot(from).row &&
                (key == Qt::Key_End ? spot(t).column > spot(to).column : spot(t).column < spot(to).column))
                to = t;
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The nearest row above or below that still has tiles, and in it the tile nearest in column.
        const bool down = key == Qt::Key_Down;
        const int fromRow = spot(from).row;
        std::optional<int> row;
        for (Image *t : tiles)
            if (down ? spot(t).row > fromRow : spot(t).row < fromRow)
                if (!row || (down ? spot(t).row < *row : spot(t).row > *row))
                    row = spot(t).row;
        if (!row)
            break;
        const int fromColumn = spot(from).column;
        for (Image *t : tiles)
            if (spot(t).row == *row && (to == from || std::abs(spot(t).column - fromColumn) <
                                                          std::abs(spot(to).column - fromColumn)))
                to = t;
        break;
    }
    default:
        break;
    }
    moveTo(to);
}

void BoardFocus::pick()
{
    if (c.endPicture->isVisible()) {
        // The end picture takes the key as it takes a click: back to idle at once.
        Q_EMIT c.endPicture->Click();
        return;
    }
    if (current_ && onBoard(current_)) {
        pickingByKey = true;
        Q_EMIT current_->Click();
        pickingByKey = false;
    }
}

bool BoardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == c.boardPanel) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() & ~Qt::KeypadModifier)
                break;
            switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
                keyboardPlayer = true;
                guard([&] { step(key->key()); });
                return true;
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // A key held down picks once, as a button held down clicks once.
                if (!key->isAutoRepeat())
                    guard([this] { pick(); });
                return true;
            default:
                break;
            }
            break;
        }
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                keyboardPlayer = true;
            placeMark();
            if (inGame && current_ && onBoard(current_)) {
                // After the board's own focus, which Qt tells once this event is through: the
                // screen reader ends on the marked tile. A player who comes by a key for the first
                // time hears the keys.
                if (keyboardPlayer && !keysTold)
                    keysDue = true;
                focusPending = true;
                settleLater();
            }
            break;
        }
        case QEvent::FocusOut:
            placeMark();
            // The names held back while the board had the focus, after the focus Qt tells next.
            focusedHere.clear();
            if (!unspokenNames.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this] { guard([this] { tellRenamed(); }); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == c.endPicture) {
        if (event->type() == QEvent::Show && inGame) {
            // Told at once: the records window may open over the board in the same moment, and
            // what it says comes after this.
            tell(News::End);
            settle();
        }
        return false;
    }
    // Only these two matter here; the others include the one a tile sends while it is destroyed,
    // when it is no Image any more and current_.data() would cast it to one.
    if (event->type() != QEvent::Move && event->type() != QEvent::Hide)
        return false;
    if (watched == current_.data()) {
        if (event->type() == QEvent::Move) {
            placeMark();
        } else if (event->type() == QEvent::Hide) {
            moveFromVanished(current_);
        }
    }
    return false;
}

void BoardFocus::moveFromVanished(Image *gone)
{
    // The nearest tile at this moment, before anything moves on; of equally near ones, one in the
    // same row, and there the one that followed, as a list's focus moves on to the next item when
    // one is taken away. The pair's other tile may still be face up on its way out: a face-up tile
    // is taken only when nothing else is left.
    const Game &game = c.board->game();
    const Spot from = spotOf(game, gone);
    auto farness = [&game, from](const Image *t) {
        const Spot at = spotOf(game, t);
        const bool faceUp = t->pictureName.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0;
        return std::tuple(faceUp, distanceSquared(at, from), at.row != from.row, at.column < from.column, at);
    };
    Image *nearest = nullptr;
    for (Image *t : tilesOnScreen(*c.board))
        if (t != gone && (!nearest || farness(t) < farness(nearest)))
            nearest = t;
    current_ = nearest;
    placeMark();
    // The screen reader hears of it after the news of this moment (the pair that made it vanish).
    if (nearest) {
        focusPending = true;
        settleLater();
    }
}

void BoardFocus::tell(News what, int player)
{
    if (!inGame)
        return;
    news.append({ what, player });
    settleLater();
}

void BoardFocus::settleLater()
{
    if (settlePosted)
        return;
    settlePosted = true;
    QMetaObject::invokeMethod(
        this, [this] { guard([this] { settle(); }); }, Qt::QueuedConnection);
}

bool BoardFocus::pairPending() const
{
    // The second tile of a pair shows while its fanfare plays; the pair is told with it, as one
    // message, once both have gone: a message that follows within the same moment would cut it off.
    const Game &game = c.board->game();
    if (game.end() == Game::End::Finished)
        return false;
    for (const auto &[what, place] : news) {
        if (what != News::Turned)
            continue;
        for (int p = 1; p <= 40; ++p)
            if (p != place && game.faceUp(p) && !game.gone(p) && !game.gone(place) &&
                game.picture(p) == game.picture(place))
                return true;
    }
    return false;
}

void BoardFocus::settle()
{
    settlePosted = false;
    if (!inGame || pairPending())
        return;
    // First the tile the mark goes to, then the news: a screen reader cuts what it is saying for
    // what comes next, so the news, which matters more, comes last and says where the mark is.
    bool focused = false;
    if (focusPending) {
        focusPending = false;
        if (current_ && onBoard(current_) && boardHasFocus()) {
            focusOn(current_);
            focused = true;
        }
    }
    QString text = compose();
    news.clear();
    if (keysDue) {
        keysDue = false;
        keysTold = true;
        text = (text + QLatin1Char(' ') + keysText() + QLatin1Char('.')).trimmed();
    }
    if (text.isEmpty())
        return;
    if (focused)
        text += QStringLiteral(" Отметка на карточке %1.").arg(current_->hint);
    announcer_->say(text);
}

QString BoardFocus::compose() const
{
    const Game &game = c.board->game();
    const bool two = game.playerCount() == 2;
    const auto &name = c.playerName;
    QStringList parts;
    for (const auto &[what, player] : news) {
        switch (what) {
        case News::Deal:
            parts << QStringLiteral("Новая игра, 40 карточек.");
            if (two)
                parts << QStringLiteral("Ходит %1.").arg(name(game.currentPlayer()));
            break;
        case News::Turned: {
            // The picture and where it lies, so that a player can come back to it.
            const Image *tile = c.board->tile(player);
            if (tile)
                parts << QStringLiteral("Карточка %1, %2: %3.")
                             .arg(tile->hint, whereIs(game, tile), access::pictureTitle(tile->pictureName));
            break;
        }
        case News::Shift:
            parts << QStringLiteral("Ряд %1 сдвинут влево на одно место.").arg(player);
            break;
        case News::Hit:
            // Its picture was told as its second tile turned.
            parts << QStringLiteral("Пара.");
            if (two)
                parts << QStringLiteral("%1, попаданий: %2.").arg(name(player)).arg(game.hits(player));
            if (game.pairsLeft() > 0)
                parts << QStringLiteral("Осталось пар: %1.").arg(game.pairsLeft());
            break;
        case News::Miss:
            parts << QStringLiteral("Промах.");
            if (two)
                parts << QStringLiteral("%1, промахов: %2.").arg(name(player)).arg(game.misses(player));
            else
                parts << QStringLiteral("Промахов: %1.").arg(game.misses(player));
            break;
        case News::Turn:
            parts << QStringLiteral("Ходит %1.").arg(name(player));
            break;
        case News::Again: {
            const Image *tile = c.board->tile(player);
            if (tile && onBoard(tile))
                parts << QStringLiteral("%1, %2.").arg(tileName(tile), whereIs(game, tile));
            break;
        }
        case News::End:
            parts << QStringLiteral("Игра закончена.");
            if (two && game.end() == Game::End::LastPair) {
                // As the winner line over the end picture reads.
                const int winner = game.winner();
                const QString line =
                    winner == 0 ? QStringLiteral("Ничья!!!") : QStringLiteral("Победитель: ") + name(winner);
                parts << (line.endsWith(QLatin1Char('!')) ? line : line + QLatin1Char('.'));
            } else if (!two && game.pairsLeft() == 0) {
                parts << QStringLiteral("Промахов: %1.").arg(game.misses(-1));
            }
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace pex
