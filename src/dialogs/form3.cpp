// The help window.
//
// The title is a label that paints its caption two-toned itself (TwoToneLabel), so the window
// needs neither the paint, show and activation hooks nor a fast timer to keep repainting it.
#include "dialogs/form3.h"

#include "platform/media/resources.h"
#include "platform/widgets/dialog.h"

// Starts out null, and the constructor below does not set it, so code that reaches the window
// through this pointer depends on whoever creates the window to assign it.
TForm3 *Form3 = nullptr;

// Each entry becomes one line of the memo. The leading spaces are the visible indent, and an empty
// QString gives a blank line between sections.
QStringList TForm3::helpLines()
{
    return {
        QStringLiteral("Правила игры:"),
        QStringLiteral("    1) На поле имеются 40 картинок, по 2 одинаковые."),
        QStringLiteral("    2) Нужно угадать расположение двух одинаковых картинок"),
        QStringLiteral("    3) После того, как вы открыли 2 разные картинки, они,"),
        QStringLiteral("        после небольшой паузы, снова закроются."),
        QStringLiteral("    4) Если вы угадали расположение двух одинаковых"),
        QStringLiteral("        картинок, они пропадут с поля."),
        QString(),
        QString(),
        QStringLiteral("Уровни сложности:"),
        QStringLiteral("       Нормально: обычный режим игры."),
        QStringLiteral("       Сложно: после открытия двух картинок, один из рядов"),
        QStringLiteral("                        картинок смещается влево, в независимости от"),
        QStringLiteral("                        того, одинаковые или нет картинки вы открыли."),
        QStringLiteral("                      При смещении самая левая картинка становится"),
        QStringLiteral("                        в конец ряда."),
        QString(),
        QString(),
        QStringLiteral("Количество игроков:"),
        QStringLiteral("       При игре двух игроков, они ходят по очереди (имя игрока,"),
        QStringLiteral("          который ходит в данный момент, будет помечено синим"),
        QStringLiteral("          выделением). Если один игрок угадывает расположение"),
        QStringLiteral("          двух одинаковых картинок, ход не переходит к другому."),
        QStringLiteral("       Выигрывает тот игрок у кого разница промахи-попадания"),
        QStringLiteral("          больше."),
    };
}

// Both controls get the dialog as parent, so Qt deletes them together with it.
TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    pex::setUpDialog(this, QStringLiteral("Помощь"), 337, 445);
    setWindowIcon(pex::res::mainIcon());

    Label1 = new pex::TwoToneLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(pex::pixelFont(QStringLiteral("Times New Roman"), 35, true));
    Label1->setFontColor(pex::colors::clWhite);
    Label1->setColor(pex::colors::clBlack);
    Label1->setColors(pex::colors::clLime, pex::colors::clSkyBlue);
    Label1->setCaption(QStringLiteral("Помощь"));
    // The box ends at y = 20 + 40 = 60, which leaves 12 pixels above the memo at 72.
    Label1->setFixedBox(100, 20, 134, 40);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 72, 324, 361);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(pex::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    // This is a copy: the colours set on it reach the memo only through setPalette.
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, pex::colors::clBlack);
    memo.setColor(QPalette::Text, pex::colors::clWhite);
    Memo1->setPalette(memo);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no bar to hint at hidden text, the rules have to fit the box: 25 lines in 361 pixels,
    // about 14 each. A line too wide wraps and takes up the height of one more.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A word too long for the width is broken rather than cut off at the right edge.
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->document()->setDocumentMargin(2);
    Memo1->setPlainText(helpLines().join(QLatin1Char('\n')));
    // Must come before the interaction flags are set, because setReadOnly replaces them with its
    // own.
    Memo1->setReadOnly(true);
    // Read-only, yet it keeps the caret and can be read and selected with the keyboard.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->setContextMenuPolicy(Qt::DefaultContextMenu);
    Memo1->setFocus();

    // The memo has the focus, so the window sees keys through this preview; a false result leaves
    // the key to the memo.
    new pex::KeyPreview(this, [this](int key) { return FormKeyDown(key); });
}

bool TForm3::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    // On a dialog run with exec(), closing also ends that call, with the Rejected result.
    close();
    return true;
}
