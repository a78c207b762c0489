// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The authors window.
//
// Its controls, by the classic name (their objectName, which tests and the look rely on):
//
// | classic name | member          | role                                       |
// |--------------|-----------------|--------------------------------------------|
// | Label1       | creditLabels[0] | first contributor, nickname and full name  |
// | Label4       | roleLabels[0]   | what the first contributor did             |
// | Label21      | creditLabels[1] | second contributor                         |
// | Label6       | roleLabels[1]   | what the second contributor did            |
// | Label28      | creditLabels[2] | third contributor                          |
// | Label29      | roleLabels[2]   | what the third contributor did             |
// | Label2       | creditLabels[3] | fourth contributor                         |
// | Label3       | roleLabels[3]   | what the fourth contributor did            |
// | Label12      | productLabel    | the product name "Pexilon"                 |
// | Label13      | versionLabel    | the version "V 1.0"                        |
// | Button1      | closeButton     | "Закрыть", holds the focus                 |
// | a1           | clip            | the looping skeleton clip "SCELET"         |
#include "dialogs/authorswindow.h"

#include "platform/process/errors.h"
#include "platform/widgets/animate.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialog.h"

#include <QPushButton>

namespace pex
{

namespace
{

Label *credit(QWidget *parent, const char *name, int left, int top, const QString &text)
{
    auto *l = new Label(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(pixelFont(QStringLiteral("MS Serif"), 13));
    l->setFontColor(colors::clGray);
    l->move(left, top);
    l->setCaption(text);
    return l;
}

// Each box is just wide enough for one role a line, so the words wrap role by role.
Label *roles(QWidget *parent, const char *name, int left, int top, int width, int height, const QString &text)
{
    auto *l = new Label(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
    l->setFontColor(colors::clSilver);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFixedBox(left, top, width, height);
    l->setCaption(text);
    return l;
}

Label *product(QWidget *parent, const char *name, int left, int top, const QString &text)
{
    auto *l = new Label(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(pixelFont(QStringLiteral("Verdana"), 13, true));
    l->setFontColor(colors::clRed);
    l->move(left, top);
    l->setCaption(text);
    return l;
}

} // namespace

AuthorsWindow::AuthorsWindow(QWidget *parent, std::optional<QByteArray> clipBytes) : QDialog(parent)
{
    setObjectName(QStringLiteral("AvtoryForm"));
    setUpDialog(this, QStringLiteral("Автор и помошники"), 290, 351);

    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    closeButton->setGeometry(212, 298, 75, 25);
    QFont buttonFont = pixelFont(QStringLiteral("Courier New"), 13);
    buttonFont.setItalic(true);
    buttonFont.setUnderline(true);
    closeButton->setFont(buttonFont);
    QPalette buttonPal = closeButton->palette();
    buttonPal.setColor(QPalette::ButtonText, colors::clBlack);
    closeButton->setPalette(buttonPal);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    creditLabels[0] = credit(this, "Label1", 9, 8, QStringLiteral("Шмель (Андрей Шмелёв):"));
    roleLabels[0] = roles(this, "Label4", 134, 24, 108, 33, QStringLiteral("Написание кода Графика"));
    creditLabels[1] = credit(this, "Label21", 9, 62, QStringLiteral("Граф (Григорий Орлов):"));
    roleLabels[1] = roles(this, "Label6", 134, 78, 153, 50,
                          QStringLiteral("Помощь в создании Полезные советы Проверка орфографии"));
    creditLabels[2] = credit(this, "Label28", 9, 134, QStringLiteral("Тихон (Тимофей Тихонов):"));
    roleLabels[2] =
        roles(this, "Label29", 134, 150, 134, 33, QStringLiteral("Указание на ошибки Бета-тестер"));
    creditLabels[3] = credit(this, "Label2", 9, 190, QStringLiteral("Димон (Дмитрий Шмелёв):"));
    roleLabels[3] = roles(this, "Label3", 134, 206, 103, 19, QStringLiteral("Подстрекание"));

    productLabel = product(this, "Label12", 158, 247, QStringLiteral("Pexilon"));
    versionLabel = product(this, "Label13", 188, 263, QStringLiteral("V 1.0"));

    clip = new Animate(this);
    clip->setObjectName(QStringLiteral("a1"));
    clip->setGeometry(12, 212, 100, 125);
    clip->setTransparent(true);

    closeButton->setFocus();
    new KeyPreview(this, [this](int key) { return keyDown(key); });
    // A clip that cannot be opened is reported in the error box; the window opens all the same.
    guard([&] { startClip(clipBytes); });
}

void AuthorsWindow::startClip(const std::optional<QByteArray> &clipBytes)
{
    if (clipBytes)
        clip->open(*clipBytes);
    else
        clip->openResource(QStringLiteral("SCELET"));
    clip->play(1, clip->frameCount(), 0);
}

bool AuthorsWindow::keyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

} // namespace pex
