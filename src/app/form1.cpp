// The main window: its controls, their places and the wiring of their handlers.
#include "app/form1.h"

#include "game/boardfocus.h"
#include "game/pause.h"
#include "game/state.h"
#include "platform/widgets/access.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"
#include "platform/media/resources.h"
#include "ticker/secretpanel.h"
#include "ticker/welcometext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QShortcut>

using namespace pex;

TForm1 *Form1 = nullptr;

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

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pexilon"));
    setWindowIcon(res::mainIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(342, 398);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setAutoFillBackground(true);
    centreOnScreen(this);
    createControls();
    boardFocus = new BoardFocus(this);
    nameControls();
    wireHandlers();
    wireKeyboard();
    // An error while reading the settings ends the creation handler there, shown in the error box;
    // the window opens all the same.
    guard([this] { FormCreate(); });
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
    // The keyboard's board focus watches this window's controls: it goes before they are torn down,
    // so that their last events do not reach it through a window that is no longer a TForm1.
    delete boardFocus;
    boardFocus = nullptr;
}

void TForm1::FormCreate()
{
    HardMode = false;
    readSettings();
    loadScores();
}

void TForm1::createControls()
{
    const QFont sans13 = pixelFont(QStringLiteral("MS Sans Serif"), 13);
    const QFont sans16 = pixelFont(QStringLiteral("MS Sans Serif"), 16);
    const QColor text = colors::clWindowText();

    // Declared first so that it lies at the bottom; the ticker covers it exactly.
    Panel1 = make<Panel>(this, "Panel1", 0, 169, 340, 225);
    Panel1->setColor(colors::clBlack);

    Label1 = label(this, "Label1", 234, 144, 68, 16, QStringLiteral("Промахов:"), sans13, text);
    Label2 = label(this, "Label2", 308, 144, 7, 16, QStringLiteral("0"), sans13, colors::clAqua);

    Image1 = make<Image>(Panel1, "Image1", 0, 0, 105, 105);
    Image1->setAutoSize(true);
    Image1->setCenter(true);
    Image1->hide();

    Timer1 = new Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);

    skill = make<RadioGroup>(this, "skill", 121, 99, 93, 65);
    skill->setTitle(QStringLiteral("Сложность"));
    skill->setItems({ QStringLiteral("Легко"), QStringLiteral("Усложнено") });
    skill->setItemIndex(0);
    skill->setToolTip(QStringLiteral("Сложность"));

    colvo = make<QGroupBox>(this, "colvo", 9, 35, 101, 129);
    colvo->setTitle(QStringLiteral("Игроки"));
    colvo->setToolTip(QStringLiteral("Кол-во играков"));
    RadioButton1 = make<RadioButton>(colvo, "RadioButton1", 4, 15, 66, 17);
    RadioButton1->setText(QStringLiteral("1 игрок"));
    RadioButton1->setCheckedState(true);
    RadioButton2 = make<RadioButton>(colvo, "RadioButton2", 4, 57, 66, 17);
    RadioButton2->setText(QStringLiteral("2 игрока"));
    Edit1 = make<Edit>(colvo, "Edit1", 24, 73, 72, 21);
    Edit1->setTextByCode(QStringLiteral("Player1"));
    Edit1->setEnabled(false);
    Edit2 = make<Edit>(colvo, "Edit2", 24, 98, 72, 21);
    Edit2->setTextByCode(QStringLiteral("Player2"));
    Edit2->setEnabled(false);

    Label5 = label(this, "Label5", 213, 107, 119, 20, QString(), sans16, colors::clMaroon);
    Label6 = label(this, "Label6", 226, 129, 77, 16, QStringLiteral("Попаданий:"), sans13, text);
    Label7 = label(this, "Label7", 308, 129, 7, 16, QStringLiteral("0"), sans13, colors::clAqua);
    Label8 = label(this, "Label8", 30, 144, 68, 16, QStringLiteral("Промахов:"), sans13, text);
    Label9 = label(this, "Label9", 104, 144, 7, 16, QStringLiteral("0"), sans13, colors::clAqua);
    Label10 = label(this, "Label10", 9, 107, 119, 20, QString(), sans16, colors::clMaroon);
    Label11 = label(this, "Label11", 22, 129, 77, 16, QStringLiteral("Попаданий:"), sans13, text);
    Label12 = label(this, "Label12", 104, 129, 7, 16, QStringLiteral("0"), sans13, colors::clAqua);
    for (Label *name : { Label5, Label10 }) {
        name->setFixedBox(name->x(), name->y(), 119, 20);
        name->setAlignment(Qt::AlignCenter);
        name->setColor(colors::clBtnFace());
    }
    for (Label *caption : { Label6, Label11 }) {
        caption->setFixedBox(caption->x(), caption->y(), 77, 16);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    Label13 = make<Label>(Panel1, "Label13", 4, 132, 333, 36);
    Label13->setFixedBox(4, 132, 333, 36);
    Label13->setFont(pixelFont(QStringLiteral("MS Serif"), 24));
    Label13->setFontColor(colors::clYellow);
    Label13->setAlignment(Qt::AlignCenter);
    Label13->setTransparent();
    Label13->setCaption(QStringLiteral("Победитель:"));
    Label13->hide();

    Button5 = speedButton(this, "Button5", 174, 8, 80, 22, QStringLiteral("Авторы"),
                          QStringLiteral("Творители программы"), "authors");
    Button6 = speedButton(this, "Button6", 88, 8, 80, 22, QStringLiteral("Помощь"), QStringLiteral("Справка"),
                          "help");
    Button7 = speedButton(this, "Button7", 2, 8, 80, 22, QStringLiteral("Сначала"),
                          QStringLiteral("Бегучка сначала"), "restart");
    Button8 = speedButton(this, "Button8", 260, 7, 80, 22, QStringLiteral("Просмотр"),
                          QStringLiteral("Просмотр набора"), "preview");

    nabor = make<RadioGroup>(this, "nabor", 225, 66, 107, 98);
    nabor->setTitle(QStringLiteral("Набор картинок"));
    nabor->setItems({ QStringLiteral("Игры"), QStringLiteral("Цифры"), QStringLiteral("Цвета"),
                      QStringLiteral("Приколы"), QStringLiteral("Программы") });
    nabor->setItemIndex(0);
    nabor->setToolTip(QStringLiteral("Набор картинок"));

    Button1 = speedButton(this, "Button1", 121, 69, 93, 24, QStringLiteral("Играть"),
                          QStringLiteral("Начать игру"), "play");
    Button2 = speedButton(this, "Button2", 121, 69, 93, 24, QStringLiteral("Закончить"),
                          QStringLiteral("Закончить игру"), "finish");
    Button2->hide();
    Button9 = speedButton(this, "Button9", 121, 40, 93, 24, QStringLiteral("Выход"),
                          QStringLiteral("Выход из программы"), "exit");
    Button10 =
        speedButton(this, "Button10", 233, 40, 93, 22, QStringLiteral("Рекорды"), QString(), "records");

    Edit3 = make<Edit>(colvo, "Edit3", 24, 31, 72, 21);
    Edit3->setTextByCode(QStringLiteral("Player1"));

    sp = make<SecretPanel>(Panel1, "sp", 0, 0, 340, 225);
    sp->setLines(welcomeText());
    sp->setCycled(true);
    sp->setInterval(70);
    sp->setActive(true);
    sp->raise();

    // The groups' captions sit on their frame line, as on a classic form.
    const QString groupLook = QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
        " padding: 0px 2px; }");
    for (QGroupBox *group : { static_cast<QGroupBox *>(skill), colvo, static_cast<QGroupBox *>(nabor) })
        group->setStyleSheet(groupLook);

    // Tab follows the screen from the top left to the bottom right: the row of buttons at the top,
    // the players' group, "Выход" and "Рекорды", "Играть" (or "Закончить") and the picture set
    // beside it, the difficulty below, and the board. Each radio group is one stop among these.
    QList<QWidget *> order{ Button7, Button6, Button5, Button8,  RadioButton1, Edit3,  RadioButton2,
                            Edit1,   Edit2,   Button9, Button10, Button1,      Button2 };
    for (int i = 0; i < nabor->count(); ++i)
        order << nabor->item(i);
    for (int i = 0; i < skill->count(); ++i)
        order << skill->item(i);
    order << Panel1;
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TForm1::nameControls()
{
    // Qt names the buttons, the groups and their items by their captions; these controls have none
    // of their own, or one that says too little when heard alone.
    Edit3->setAccessibleName(QStringLiteral("Имя игрока"));
    Edit1->setAccessibleName(QStringLiteral("Имя первого игрока"));
    Edit2->setAccessibleName(QStringLiteral("Имя второго игрока"));
    Button10->setAccessibleDescription(QStringLiteral("Таблица рекордов"));
    access::describe(sp,
                     { .role = QAccessible::StaticText,
                       .name = [] { return QStringLiteral("Приветствие"); },
                       .description = [this] { return sp->lines().join(QLatin1Char(' ')).simplified(); } });

    // A counter says whose it is and what it counts with its number, and its number as its value.
    auto counter = [this](Label *label, Label *caption, Label *player) {
        access::describe(
            label,
            { .role = QAccessible::StaticText,
              .name =
                  [label, caption, player] {
                      const QString what = caption->caption().chopped(1).toLower();
                      if (PlayerCount == 2 && !player->caption().isEmpty())
                          return QStringLiteral("%1, %2: %3").arg(player->caption(), what, label->caption());
                      return QStringLiteral("%1: %2").arg(caption->caption().chopped(1), label->caption());
                  },
              .value = [label]() -> std::optional<int> {
                  bool ok = false;
                  const int n = label->caption().toInt(&ok);
                  return ok ? std::optional<int>(n) : std::nullopt;
              } });
        connect(label, &Label::captionChanged, this, guarded([label] { access::valueChanged(label); }));
    };
    counter(Label12, Label11, Label10);
    counter(Label9, Label8, Label10);
    counter(Label7, Label6, Label5);
    counter(Label2, Label1, Label5);
    // A player's name says when it is that player's turn, as its sky-blue box shows it.
    for (auto [name, who] : { std::pair(Label10, QStringLiteral("Первый игрок")),
                              std::pair(Label5, QStringLiteral("Второй игрок")) }) {
        access::describe(name, { .role = QAccessible::StaticText, .name = [name, who] {
                                    // Before the first deal the box holds no name yet.
                                    const QString player =
                                        name->caption().isEmpty()
                                            ? who
                                            : QStringLiteral("%1: %2").arg(who, name->caption());
                                    if (name->color() == colors::clSkyBlue)
                                        return QStringLiteral("%1, ходит").arg(player);
                                    return player;
                                } });
        connect(name, &Label::colorChanged, this, guarded([name] { access::nameChanged(name); }));
    }
}

