// The authors window.
#include "dialogs/avtoryform.h"

#include "platform/process/errors.h"
#include "platform/widgets/dialog.h"

using namespace pex;

// Builds a fixed-layout credits dialog: four contributor lines with their roles, a product name
// and version, a close button and an animated clip. Three file-local helpers create the labels,
// each styled for one kind of text and parented to the dialog, so Qt deletes them with it. The
// constructor lays everything out, hooks up the keyboard, and starts the clip last, under a guard,
// so a failure there leaves a complete window.
TAvtoryForm *AvtoryForm = nullptr;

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
    // Width and text depend on each other: a longer role or a wider box moves the line breaks,
    // since the caption separates roles by spaces alone.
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

TAvtoryForm::TAvtoryForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AvtoryForm"));
    setUpDialog(this, QStringLiteral("Автор и помошники"), 290, 351);

    Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(212, 298, 75, 25);
    QFont buttonFont = pixelFont(QStringLiteral("Courier New"), 13);
    buttonFont.setItalic(true);
    buttonFont.setUnderline(true);
    Button1->setFont(buttonFont);
    // This is a copy, so the new text colour reaches the button only through setPalette below.
    QPalette buttonPal = Button1->palette();
    buttonPal.setColor(QPalette::ButtonText, colors::clBlack);
    Button1->setPalette(buttonPal);
    Button1->setDefault(true);
    // The button ends the dialog as Accepted, while Escape goes through close(), which QDialog
    // turns into a rejection.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // Each roles box sits 16 pixels below its credit line, here 8 + 16 = 24, and its height
    // follows the number of roles: 19 for one, 33 for two, 50 for three.
    Label1 = credit(this, "Label1", 9, 8, QStringLiteral("Шмель (Андрей Шмелёв):"));
    Label4 = roles(this, "Label4", 134, 24, 108, 33, QStringLiteral("Написание кода Графика"));
    Label21 = credit(this, "Label21", 9, 62, QStringLiteral("Граф (Григорий Орлов):"));
    Label6 = roles(this, "Label6", 134, 78, 153, 50,
                   QStringLiteral("Помощь в создании Полезные советы Проверка орфографии"));
    Label28 = credit(this, "Label28", 9, 134, QStringLiteral("Тихон (Тимофей Тихонов):"));
    Label29 = roles(this, "Label29", 134, 150, 134, 33, QStringLiteral("Указание на ошибки Бета-тестер"));
    Label2 = credit(this, "Label2", 9, 190, QStringLiteral("Димон (Дмитрий Шмелёв):"));
    Label3 = roles(this, "Label3", 134, 206, 103, 19, QStringLiteral("Подстрекание"));

    Label12 = product(this, "Label12", 158, 247, QStringLiteral("Pexilon"));
    Label13 = product(this, "Label13", 188, 263, QStringLiteral("V 1.0"));

    a1 = new Animate(this);
    a1->setObjectName(QStringLiteral("a1"));
    a1->setGeometry(12, 212, 100, 125);
    a1->setTransparent(true);

    Button1->setFocus();
    new KeyPreview(this, [this](int key) { return FormKeyDown(key); });
    // A clip that cannot be opened is reported in the error box; the window opens all the same.
    guard([this] { FormCreate(); });
}

void TAvtoryForm::FormCreate()
{
    // Opening comes first because the frame count read next, the end of the played range, belongs
    // to the opened clip.
    a1->openResource(QStringLiteral("SCELET"));
    a1->play(1, a1->frameCount(), 0);
}

bool TAvtoryForm::FormKeyDown(int key)
{
    // False reports the key as not handled here; true is returned only for Escape.
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}
