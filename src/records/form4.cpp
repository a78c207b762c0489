// The records window.
#include "records/form4.h"

#include "platform/process/errors.h"
#include "platform/widgets/dialog.h"

using namespace pex;

// Shows the five places for one difficulty and picture set, and can blink one of them. The
// constructor builds the fixed controls, connects keys, clicks and the timer, then runs
// FormCreate, which reads the score file and adds the row labels. Blim picks a place and starts
// the timer, whose ticks swap that row's colours. The table, row labels and blink place are
// globals shared by successive windows, so a tick first checks that the row belongs to its own
// window.
TForm4 *Form4 = nullptr;
TScoreTable ShownTable;
// Six elements let a place number be the index directly; element 0 is left null.
std::array<QPointer<Label>, 6> NameLabels;
std::array<QPointer<Label>, 6> MissLabels;
int BlinkPlace = 1;

namespace
{

// Must differ from clBlack, since TTimer takes a row whose background is not black to be lit.
const QColor BlinkBackground{ 192, 220, 192 };

Label *rowLabel(QWidget *parent, int left, int top, const QString &caption)
{
    auto *l = new Label(parent);
    l->setColor(colors::clBlack);
    l->setFontColor(colors::clWhite);
    l->move(left, top);
    l->setCaption(caption);
    // As wide as the text including its trailing spaces: a stored name's padding widens the label
    // and its blink highlight, though it does not show.
    l->setAutoSize(false);
    l->resize(std::max(l->width(), l->fontMetrics().horizontalAdvance(caption)), l->height());
    return l;
}

} // namespace

TForm4::TForm4(bool hardMode, int pictureSet, QWidget *parent)
    : QDialog(parent), hardMode(hardMode), pictureSet(pictureSet)
{
    Form4 = this;
    setObjectName(QStringLiteral("Form4"));
    setUpDialog(this, QStringLiteral("Рекорды"), 330, 236, TitleBar::CloseBoxOnly);
    // Taken after setUpDialog, so the black background set there is kept and only the text colour
    // changes.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colors::clWindowText());
    setPalette(pal);

    Label9 = new Label(this);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setFont(pixelFont(QStringLiteral("MS Serif"), 16));
    Label9->setColor(colors::clBlack);
    Label9->setFontColor(colors::clInfoBk());
    Label9->setWordWrap(true);
    Label9->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label9->setFixedBox(45, 9, 238, 37);
    Label9->setCaption(QStringLiteral("Рекорды для текущих установок сложности и набора картинок"));

    Panel1 = new Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(10, 52, 313, 174);
    Panel1->setColor(colors::clBlack);
    Panel1->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette panelPal = Panel1->palette();
    panelPal.setColor(QPalette::WindowText, colors::clWhite);
    Panel1->setPalette(panelPal);

    auto fixed = [this](const char *name, int left, int top, const QString &caption) {
        auto *l = new Label(Panel1);
        l->setObjectName(QLatin1String(name));
        l->setColor(colors::clBlack);
        l->setFontColor(colors::clWhite);
        l->move(left, top);
        l->setCaption(caption);
        return l;
    };
    Label6 = fixed("Label6", 8, 8, QStringLiteral("Место"));
    Label7 = fixed("Label7", 64, 8, QStringLiteral("Имя"));
    Label8 = fixed("Label8", 196, 8, QStringLiteral("Кол-во промахов"));
    Label1 = fixed("Label1", 21, 36, QStringLiteral("1"));
    Label2 = fixed("Label2", 21, 63, QStringLiteral("2"));
    Label3 = fixed("Label3", 21, 90, QStringLiteral("3"));
    Label4 = fixed("Label4", 21, 117, QStringLiteral("4"));
    Label5 = fixed("Label5", 21, 144, QStringLiteral("5"));

    T = new Timer(this);
    T->setObjectName(QStringLiteral("T"));
    T->setInterval(300);

    for (Label *l : { Label9, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8 })
        connect(l, &Label::Click, this, guarded([this] { Label9Click(); }));
    connect(Panel1, &Panel::Click, this, guarded([this] { Label9Click(); }));
    connect(T, &Timer::timeout, this, guarded([this] { TTimer(); }));

    // Any key closes the window, whichever control it was meant for; so does a click on the window.
    new KeyPreview(this, [this](int) {
        FormKeyDown();
        return true;
    });
    onWindowClick(this, [this] { Label9Click(); });

    // A failed read ends the creation handler before any row is built; the window opens all the same.
    guard([this] { FormCreate(); });
}

TForm4::~TForm4()
{
    // A newer window may have put itself in Form4 already; its pointer must survive the end of
    // this one.
    if (Form4 == this)
        Form4 = nullptr;
}

void TForm4::FormCreate()
{
    // Overwrites the shared table. If this throws, the row pointers are left untouched and may
    // still point to an earlier window's labels.
    viewScoreFile(ShownTable);
    const TScoreSlot &slot = ShownTable.Slots[slotIndex(hardMode, pictureSet)];
    for (int p = 1; p <= 5; ++p) {
        const TScoreEntry &e = slot.Places[p - 1];
        // Rows are 27 pixels apart and line up with the place numbers: place 1 gives 27 * 1 + 9 =
        // 36, the top of Label1, and place 5 gives 144, the top of Label5.
        NameLabels[p] = rowLabel(Panel1, 64, 27 * p + 9, nameText(e.Name));
        NameLabels[p]->setObjectName(QStringLiteral("NameLabel%1").arg(p));
        MissLabels[p] = rowLabel(Panel1, 196, 27 * p + 9, QString::number(e.MissCount));
        MissLabels[p]->setObjectName(QStringLiteral("MissLabel%1").arg(p));
    }
}

void TForm4::FormKeyDown()
{
    close();
}

void TForm4::Blim(int place)
{
    // The place is stored unchecked; TTimer ignores a tick when it lies outside 1 to 5.
    BlinkPlace = place;
    T->start();
}

void TForm4::TTimer()
{
    const int p = BlinkPlace;
    if (p < 1 || p > 5)
        return;
    Label *name = NameLabels[p];
    Label *misses = MissLabels[p];
    // A window whose read failed has no rows, and rows of a window that is gone are not this one's.
    if (!name || !misses || name->window() != this)
        return;
    // The name label's background is the only record of the blink phase, so both labels must
    // change together. From black, one tick gives black text on BlinkBackground, and the next
    // restores white on black.
    const bool lit = name->color() != colors::clBlack;
    for (Label *l : { name, misses }) {
        l->setColor(lit ? colors::clBlack : BlinkBackground);
        l->setFontColor(lit ? colors::clWhite : colors::clBlack);
    }
}

void TForm4::Label9Click()
{
    // Blinking ends before the window closes, so no later tick recolours its row.
    T->stop();
    close();
}
