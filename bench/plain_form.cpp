// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The second yardstick of the start-up: the game's idle screen built the plainest way, as a Qt
// developer would write it from a Designer form (setupUi below is what uic makes of one), with no
// game code at all. The same controls in the same places, the same fonts (the classic face names of
// the form, "MS Sans Serif" standing in as the bundled Liberation Sans), glyphs, colours, group-box
// look and window icon, and the welcome text in a panel that a timer scrolls up a pixel every 70 ms,
// painting the lines that show.
// Pictures and the font come from a resource file of their own (bench/CMakeLists.txt), the PNG files
// the game's are made from; nothing is read or written besides. A click on "Играть" does nothing.
// Built with BENCH_STEPS, it marks the steps of its start as bench/startup_steps does
// (bench/startup_profile.sh).
#include "ticker/welcometext.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#ifdef BENCH_STEPS
#include "steps.h"
#define STEP(name) bench::stepEnds(name)
#else
#define STEP(name)
#endif

namespace
{

// The welcome text, scrolled up a pixel a step from below the bottom edge; each paint draws the
// lines that cross what is to be painted.
class Ticker : public QWidget
{
public:
    explicit Ticker(QWidget *parent) : QWidget(parent)
    {
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            offset = offset > lines.size() * lineStep() + height() * 2 ? 0 : offset + 1;
            scroll(0, -1);
        });
        timer.start(70);
    }
    QStringList lines;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRect box(0, height() - offset + int(i) * lineStep(), width(), lineStep());
            if (box.intersects(e->rect()))
                p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, lines[i]);
        }
    }

private:
    int lineStep() const { return fontMetrics().height() + 1; }
    QTimer timer;
    int offset = 0;
};

