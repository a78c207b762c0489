// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window: its controls, their places and the wiring of their handlers.
//
// The controls by their classic names (each control's objectName) and their roles:
//
//   classic name   member               role
//   Panel1         boardPanel           the black board: the ticker, then the tiles and the end picture
//   Image1         endPicture           the end of a game (END, END2); a click returns to idle
//   Timer1         endScreenTimer       the 3 s of the end screen before the return to idle
//   Label13        winnerLine           a game of two: who won, or a draw
//   skill          difficulty           "Легко" / "Усложнено"
//   colvo          playersGroup         the players' group
//   RadioButton1   onePlayer            "1 игрок"
//   RadioButton2   twoPlayers           "2 игрока"
//   Edit3          playerName           the single player's name (for the records)
//   Edit1, Edit2   firstPlayerName,     the names of a game of two
//                  secondPlayerName
//   nabor          pictureSet           the five picture sets
//   Label10        firstPlayerLabel     a game of two: the first player's name, sky blue at their turn
//   Label11        firstHitsCaption     "Попаданий:" of the first player
//   Label12        firstHits            the first (or single) player's hits
//   Label8         firstMissesCaption   "Промахов:" of the first player
//   Label9         firstMisses          the first player's misses in a game of two
//   Label5         secondPlayerLabel    the second player's name, sky blue at their turn
//   Label6         secondHitsCaption    "Попаданий:" of the second player
//   Label7         secondHits           the second player's hits
//   Label1         secondMissesCaption  "Промахов:" beside the misses below
//   Label2         secondMisses         the single player's misses, or the second player's
//   Button1        playButton           "Играть"
//   Button2        finishButton         "Закончить", where "Играть" stands, during a game
//   Button5        authorsButton        "Авторы"
//   Button6        helpButton           "Помощь"
//   Button7        restartTickerButton  "Сначала": the welcome text from its beginning
//   Button8        previewButton        "Просмотр": the pictures of the chosen set
//   Button9        exitButton           "Выход"
//   Button10       recordsButton        "Рекорды"
//   sp             ticker               the scrolling welcome text over the board
#include "app/mainwindow.h"

#include "dialogs/dialogs.h"
#include "game/board.h"
#include "game/boardfocus.h"
#include "game/news.h"
#include "game/pause.h"
#include "platform/media/resources.h"
#include "platform/process/clock.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"
#include "platform/sound/sound.h"
#include "platform/widgets/access.h"
#include "platform/widgets/controls.h"
#include "records/recordswindow.h"
#include "rules/choices.h"
#include "settings/settings.h"
#include "ticker/secretpanel.h"
#include "ticker/welcometext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QShortcut>

#include <tuple>

namespace pex
{

namespace
{

template <typename T> T *make(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, width, height);
    return w;
}

SpeedButton *speedButton(QWidget *parent, const char *name, int left, int top, int width, int height,
                         const QString &caption, const QString &hint, const char *glyph)
{
    auto *b = make<SpeedButton>(parent, name, left, top, width, height);
    b->setText(caption);
    b->setHint(hint);
    b->setGlyph(res::glyph(QLatin1String(glyph)));
    return b;
}

Label *label(QWidget *parent, const char *name, int left, int top, int width, int height,
             const QString &caption, const QFont &font, const QColor &fontColor)
{
    auto *l = make<Label>(parent, name, left, top, width, height);
    l->setFont(font);
    l->setFontColor(fontColor);
    l->setCaption(caption);
    l->hide();
    return l;
}

} // namespace