void TForm1::wireHandlers()
{
    connect(Button1, &SpeedButton::Click, this, guarded([this] {
                playClickedAt = Button1->mouseClickTime();
                Button1Click();
            }));
    connect(Button2, &SpeedButton::Click, this, guarded([this] {
                // "Закончить" appears where "Играть" was: the second click of a double-click on
                // "Играть" must not end the new game at once.
                const std::optional<quint64> at = Button2->mouseClickTime();
                if (at && playClickedAt && *at >= *playClickedAt &&
                    *at - *playClickedAt < quint64(QApplication::doubleClickInterval()))
                    return;
                Button2Click();
            }));
    connect(Button5, &SpeedButton::Click, this, guarded([this] { Button5Click(); }));
    connect(Button6, &SpeedButton::Click, this, guarded([this] { Button6Click(); }));
    connect(Button7, &SpeedButton::Click, this, guarded([this] { Button7Click(); }));
    connect(Button8, &SpeedButton::Click, this, guarded([this] { Button8Click(); }));
    connect(Button9, &SpeedButton::Click, this, guarded([this] { Button9Click(); }));
    connect(Button10, &SpeedButton::Click, this, guarded([this] { Button10Click(); }));
    connect(Timer1, &Timer::timeout, this, guarded([this] { Timer1Timer(); }));
    connect(Image1, &Image::Click, this, guarded([this] { Image1Click(); }));
    connect(skill, &RadioGroup::Click, this, guarded([this] { skillClick(); }));
    connect(nabor, &RadioGroup::Click, this, guarded([this] { naborClick(); }));
    connect(RadioButton1, &RadioButton::Click, this, guarded([this] { RadioButton1Click(); }));
    connect(RadioButton2, &RadioButton::Click, this, guarded([this] { RadioButton2Click(); }));
    connect(Edit1, &Edit::Change, this, guarded([this] { Edit1Change(); }));
    connect(Edit2, &Edit::Change, this, guarded([this] { Edit2Change(); }));
    connect(Edit3, &Edit::Change, this, guarded([this] { Edit3Change(); }));
}

void TForm1::wireKeyboard()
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
    const Key keys[] = { { QKeySequence(Qt::Key_F1), Button6, "HelpKey", false },
                         { QKeySequence(Qt::CTRL | Qt::Key_N), Button1, "PlayKey", true },
                         { QKeySequence(Qt::CTRL | Qt::Key_H), Button10, "RecordsKey", false },
                         { QKeySequence(Qt::CTRL | Qt::Key_Q), Button9, "ExitKey", false } };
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

void TForm1::Button7Click()
{
    sp->setActive(false);
    sp->setActive(true);
}

void TForm1::Button9Click()
{
    pex::terminate();
}

void TForm1::closeEvent(QCloseEvent *e)
{
    e->accept();
    pex::terminate();
}
