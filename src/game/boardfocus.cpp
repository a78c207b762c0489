// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Play from the keyboard and by ear: the focus mark, its keys, and what a screen reader hears.
#include "game/boardfocus.h"

#include "game/board.h"
#include "game/news.h"
#include "platform/process/errors.h"
#include "platform/widgets/access.h"
#include "platform/widgets/mark.h"
#include "rules/game.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace pex
{

namespace
{

// The mark fills the first three of the four pixels between a tile and its neighbours, so one
// black pixel still parts it from the next tile's aqua edge.
constexpr int kMarkWidth = 3;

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
        paintMark(p, rect(), kMarkWidth);
    }
};

// Where a place's tile stands now, as the rules keep it: a row shift moves it along its row.
struct Spot {
    int row;
    int column;
    auto operator<=>(const Spot &) const = default;
};

Spot spotOf(const Game &game, int place)
{
    return { (place - 1) / 8 + 1, game.column(place) };
}

int distanceSquared(Spot a, Spot b)
{
    return (a.row - b.row) * (a.row - b.row) + (a.column - b.column) * (a.column - b.column);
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
    mark = new FocusMark(c.boardPanel);
    access::describe(mark, { .role = QAccessible::Indicator,
                             .name = [] { return QStringLiteral("Отметка выбранной карточки"); } });
    c.boardPanel->setFocusPolicy(Qt::NoFocus);
    c.boardPanel->installEventFilter(this);

    // What a screen reader asks of the board and its tiles goes through a guarded pointer: it may
    // ask while the window is torn down, once this is gone and they are not yet.
    const QPointer<BoardFocus> self = this;
    access::describe(
        c.boardPanel,
        { .role = QAccessible::Grouping,
          .name = [] { return QStringLiteral("Игровое поле"); },
          // The keys only while there are tiles to play: not read over an ended game.
          .description =
              [self] { return self && self->inGame && !self->game().isOver() ? keysText() : QString(); },
          .focusChild = [self]() -> QWidget * {
              return self && self->onBoard(self->current) ? self->c.board->tile(self->current) : nullptr;
          } });
    // Every tile of the board says where it stands and what it shows.
    access::describeAll(this, [self](QWidget *w) -> std::optional<access::Spoken> {
        const int place = self ? self->c.board->placeOf(w) : 0;
        if (!place)
            return std::nullopt;
        const QPointer<QWidget> tile = w;
        return access::Spoken{
            .role = QAccessible::Button,
            .name = [self, place, tile] { return self && tile ? self->tileName(place) : QString(); },
            .description = [self, place, tile] { return self && tile ? self->whereIs(place) : QString(); },
            .press =
                [self, tile] {
                    if (!self || !tile)
                        return;
                    self->pickingByKey = true;
                    Q_EMIT static_cast<Image *>(tile.data())->Click();
                    if (self)
                        self->pickingByKey = false;
                },
            .focused = [self, place,
                        tile] { return self && tile && place == self->current && self->boardHasFocus(); }
        };
    });

    const Board &board = *c.board;
    connect(&board, &Board::dealt, this, guarded([this] { dealt(); }));
    connect(&board, &Board::released, this, guarded([this] { released(); }));
    // The news of a game, as the rules tell it.
    const Game &rules = game();
    connect(&rules, &Game::faceChanged, this, [this](int place) { guard([&] { faceChanged(place); }); });
    connect(&rules, &Game::rowMoved, this, [this](int row) {
        guard([&] {
            // The marked tile moved with its row: the place just heard is stale.
            if (onBoard(current) && (current - 1) / 8 + 1 == row)
                markMoved = true;
            tell(News::Shift, row);
        });
    });
    connect(&rules, &Game::hitsChanged, this,
            [this](int player) { guard([&] { tell(News::Hit, player); }); });
    connect(&rules, &Game::missesChanged, this,
            [this](int player) { guard([&] { tell(News::Miss, player); }); });
    connect(&rules, &Game::turnPassed, this,
            [this](int player) { guard([&] { tell(News::Turn, player); }); });
    connect(&rules, &Game::ended, this, guarded([this] { ended(); }));
}

const Game &BoardFocus::game() const
{
    return c.board->game();
}