QFont sansSerif(int pixels)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QIcon iconFrom(const char *file)
{
    QIcon icon;
    icon.addFile(QString::fromUtf8(file), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

struct PlainForm {
    QFrame *Panel1;
    Ticker *sp;
    QGroupBox *colvo;
    QRadioButton *RadioButton1, *RadioButton2;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QGroupBox *skill;
    QRadioButton *skillItems[2];
    QGroupBox *nabor;
    QRadioButton *naborItems[5];
    QToolButton *Button1, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10;

    QToolButton *button(QWidget *form, const char *name, QRect geometry, const char *glyph)
    {
        auto *b = new QToolButton(form);
        b->setObjectName(QString::fromUtf8(name));
        b->setGeometry(geometry);
        b->setFocusPolicy(Qt::TabFocus);
        b->setIcon(iconFrom(glyph));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    }

    QRadioButton *radio(QWidget *parent, const char *name, QRect geometry)
    {
        auto *r = new QRadioButton(parent);
        r->setObjectName(QString::fromUtf8(name));
        r->setGeometry(geometry);
        return r;
    }

    QLineEdit *edit(QWidget *parent, const char *name, QRect geometry)
    {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromUtf8(name));
        e->setGeometry(geometry);
        return e;
    }

    QGroupBox *group(QWidget *form, const char *name, QRect geometry)
    {
        auto *g = new QGroupBox(form);
        g->setObjectName(QString::fromUtf8(name));
        g->setGeometry(geometry);
        return g;
    }

    void setupUi(QWidget *Form1)
    {
        Form1->setObjectName(QString::fromUtf8("Form1"));
        Form1->setFixedSize(342, 398);
        Form1->setFont(sansSerif(11));
        Form1->setAutoFillBackground(true);
        QIcon icon;
        for (const char *size : { "16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256" })
            icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(size)), QSize(), QIcon::Normal,
                         QIcon::Off);
        Form1->setWindowIcon(icon);

        Panel1 = new QFrame(Form1);
        Panel1->setObjectName(QString::fromUtf8("Panel1"));
        Panel1->setGeometry(QRect(0, 169, 340, 225));
        Panel1->setFrameShape(QFrame::Panel);
        Panel1->setFrameShadow(QFrame::Raised);
        Panel1->setAutoFillBackground(true);
        QPalette black = Panel1->palette();
        black.setColor(QPalette::Window, Qt::black);
        Panel1->setPalette(black);
        sp = new Ticker(Panel1);
        sp->setObjectName(QString::fromUtf8("sp"));
        sp->setGeometry(QRect(4, 4, 332, 217));
        sp->setFont(sansSerif(13));
        QPalette green = sp->palette();
        green.setColor(QPalette::WindowText, QColor(124, 233, 175));
        sp->setPalette(green);

        colvo = group(Form1, "colvo", QRect(9, 35, 101, 129));
        RadioButton1 = radio(colvo, "RadioButton1", QRect(4, 15, 66, 17));
        RadioButton1->setChecked(true);
        RadioButton2 = radio(colvo, "RadioButton2", QRect(4, 57, 66, 17));
        Edit1 = edit(colvo, "Edit1", QRect(24, 73, 72, 21));
        Edit1->setEnabled(false);
        Edit2 = edit(colvo, "Edit2", QRect(24, 98, 72, 21));
        Edit2->setEnabled(false);
        Edit3 = edit(colvo, "Edit3", QRect(24, 31, 72, 21));

        skill = group(Form1, "skill", QRect(121, 99, 93, 65));
        for (int i = 0; i < 2; ++i)
            skillItems[i] = radio(skill, "skillItem", QRect(8, 14 + 24 * i, 81, 17));
        skillItems[0]->setChecked(true);
        nabor = group(Form1, "nabor", QRect(225, 66, 107, 98));
        for (int i = 0; i < 5; ++i)
            naborItems[i] = radio(nabor, "naborItem", QRect(8, 11 + 16 * i, 95, 17));
        naborItems[0]->setChecked(true);

        Button7 = button(Form1, "Button7", QRect(2, 8, 80, 22), ":/glyph/restart.png");
        Button6 = button(Form1, "Button6", QRect(88, 8, 80, 22), ":/glyph/help.png");
        Button5 = button(Form1, "Button5", QRect(174, 8, 80, 22), ":/glyph/authors.png");
        Button8 = button(Form1, "Button8", QRect(260, 7, 80, 22), ":/glyph/preview.png");
        Button9 = button(Form1, "Button9", QRect(121, 40, 93, 24), ":/glyph/exit.png");
        Button1 = button(Form1, "Button1", QRect(121, 69, 93, 24), ":/glyph/play.png");
        Button10 = button(Form1, "Button10", QRect(233, 40, 93, 22), ":/glyph/records.png");

        // Last: a widget made under a style sheet takes the application's font instead of its parent's
        // (Qt 6.4), and the radio buttons and edits would be drawn in another face and size.
        Form1->setStyleSheet(QString::fromUtf8(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
            " padding: 0px 2px; }"));

        retranslateUi(Form1);
    }

    void retranslateUi(QWidget *Form1)
    {
        Form1->setWindowTitle(QString::fromUtf8("Pexilon"));
        sp->lines = pex::welcomeText();
        colvo->setTitle(QString::fromUtf8("Игроки"));
        colvo->setToolTip(QString::fromUtf8("Кол-во играков"));
        RadioButton1->setText(QString::fromUtf8("1 игрок"));
        RadioButton2->setText(QString::fromUtf8("2 игрока"));
        Edit1->setText(QString::fromUtf8("Player1"));
        Edit2->setText(QString::fromUtf8("Player2"));
        Edit3->setText(QString::fromUtf8("Player1"));
        skill->setTitle(QString::fromUtf8("Сложность"));
        skill->setToolTip(QString::fromUtf8("Сложность"));
        skillItems[0]->setText(QString::fromUtf8("Легко"));
        skillItems[1]->setText(QString::fromUtf8("Усложнено"));
        nabor->setTitle(QString::fromUtf8("Набор картинок"));
        nabor->setToolTip(QString::fromUtf8("Набор картинок"));
        const char *sets[] = { "Игры", "Цифры", "Цвета", "Приколы", "Программы" };
        for (int i = 0; i < 5; ++i)
            naborItems[i]->setText(QString::fromUtf8(sets[i]));
        Button7->setText(QString::fromUtf8("Сначала"));
        Button7->setToolTip(QString::fromUtf8("Бегучка сначала"));
        Button6->setText(QString::fromUtf8("Помощь"));
        Button6->setToolTip(QString::fromUtf8("Справка"));
        Button5->setText(QString::fromUtf8("Авторы"));
        Button5->setToolTip(QString::fromUtf8("Творители программы"));
        Button8->setText(QString::fromUtf8("Просмотр"));
        Button8->setToolTip(QString::fromUtf8("Просмотр набора"));
        Button9->setText(QString::fromUtf8("Выход"));
        Button9->setToolTip(QString::fromUtf8("Выход из программы"));
        Button1->setText(QString::fromUtf8("Играть"));
        Button1->setToolTip(QString::fromUtf8("Начать игру"));
        Button10->setText(QString::fromUtf8("Рекорды"));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    STEP("before main");
    QApplication app(argc, argv);
    STEP("Qt's start");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-Regular.ttf"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    STEP("set-up");
    QWidget form;
    PlainForm ui;
    ui.setupUi(&form);
    STEP("window created");
    form.show();
    STEP("shown");
#ifdef BENCH_STEPS
    new bench::FirstFrame(&form);
#endif
    return app.exec();
}
