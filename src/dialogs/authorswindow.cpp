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

#include "platform/media/resources.h"
#include "platform/process/errors.h"
#include "platform/widgets/access.h"
#include "platform/widgets/animate.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialog.h"

#include <QPointer>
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

// What each contributor did, one role a line in the window.
QStringList roleList(int contributor)
{
    static const QStringList roles[4] = {
        { QStringLiteral("Написание кода"), QStringLiteral("Графика") },
        { QStringLiteral("Помощь в создании"), QStringLiteral("Полезные советы"),
          QStringLiteral("Проверка орфографии") },
        { QStringLiteral("Указание на ошибки"), QStringLiteral("Бета-тестер") },
        { QStringLiteral("Подстрекание") },
    };
    return roles[contributor];
}

// The one labels the other, for screen readers.
void relate(Label *labelling, Label *labelled)
{
    using Relations = QList<std::pair<QWidget *, QAccessible::Relation>>;
    const QPointer<Label> a = labelling, b = labelled;
    access::describe(labelling, { .role = QAccessible::StaticText,
                                  .name = [a] { return a ? a->text() : QString(); },
                                  .relations =
                                      [b] {
                                          return Relations{ { b.data(), QAccessible::Labelled } };
                                      } });
    access::describe(labelled, { .role = QAccessible::StaticText,
                                 .name = [b] { return b ? b->text() : QString(); },
                                 .relations =
                                     [a] {
                                         return Relations{ { a.data(), QAccessible::Label } };
                                     } });
}

} // namespace

AuthorsWindow::AuthorsWindow(QWidget *parent, std::optional<QByteArray> clipBytes) : QDialog(parent)
{
    setObjectName(QStringLiteral("AvtoryForm"));
    setUpDialog(this, QStringLiteral("Автор и помошники"), 290, 351);
    res::giveWindowIcon(this);

    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    closeButton->setGeometry(212, 298, 75, 25);
    QFont buttonFont = pixelFont(QStringLiteral("Courier New"), 13);
    buttonFont.setItalic(true);
    buttonFont.setUnderline(true);
    closeButton->setFont(buttonFont);
    QPalette buttonPal = closeButton->palette();
    // Black, as the game has always drawn it; on a theme's dark buttons, the theme's own button text.
    const QColor face = buttonPal.color(QPalette::Button);
    buttonPal.setColor(QPalette::ButtonText,
                       colors::reads(colors::clBlack, face)
                           ? colors::clBlack
                           : colors::readable(buttonPal.color(QPalette::ButtonText), face));
    closeButton->setPalette(buttonPal);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, guarded([this] { accept(); }));

    creditLabels[0] = credit(this, "Label1", 9, 8, QStringLiteral("Шмель (Андрей Шмелёв):"));
    roleLabels[0] = roles(this, "Label4", 134, 24, 108, 33, roleList(0).join(QLatin1Char(' ')));
    creditLabels[1] = credit(this, "Label21", 9, 62, QStringLiteral("Граф (Григорий Орлов):"));
    roleLabels[1] = roles(this, "Label6", 134, 78, 153, 50, roleList(1).join(QLatin1Char(' ')));
    creditLabels[2] = credit(this, "Label28", 9, 134, QStringLiteral("Тихон (Тимофей Тихонов):"));
    roleLabels[2] = roles(this, "Label29", 134, 150, 134, 33, roleList(2).join(QLatin1Char(' ')));
    creditLabels[3] = credit(this, "Label2", 9, 190, QStringLiteral("Димон (Дмитрий Шмелёв):"));
    roleLabels[3] = roles(this, "Label3", 134, 206, 103, 19, roleList(3).join(QLatin1Char(' ')));

    productLabel = product(this, "Label12", 158, 247, QStringLiteral("Pexilon"));
    versionLabel = product(this, "Label13", 188, 263, QStringLiteral("V 1.0"));

    clip = new Animate(this);
    clip->setObjectName(QStringLiteral("a1"));
    clip->setGeometry(12, 212, 100, 125);
    clip->setTransparent(true);

    closeButton->setFocus();
    new KeyPreview(this, [this](int key) { return keyDown(key); });
    describeForScreenReaders();
    // A clip that cannot be opened is reported in the error box; the window opens all the same.
    guard([&] { startClip(clipBytes); });
}

void AuthorsWindow::describeForScreenReaders()
{
    // A screen reader reads a dialog's loose labels as one run, and leaves out those of fewer than
    // three words ("Подстрекание", "Pexilon"). So each credit line labels its roles, the name the
    // version, and the window's description reads them all, in sentences, to the end.
    QStringList sentences;
    for (int i = 0; i < 4; ++i) {
        sentences << QStringLiteral("%1 %2.").arg(creditLabels[i]->text(),
                                                  roleList(i).join(QStringLiteral(", ")).toLower());
        relate(creditLabels[i], roleLabels[i]);
    }
    sentences << QStringLiteral("%1 %2.").arg(productLabel->text(), versionLabel->text());
    relate(productLabel, versionLabel);
    setAccessibleDescription(sentences.join(QLatin1Char(' ')));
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