bool BoardFocus::boardHasFocus() const
{
    return c.boardPanel->hasFocus();
}

bool BoardFocus::onBoard(int place) const
{
    return inGame && game().onBoard(place) && c.board->tile(place);
}

// The places still on the board in the order their tiles stand on the screen now: by rows from the
// top, each row from the left.
QList<int> BoardFocus::placesOnScreen() const
{
    QList<int> places;
    for (int p = 1; p <= 40; ++p)
        if (onBoard(p))
            places << p;
    const Game &rules = game();
    std::sort(places.begin(), places.end(),
              [&rules](int a, int b) { return spotOf(rules, a) < spotOf(rules, b); });
    return places;
}

QString BoardFocus::whereIs(int place) const
{
    const Spot at = spotOf(game(), place);
    return QStringLiteral("ряд %1, место %2").arg(at.row).arg(at.column);
}

QString BoardFocus::tileName(int place) const
{
    const Game &rules = game();
    QString shows;
    if (!rules.onBoard(place))
        shows = QStringLiteral("убрана");
    else if (rules.faceUp(place))
        shows = access::pictureTitle(c.board->faceName(place));
    else
        shows = QStringLiteral("закрыта");
    return QStringLiteral("Карточка %1, %2").arg(place).arg(shows);
}

void BoardFocus::dealt()
{
    inGame = true;
    news.clear();
    focusedHere.clear();
    unspokenNames.clear();
    for (int place = 1; place <= 40; ++place) {
        Image *tile = c.board->tile(place);
        tile->installEventFilter(this);
        // A click moves the mark along, so that the keys go on from the tile last played; a click
        // of the mouse hides the mark.
        connect(tile, &Image::Click, this, guarded([this, place] {
                    if (!pickingByKey)
                        keyboardPlayer = false;
                    if (onBoard(place))
                        moveTo(place);
                }));
    }
    c.boardPanel->setFocusPolicy(Qt::TabFocus);
    const bool byKeyboard = c.dealtByKeyboard();
    keyboardPlayer = byKeyboard;
    if (byKeyboard)
        keysDue = !keysTold;
    mark->raise();
    current = placesOnScreen().value(0);
    placeMark();
    // The news first, at once, then the board's focus and the marked tile: a screen reader says
    // what it is told in that order (a key stops it, nothing else), so the player hears what the
    // board is before where the mark stands on it.
    focusPending = false;
    tell(News::Deal);
    settle();
    c.boardPanel->setFocus(Qt::OtherFocusReason);
    focusPending = true; // the board's own focus may have been there already
    settleLater();
}

void BoardFocus::ended()
{
    if (game().end() == Game::End::Finished) {
        // The tiles have vanished at once: no mark, and the focus goes nowhere from tile to tile.
        current = 0;
        focusPending = false;
        placeMark();
    }
    // Told at once: the records window may open over the board in the same moment, and what it
    // says comes after this.
    tell(News::End);
    settle();
}

void BoardFocus::released()
{
    inGame = false;
    news.clear();
    keysDue = false;
    current = 0;
    focusedHere.clear();
    unspokenNames.clear();
    placeMark();
    const bool hadFocus = c.window->focusWidget() == c.boardPanel;
    c.boardPanel->setFocusPolicy(Qt::NoFocus);
    if (hadFocus)
        Q_EMIT focusReturned(keyboardPlayer);
}

void BoardFocus::faceChanged(int place)
{
    if (!inGame)
        return;
    const Game &rules = game();
    if (rules.gone(place)) {
        // The pair has left the board: the mark goes on to a tile still there.
        if (place == current)
            moveFromVanished(place);
        return;
    }
    // A screen reader drops the name change of a tile, so the picture turned up is told as news,
    // the way a pair or a miss is.
    if (rules.faceUp(place))
        tell(News::Turned, place);
    renamed(place);
}

void BoardFocus::moveTo(int place)
{
    if (place == current) {
        placeMark();
        return;
    }
    current = place;
    focusPending = false;
    placeMark();
    if (boardHasFocus())
        focusOn(place);
}

void BoardFocus::focusOn(int place)
{
    access::focusMoved(c.board->tile(place));
    if (!focusedHere.contains(place))
        focusedHere.append(place);
}

