// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The help window.
//
// The title is a label that paints its caption two-toned itself (TwoToneLabel), so the window
// needs neither the paint, show and activation hooks nor a fast timer to keep repainting it.
//
// Its controls, by the classic name (their objectName, which tests and the look rely on):
//
// | classic name | member     | role                                   |
// |--------------|------------|----------------------------------------|
// | Label1       | titleLabel | the two-toned title "Помощь"           |
// | Memo1        | rulesText  | the rules, read-only, holds the focus  |
//
// The rules name no key, and stay as they are; a screen reader, which reads the window's
// description with its title, hears the rules there and the keys after them.
#include "dialogs/helpwindow.h"

#include "platform/media/resources.h"
#include "platform/widgets/dialog.h"
#include "platform/widgets/twotone.h"

#include <QPlainTextEdit>
#include <QStyle>

#include <algorithm>

namespace pex
{

QStringList HelpWindow::helpLines()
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

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setUpDialog(this, QStringLiteral("Помощь"), 337, 445, TitleBar::WithSystemMenu,
                [this](QSize room) { fitInto(room); });
    res::giveWindowIcon(this);

    titleLabel = new TwoToneLabel(this);
    titleLabel->setObjectName(QStringLiteral("Label1"));
    titleLabel->setFont(pixelFont(QStringLiteral("Times New Roman"), 35, true));
    titleLabel->setFontColor(colors::clWhite);
    titleLabel->setColor(colors::clBlack);
    titleLabel->setColors(colors::clLime, colors::clSkyBlue);
    titleLabel->setCaption(QStringLiteral("Помощь"));
    titleLabel->setFixedBox(100, 20, 134, 40);

    rulesText = new QPlainTextEdit(this);
    rulesText->setObjectName(QStringLiteral("Memo1"));
    rulesText->setGeometry(8, 72, 324, 361);
    rulesText->setFrameShape(QFrame::NoFrame);
    rulesText->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette memo = rulesText->palette();
    memo.setColor(QPalette::Base, colors::clBlack);
    memo.setColor(QPalette::Text, colors::clWhite);
    rulesText->setPalette(memo);
    rulesText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rulesText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rulesText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    rulesText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    rulesText->document()->setDocumentMargin(2);
    rulesText->setPlainText(helpLines().join(QLatin1Char('\n')));
    rulesText->setReadOnly(true);
    // Read-only, yet it keeps the caret and can be read and selected with the keyboard.
    rulesText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rulesText->setFocusPolicy(Qt::StrongFocus);
    rulesText->setContextMenuPolicy(Qt::DefaultContextMenu);
    rulesText->setFocus();

    new KeyPreview(this, [this](int key) { return keyDown(key); });
    // The rules first, as the window shows them, then the keys: a screen reader reads the description
    // with the title as the window opens, and what comes first is heard first.
    QStringList rules;
    for (const QString &line : helpLines())
        if (!line.trimmed().isEmpty())
            rules << line.simplified();
    setAccessibleDescription(
        rules.join(QLatin1Char(' ')) +
        QStringLiteral(" Клавиши: Tab и Shift+Tab обходят окно, стрелки выбирают в группе и на поле, Home и "
                       "End — первую и последнюю карточку ряда, пробел или Enter нажимает кнопку и "
                       "открывает карточку; F1 — помощь, Ctrl+N — новая игра, Ctrl+H — рекорды, Ctrl+Q — "
                       "выход, Escape закрывает это окно."));
}

void HelpWindow::fitInto(QSize room)
{
    // The title stays and the rules take the height that is left, with a scroll bar; the window
    // widens by the bar, so that the lines break where they always do.
    const int bar = rulesText->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rulesText);
    const int height = std::max(room.height(), rulesText->y() + 12 + 3 * rulesText->fontMetrics().height());
    setFixedSize(width() + bar, height);
    rulesText->setGeometry(rulesText->x(), rulesText->y(), rulesText->width() + bar,
                           height - rulesText->y() - 12);
    rulesText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool HelpWindow::keyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

} // namespace pex