MainWindow::MainWindow(GameInputs inputs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pexilon"));
    res::giveWindowIcon(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(342, 398);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setAutoFillBackground(true);
    centreOnScreen(this);
    createControls();
    announcer = new access::Announcer(this);
    board_ = new Board(boardPanel, std::move(inputs), this);
    settings_ = new Settings({ .difficulty = difficulty,
                               .onePlayer = onePlayer,
                               .twoPlayers = twoPlayers,
                               .playerName = playerName,
                               .firstPlayerName = firstPlayerName,
                               .secondPlayerName = secondPlayerName,
                               .pictureSet = pictureSet },
                             this);
    settings_->setObjectName(QStringLiteral("Settings"));
    records_ = new RecordBook(this);
    records_->setObjectName(QStringLiteral("RecordBook"));
    boardFocus_ = new BoardFocus({ .window = this,
                                   .board = board_,
                                   .playerName = [this](int player) { return nameOfPlayer(player); },
                                   .dealtByKeyboard = [this] { return !playClickedAt.has_value(); },
                                   .boardPanel = boardPanel,
                                   .announcer = announcer });
    nameControls();
    wireHandlers();
    wireCounters();
    wireKeyboard();
    // While a screen reader runs, its own keys (the keypad's, Insert, Caps Lock) move and press
    // nothing here, when it lets them through late.
    access::keepScreenReaderKeys(this);
    // An error while reading the settings ends the reading there, shown in the error box; the
    // window opens all the same.
    guard([this] {
        settings_->setHardMode(false);
        settings_->read();
        records_->load();
    });
    // The keyboard starts where Tab starts: the first button at the top left.
    restartTickerButton->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow()
{
    // The keyboard's board focus watches this window's controls: it goes before they are torn down,
    // so that their last events do not reach it through a window half torn down.
    delete boardFocus_;
    boardFocus_ = nullptr;
}

void MainWindow::createControls()
{
    const QFont sans13 = pixelFont(QStringLiteral("MS Sans Serif"), 13);
    const QFont sans16 = pixelFont(QStringLiteral("MS Sans Serif"), 16);
    const QColor text = colors::clWindowText();

    // Declared first so that it lies at the bottom; the ticker covers it exactly.
    boardPanel = make<Panel>(this, "Panel1", 0, 169, 340, 225);
    boardPanel->setColor(colors::clBlack);

    secondMissesCaption = label(this, "Label1", 234, 144, 68, 16, QStringLiteral("Промахов:"), sans13, text);
    secondMisses = label(this, "Label2", 308, 144, 7, 16, QStringLiteral("0"), sans13, colors::clAqua);

    endPicture = make<Image>(boardPanel, "Image1", 0, 0, 105, 105);
    endPicture->setAutoSize(true);
    endPicture->setCenter(true);
    endPicture->hide();

    endScreenTimer = new Timer(this);
    endScreenTimer->setObjectName(QStringLiteral("Timer1"));
    endScreenTimer->setInterval(3000);

    difficulty = make<RadioGroup>(this, "skill", 121, 99, 93, 65);
    difficulty->setTitle(QStringLiteral("Сложность"));
    // The choices' captions, as the records window and the preview also name them.
    auto captions = [](const auto &names) {
        QStringList out;
        for (const char16_t *name : names)
            out << QString::fromUtf16(name);
        return out;
    };
    difficulty->setItems(captions(settings::DifficultyNames));
    difficulty->setItemIndex(0);
    difficulty->setToolTip(QStringLiteral("Сложность"));

    playersGroup = make<QGroupBox>(this, "colvo", 9, 35, 101, 129);
    playersGroup->setTitle(QStringLiteral("Игроки"));
    playersGroup->setToolTip(QStringLiteral("Кол-во играков"));
    onePlayer = make<RadioButton>(playersGroup, "RadioButton1", 4, 15, 66, 17);
    onePlayer->setText(QStringLiteral("1 игрок"));
    onePlayer->setCheckedState(true);
    twoPlayers = make<RadioButton>(playersGroup, "RadioButton2", 4, 57, 66, 17);
    twoPlayers->setText(QStringLiteral("2 игрока"));
    firstPlayerName = make<Edit>(playersGroup, "Edit1", 24, 73, 72, 21);
    firstPlayerName->setTextByCode(QStringLiteral("Player1"));
    firstPlayerName->setEnabled(false);
    secondPlayerName = make<Edit>(playersGroup, "Edit2", 24, 98, 72, 21);
    secondPlayerName->setTextByCode(QStringLiteral("Player2"));
    secondPlayerName->setEnabled(false);

    secondPlayerLabel = label(this, "Label5", 213, 107, 119, 20, QString(), sans16, colors::clMaroon);
    secondHitsCaption = label(this, "Label6", 226, 129, 77, 16, QStringLiteral("Попаданий:"), sans13, text);
    secondHits = label(this, "Label7", 308, 129, 7, 16, QStringLiteral("0"), sans13, colors::clAqua);
    firstMissesCaption = label(this, "Label8", 30, 144, 68, 16, QStringLiteral("Промахов:"), sans13, text);
    firstMisses = label(this, "Label9", 104, 144, 7, 16, QStringLiteral("0"), sans13, colors::clAqua);
    firstPlayerLabel = label(this, "Label10", 9, 107, 119, 20, QString(), sans16, colors::clMaroon);
    firstHitsCaption = label(this, "Label11", 22, 129, 77, 16, QStringLiteral("Попаданий:"), sans13, text);
    firstHits = label(this, "Label12", 104, 129, 7, 16, QStringLiteral("0"), sans13, colors::clAqua);
    for (Label *name : { secondPlayerLabel, firstPlayerLabel }) {
        name->setFixedBox(name->x(), name->y(), 119, 20);
        name->setAlignment(Qt::AlignCenter);
        name->setColor(colors::clBtnFace());
    }
    for (Label *caption : { secondHitsCaption, firstHitsCaption }) {
        caption->setFixedBox(caption->x(), caption->y(), 77, 16);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    winnerLine = make<Label>(boardPanel, "Label13", 4, 132, 333, 36);
    winnerLine->setFixedBox(4, 132, 333, 36);
    winnerLine->setFontColor(colors::clYellow);
    winnerLine->setAlignment(Qt::AlignCenter);
    winnerLine->setTransparent();
    winnerLine->setCaption(QStringLiteral("Победитель:"));
    winnerLine->hide();

    authorsButton = speedButton(this, "Button5", 174, 8, 80, 22, QStringLiteral("Авторы"),
                                QStringLiteral("Творители программы"), "authors");
    helpButton = speedButton(this, "Button6", 88, 8, 80, 22, QStringLiteral("Помощь"),
                             QStringLiteral("Справка"), "help");
    restartTickerButton = speedButton(this, "Button7", 2, 8, 80, 22, QStringLiteral("Сначала"),
                                      QStringLiteral("Бегучка сначала"), "restart");
    previewButton = speedButton(this, "Button8", 260, 7, 80, 22, QStringLiteral("Просмотр"),
                                QStringLiteral("Просмотр набора"), "preview");

    pictureSet = make<RadioGroup>(this, "nabor", 225, 66, 107, 98);
    pictureSet->setTitle(QStringLiteral("Набор картинок"));
    pictureSet->setItems(captions(settings::PictureSetNames));
    pictureSet->setItemIndex(0);
    pictureSet->setToolTip(QStringLiteral("Набор картинок"));

    playButton = speedButton(this, "Button1", 121, 69, 93, 24, QStringLiteral("Играть"),
                             QStringLiteral("Начать игру"), "play");
    finishButton = speedButton(this, "Button2", 121, 69, 93, 24, QStringLiteral("Закончить"),
                               QStringLiteral("Закончить игру"), "finish");
    finishButton->hide();
    exitButton = speedButton(this, "Button9", 121, 40, 93, 24, QStringLiteral("Выход"),
                             QStringLiteral("Выход из программы"), "exit");
    recordsButton =
        speedButton(this, "Button10", 233, 40, 93, 22, QStringLiteral("Рекорды"), QString(), "records");

    playerName = make<Edit>(playersGroup, "Edit3", 24, 31, 72, 21);
    playerName->setTextByCode(QStringLiteral("Player1"));

    ticker = make<SecretPanel>(boardPanel, "sp", 0, 0, 340, 225);
    ticker->setLines(welcomeText());
    ticker->setCycled(true);
    ticker->setInterval(70);
    ticker->setActive(true);
    ticker->raise();

    // The groups' captions sit on their frame line, as on a classic form.
    const QString groupLook = QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
        " padding: 0px 2px; }");
    for (QGroupBox *group :
         { static_cast<QGroupBox *>(difficulty), playersGroup, static_cast<QGroupBox *>(pictureSet) })
        group->setStyleSheet(groupLook);

    // Tab follows the screen from the top left to the bottom right: the row of buttons at the top,
    // the players' group, "Выход" and "Рекорды", "Играть" (or "Закончить") and the picture set
    // beside it, the difficulty below, and the board. Each radio group is one stop among these.
    QList<QWidget *> order{ restartTickerButton, helpButton, authorsButton,   previewButton,    onePlayer,
                            playerName,          twoPlayers, firstPlayerName, secondPlayerName, exitButton,
                            recordsButton,       playButton, finishButton };
    for (int i = 0; i < pictureSet->count(); ++i)
        order << pictureSet->item(i);
    for (int i = 0; i < difficulty->count(); ++i)
        order << difficulty->item(i);
    order << boardPanel;
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void MainWindow::nameControls()
{
    // Qt names the buttons, the groups and their items by their captions; these controls have none
    // of their own, or one that says too little when heard alone.
    playerName->setAccessibleName(QStringLiteral("Имя игрока"));
    firstPlayerName->setAccessibleName(QStringLiteral("Имя первого игрока"));
    secondPlayerName->setAccessibleName(QStringLiteral("Имя второго игрока"));
    recordsButton->setDescription(QStringLiteral("Таблица рекордов"));
    // A group says its title once, as the focus enters it; a hint that only says the title again
    // is for the mouse, and the choices in it are not labelled by it over again.
    for (QGroupBox *group :
         { static_cast<QGroupBox *>(difficulty), playersGroup, static_cast<QGroupBox *>(pictureSet) }) {
        const QPointer<QGroupBox> g = group;
        access::describe(
            group, { .role = QAccessible::Grouping,
                     .name = [g] { return g ? g->title() : QString(); },
                     .description = [] { return QString(); },
                     .relations = [] { return QList<std::pair<QWidget *, QAccessible::Relation>>(); } });
    }
    access::describe(endPicture, { .role = QAccessible::Button,
                                   .name = [] { return QStringLiteral("Игра закончена"); },
                                   .press =
                                       [picture = QPointer<Image>(endPicture)] {
                                           if (picture)
                                               Q_EMIT picture->Click();
                                       } });
    access::describe(ticker, { .role = QAccessible::StaticText,
                               .name = [] { return QStringLiteral("Приветствие"); },
                               .description =
                                   [t = QPointer<SecretPanel>(ticker)] {
                                       return t ? t->lines().join(QLatin1Char(' ')).simplified() : QString();
                                   } });

    // A counter says whose it is and what it counts with the game's number, and that number as its
    // value. Not through this window: screen readers may ask while it is torn down.
    auto counter = [this](Label *label, Label *caption, bool countsHits, int (*player)(const Game &)) {
        const QPointer<Board> board = board_;
        const QPointer<Settings> settings = settings_;
        auto count = [board, countsHits, player] {
            if (!board)
                return 0;
            const Game &game = board->game();
            return countsHits ? game.hits(player(game)) : game.misses(player(game));
        };
        access::describe(
            label, { .role = QAccessible::StaticText,
                     .name =
                         [board, settings, caption, count, player] {
                             const QString what = caption->caption().chopped(1);
                             if (!board || !settings || board->game().playerCount() != 2)
                                 return QStringLiteral("%1: %2").arg(what).arg(count());
                             const QString name = player(board->game()) < 0 ? settings->firstPlayerName()
                                                                            : settings->secondPlayerName();
                             return QStringLiteral("%1, %2: %3").arg(name, what.toLower()).arg(count());
                         },
                     .value = [count]() -> std::optional<int> { return count(); } });
        connect(label, &Label::captionChanged, this, guarded([label] { access::valueChanged(label); }));
        // The caption's word is in the counter's name: the caption is no object of its own for a
        // screen reader, which would read the word twice when it reviews the line ("Промахов:
        // Аня, промахов: 1"). Its text stays its name.
        access::describe(caption, { .role = QAccessible::NoRole, .name = [c = QPointer<Label>(caption)] {
                                       return c ? c->caption() : QString();
                                   } });
    };
    counter(firstHits, firstHitsCaption, true, [](const Game &) { return -1; });
    counter(firstMisses, firstMissesCaption, false, [](const Game &) { return -1; });
    counter(secondHits, secondHitsCaption, true, [](const Game &) { return +1; });
    // In a game of one, the only misses are shown on the right.
    counter(secondMisses, secondMissesCaption, false,
            [](const Game &game) { return game.playerCount() == 2 ? +1 : -1; });
    // A player's name says when it is that player's turn, as its sky-blue box shows it.
    // Named copies rather than a structured binding, which clang before 16 cannot capture.
    for (const auto &entry : { std::tuple(firstPlayerLabel, QStringLiteral("Первый игрок"), -1),
                               std::tuple(secondPlayerLabel, QStringLiteral("Второй игрок"), +1) }) {
        Label *name = std::get<0>(entry);
        const QString who = std::get<1>(entry);
        const int turn = std::get<2>(entry);
        access::describe(
            name,
            { .role = QAccessible::StaticText, .name = [name, who, turn, board = QPointer<Board>(board_)] {
                 // Before the first deal the box holds no name yet.
                 const QString player =
                     name->caption().isEmpty() ? who : QStringLiteral("%1: %2").arg(who, name->caption());
                 if (board && board->game().playerCount() == 2 && board->game().currentPlayer() == turn)
                     return QStringLiteral("%1, ходит").arg(player);
                 return player;
             } });
        connect(name, &Label::colorChanged, this, guarded([name] { access::nameChanged(name); }));
    }
}

void MainWindow::wireHandlers()
{
    connect(playButton, &SpeedButton::Click, this, guarded([this] {
                playClickedAt = playButton->mouseClickTime();
                playClick();
            }));
    connect(playButton, &QToolButton::pressed, this, [this] { Q_EMIT playPressed(); });
    connect(finishButton, &SpeedButton::Click, this, guarded([this] {
                // "Закончить" appears where "Играть" was: the second click of a double-click on
                // "Играть" must not end the new game at once.
                const std::optional<quint64> at = finishButton->mouseClickTime();
                if (at && playClickedAt && *at >= *playClickedAt &&
                    *at - *playClickedAt < quint64(QApplication::doubleClickInterval()))
                    return;
                finishClick();
            }));
    connect(authorsButton, &SpeedButton::Click, this, guarded([this] { showAuthors(this); }));
    connect(helpButton, &SpeedButton::Click, this, guarded([this] { showHelp(this); }));
    connect(restartTickerButton, &SpeedButton::Click, this, guarded([this] { restartTickerClick(); }));
    connect(previewButton, &SpeedButton::Click, this,
            guarded([this] { showPreview(this, settings_->setLetter()); }));
    connect(exitButton, &SpeedButton::Click, this, guarded([this] { exitClick(); }));
    connect(recordsButton, &SpeedButton::Click, this,
            guarded([this] { showRecords(nullptr, settings_->hardMode(), settings_->pictureSet()); }));
    connect(endScreenTimer, &Timer::timeout, this, guarded([this] { returnToIdle(); }));
    connect(endPicture, &Image::Click, this, guarded([this] { returnToIdle(); }));
    // The board's focus back at idle; a key on the board at the end leaves the end screen as a
    // click on it does.
    connect(boardFocus_, &BoardFocus::focusReturned, this, [this](bool byKeyboard) {
        guard([&] {
            // Its focus frame shows to a player at the keyboard, not to one with the mouse.
            if (playButton->isVisible())
                playButton->setFocus(byKeyboard ? Qt::OtherFocusReason : Qt::MouseFocusReason);
            else
                boardPanel->clearFocus();
        });
    });
    connect(boardFocus_, &BoardFocus::endPressed, this, guarded([this] { returnToIdle(); }));
    connect(&board_->game(), &Game::ended, this, [this](Game::End how) { guard([&] { gameEnded(how); }); });
    // A new record opens the records window as the records button does, with its place blinking.
    connect(records_, &RecordBook::placeEarned, this, [](bool hardMode, int set, int place) {
        guard([&] { showRecords(nullptr, hardMode, set, place); });
    });
}

void MainWindow::wireCounters()
{
    // The counters show what the rules count, as they count it.
    const Game &game = board_->game();
    connect(&game, &Game::hitsChanged, this, [this](int player, int hits) {
        (player == -1 ? firstHits : secondHits)->setCaption(QString::number(hits));
    });
    connect(&game, &Game::missesChanged, this, [this](int player, int misses) {
        // A single player's misses stand where the second player's stand in a game of two.
        const bool first = player == -1 && board_->game().playerCount() == 2;
        (first ? firstMisses : secondMisses)->setCaption(QString::number(misses));
    });
    connect(&game, &Game::turnPassed, this, [this](int player) { showTurn(player); });
    // A new game: nothing counted, the first player to move.
    for (auto fresh : { &Game::begun, &Game::dealt })
        connect(&game, fresh, this, [this] { showNewGame(); });
}

void MainWindow::showTurn(int player)
{
    firstPlayerLabel->setColor(player == -1 ? colors::clSkyBlue : colors::clBtnFace());
    secondPlayerLabel->setColor(player == +1 ? colors::clSkyBlue : colors::clBtnFace());
}

void MainWindow::showNewGame()
{
    const Game &game = board_->game();
    // The names' colours matter in a game of two only; in a game of one they stay hidden.
    if (game.playerCount() == 2)
        showTurn(game.currentPlayer());
    const bool two = game.playerCount() == 2;
    const auto shown = [](int n) { return QString::number(n); };
    secondMisses->setCaption(shown(game.misses(two ? +1 : -1)));
    firstHits->setCaption(shown(game.hits(-1)));
    secondHits->setCaption(shown(game.hits(+1)));
    firstMisses->setCaption(shown(two ? game.misses(-1) : game.misses(+1)));
}

void MainWindow::wireKeyboard()
{
    // The desktop's usual keys for a game's commands, each pressing its button. A new game is dealt
    // from the idle screen only, where "Играть" is; the records, like the help, may be looked at
    // during a game as well, though their button is hidden then.
    struct Key {
        QKeySequence keys;
        SpeedButton *button;
        const char *name;
        bool onlyWhereShown;
    };
    const Key keys[] = { { QKeySequence(Qt::Key_F1), helpButton, "HelpKey", false },
                         { QKeySequence(Qt::CTRL | Qt::Key_N), playButton, "PlayKey", true },
                         { QKeySequence(Qt::CTRL | Qt::Key_H), recordsButton, "RecordsKey", false },
                         { QKeySequence(Qt::CTRL | Qt::Key_Q), exitButton, "ExitKey", false } };
    for (const Key &key : keys) {
        auto *shortcut = new QShortcut(key.keys, this);
        shortcut->setObjectName(QLatin1String(key.name));
        shortcut->setAutoRepeat(false);
        key.button->setShortcutText(key.keys.toString(QKeySequence::NativeText));
        SpeedButton *button = key.button;
        const bool onlyWhereShown = key.onlyWhereShown;
        connect(shortcut, &QShortcut::activated, this, guarded([button, onlyWhereShown] {
                    // Not while another window is modal over this one, nor while a move waits.
                    if (QApplication::activeModalWidget() || pausing() ||
                        (onlyWhereShown && !button->isVisible()))
                        return;
                    button->click();
                }));
    }
}

void MainWindow::restartTickerClick()
{
    ticker->setActive(false);
    ticker->setActive(true);
    // A screen reader hears the button pressed and nothing after it: what it did is told.
    announcer->say(QStringLiteral("Приветствие снова с начала."));
}

void MainWindow::exitClick()
{
    pex::terminate();
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    e->accept();
    pex::terminate();
}

void MainWindow::playClick()
{
    const int players = settings_->playerCount();
    playersGroup->hide();
    pictureSet->hide();
    if (players == 2) {
        secondPlayerLabel->setCaption(settings_->secondPlayerName());
        secondPlayerLabel->show();
        secondHitsCaption->show();
        secondHits->show();
        firstPlayerLabel->setCaption(settings_->firstPlayerName());
        firstMissesCaption->show();
        firstMisses->show();
        firstPlayerLabel->show();
        firstHitsCaption->show();
        firstHits->show();
    }
    finishButton->show();
    restartTickerButton->hide();
    previewButton->hide();
    playButton->hide();
    recordsButton->hide();
    // The new game's counts and turn show from here (begun).
    const int serial = board_->begin(players);
    secondMissesCaption->show();
    secondMisses->show();
    pause(1);
    // Finish stands where Play stood, so a fast second click on Play can press it within this wait;
    // the return to idle can follow. Either way the game has ended before it was dealt: no board.
    if (!board_->isCurrent(serial))
        return;
    difficulty->hide();
    ticker->setInterval(0);
    ticker->hide();
    board_->deal(settings_->hardMode(), settings_->setLetter());
}

void MainWindow::gameEnded(Game::End how)
{
    // "Закончить" goes away: a focus on it goes on to the next stop, the board, where the end picture
    // comes. After the news of the end (the board's focus follows the game's end before this window
    // does), so that a screen reader says the end first.
    finishButton->hide();
    if (how == Game::End::LastPair)
        lastPairEnd();
    else
        showEndPicture(QStringLiteral("END"));
}

void MainWindow::lastPairEnd()
{
    const Game &game = board_->game();
    if (game.playerCount() == 1) {
        showEndPicture(QStringLiteral("END"));
        records_->checkRecord(settings_->hardMode(), settings_->pictureSet(), game.misses(-1),
                              settings_->playerName());
        return;
    }
    winnerLine->setCaption(pex::winnerText(game, [this](int player) { return nameOfPlayer(player); }));
    // Its font is given when it is first shown: the idle screen needs no serif face, and a face
    // registered while the window is made costs the start some milliseconds.
    winnerLine->setFont(pixelFont(QStringLiteral("MS Serif"), 24));
    winnerLine->show();
    showEndPicture(QStringLiteral("END2"));
}

// The end picture over the board (the winner line, where shown, over it) for the three seconds of
// the end screen.
void MainWindow::showEndPicture(const QString &name)
{
    endPicture->loadBitmap(name);
    endPicture->raise();
    winnerLine->raise();
    endPicture->show();
    endScreenTimer->start();
}

void MainWindow::finishClick()
{
    board_->finish();
}

QString MainWindow::nameOfPlayer(int player) const
{
    return player == -1 ? settings_->firstPlayerName() : settings_->secondPlayerName();
}

void MainWindow::returnToIdle()
{
    playButton->show();
    endPicture->hide();
    ticker->setInterval(70);
    ticker->show();
    secondMisses->hide();
    secondMissesCaption->hide();
    previewButton->show();
    recordsButton->show();
    restartTickerButton->show();
    for (Label *l : { secondPlayerLabel, secondHitsCaption, secondHits, firstMissesCaption, firstMisses,
                      firstPlayerLabel, firstHitsCaption, firstHits, winnerLine })
        l->hide();
    difficulty->show();
    playersGroup->show();
    pictureSet->show();
    board_->release();
    endScreenTimer->stop();
}

} // namespace pex