void BoardFocus::renamed(int place)
{
    // A screen reader says the name change of what it takes for the focus as a message of its own,
    // and Qt 6.4 sends that change with the object where its new name belongs (Orca: "bad content").
    // Which tile a screen reader takes for the focus is not known here: a loaded one drops a focus
    // event whose tile has lost the focus again by the time it gets to it. So a tile that has had
    // the focus since the board took it is renamed only once the board has lost the focus, after
    // what Qt tells of the new focus; a turned tile is told by the news meanwhile.
    if (boardHasFocus() && focusedHere.contains(place)) {
        if (!unspokenNames.contains(place))
            unspokenNames.append(place);
        return;
    }
    access::nameChanged(c.board->tile(place));
}

void BoardFocus::tellRenamed()
{
    if (boardHasFocus())
        return;
    const QList<int> waiting = std::exchange(unspokenNames, {});
    for (int place : waiting)
        access::nameChanged(c.board->tile(place));
}

void BoardFocus::placeMark()
{
    const bool shown = keyboardPlayer && onBoard(current) && boardHasFocus();
    if (shown) {
        const QRect at =
            c.board->tile(current)->geometry().adjusted(-kMarkWidth, -kMarkWidth, kMarkWidth, kMarkWidth);
        if (mark->geometry() != at)
            mark->setGeometry(at);
    }
    if (mark->isVisible() != shown)
        mark->setVisible(shown);
}

void BoardFocus::step(int key)
{
    const QList<int> places = placesOnScreen();
    if (places.isEmpty())
        return;
    if (!onBoard(current)) {
        moveTo(places.first());
        return;
    }
    const int from = current;
    const int at = int(places.indexOf(from));
    const auto spot = [this](int place) { return spotOf(game(), place); };
    int to = from;
    // A key that cannot move the mark tells the marked tile again, so that it is not met by silence.
    const auto again = qScopeGuard([&] {
        if (to == from)
            tell(News::Again, from);
    });
    switch (key) {
    case Qt::Key_Right:
        // On along the reading order: past the row's end to the next row's first tile.
        to = places.value(at + 1, from);
        break;
    case Qt::Key_Left:
        to = at > 0 ? places[at - 1] : from;
        break;
    case Qt::Key_Home:
    case Qt::Key_End: {
        for (int p : places)
            if (spot(p).row == spot(from).row &&
                (key == Qt::Key_End ? spot(p).column > spot(to).column : spot(p).column < spot(to).column))
                to = p;
        break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The nearest row above or below that still has tiles, and in it the tile nearest in column.
        const bool down = key == Qt::Key_Down;
        const int fromRow = spot(from).row;
        std::optional<int> row;
        for (int p : places)
            if (down ? spot(p).row > fromRow : spot(p).row < fromRow)
                if (!row || (down ? spot(p).row < *row : spot(p).row > *row))
                    row = spot(p).row;
        if (!row)
            break;
        const int fromColumn = spot(from).column;
        for (int p : places)
            if (spot(p).row == *row && (to == from || std::abs(spot(p).column - fromColumn) <
                                                          std::abs(spot(to).column - fromColumn)))
                to = p;
        break;
    }
    default:
        break;
    }
    moveTo(to);
}

void BoardFocus::pick()
{
    if (inGame && game().isOver()) {
        // The end screen takes the key as it takes a click: back to idle at once.
        Q_EMIT endPressed();
        return;
    }
    if (onBoard(current)) {
        pickingByKey = true;
        Q_EMIT c.board->tile(current)->Click();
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
            if (onBoard(current)) {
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
    // The mark follows its tile as a row shift moves it. (Only this event matters here; the others
    // include the one a tile sends while it is destroyed.)
    if (event->type() == QEvent::Move && watched == c.board->tile(current))
        placeMark();
    return false;
}

void BoardFocus::moveFromVanished(int gone)
{
    // The nearest tile at this moment, before anything moves on; of equally near ones, one in the
    // same row, and there the one that followed, as a list's focus moves on to the next item when
    // one is taken away. (No other tile is face up now: the rules tell of a pair's leaving once
    // both its tiles have gone, and take no pick meanwhile that is not played to its end first.)
    const Game &rules = game();
    const Spot from = spotOf(rules, gone);
    auto farness = [&rules, from](int place) {
        const Spot at = spotOf(rules, place);
        return std::tuple(distanceSquared(at, from), at.row != from.row, at.column < from.column, at);
    };
    int nearest = 0;
    for (int p : placesOnScreen())
        if (p != gone && (!nearest || farness(p) < farness(nearest)))
            nearest = p;
    current = nearest;
    focusPending = false;
    placeMark();
    // Told once, inside the news of this moment (the pair that made it vanish), and not as a focus
    // of its own before it: a screen reader would say the tile, its role and its place first.
    if (nearest)
        markMoved = true;
}

void BoardFocus::tell(News what, int subject)
{
    if (!inGame)
        return;
    news.append({ what, subject });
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

void BoardFocus::settle()
{
    settlePosted = false;
    if (!inGame)
        return;
    // The news of this moment first, at once, then the focus the mark brings: a screen reader says
    // what it is told in order and stops only for a key, so each thing is heard as soon as it
    // happens. Where the mark went on its own (a pair gone, its row shifted) is part of the news.
    QString text = compose();
    news.clear();
    if (markMoved && onBoard(current) && boardHasFocus())
        text = (text + QStringLiteral(" Отметка на карточке %1, %2.").arg(current).arg(whereIs(current)))
                   .trimmed();
    markMoved = false;
    if (!text.isEmpty())
        c.announcer->say(text);
    if (!focusPending)
        return;
    focusPending = false;
    if (!onBoard(current) || !boardHasFocus())
        return;
    focusOn(current);
    if (keysDue) {
        // After the tile the board's focus ends on, once a run of the program.
        keysDue = false;
        keysTold = true;
        c.announcer->say(keysText() + QLatin1Char('.'));
    }
}

QString BoardFocus::compose() const
{
    const Game &rules = game();
    const bool two = rules.playerCount() == 2;
    const auto &name = c.playerName;
    QStringList parts;
    for (const auto &[what, subject] : news) {
        switch (what) {
        case News::Deal:
            parts << QStringLiteral("Новая игра, 40 карточек.");
            if (two)
                parts << QStringLiteral("Ходит %1.").arg(name(rules.currentPlayer()));
            break;
        case News::Turned:
            // The picture and where it lies, so that a player can come back to it.
            if (c.board->tile(subject))
                parts << QStringLiteral("Карточка %1, %2: %3.")
                             .arg(subject)
                             .arg(whereIs(subject), access::pictureTitle(c.board->faceName(subject)));
            break;
        case News::Shift:
            parts << QStringLiteral("Ряд %1 сдвинут влево на одно место.").arg(subject);
            break;
        case News::Hit:
            // Its picture was told as its second tile turned.
            parts << QStringLiteral("Пара.");
            if (two)
                parts << QStringLiteral("%1, попаданий: %2.").arg(name(subject)).arg(rules.hits(subject));
            if (rules.pairsLeft() > 0)
                parts << QStringLiteral("Осталось пар: %1.").arg(rules.pairsLeft());
            break;
        case News::Miss:
            parts << QStringLiteral("Промах.");
            if (two)
                parts << QStringLiteral("%1, промахов: %2.").arg(name(subject)).arg(rules.misses(subject));
            else
                parts << QStringLiteral("Промахов: %1.").arg(rules.misses(subject));
            break;
        case News::Turn:
            parts << QStringLiteral("Ходит %1.").arg(name(subject));
            break;
        case News::Again:
            if (onBoard(subject))
                parts << QStringLiteral("%1, %2.").arg(tileName(subject), whereIs(subject));
            break;
        case News::End:
            parts << QStringLiteral("Игра закончена.");
            if (two && rules.end() == Game::End::LastPair) {
                // As the winner line over the end picture reads.
                const QString line = winnerText(rules, name);
                parts << (line.endsWith(QLatin1Char('!')) ? line : line + QLatin1Char('.'));
            } else if (!two && rules.pairsLeft() == 0) {
                parts << QStringLiteral("Промахов: %1.").arg(rules.misses(-1));
            }
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace pex
