// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game for a screen reader: every control's name in Russian, the roles and states of the board
// and its tiles, the table of the pictures' names, and what a screen reader hears of whole games
// played from the keyboard (the accessibility events, recorded by an update handler).
//
// What is "heard" follows how Orca presents the events it is sent: the name of what takes the focus,
// and a notification as it appears. A change of name of what has the focus is not heard: Orca 43
// drops the event Qt 6.4 sends for it, so what a turned tile shows is told as news.
#include "app/mainwindow.h"
#include "dialogs/dialogs.h"
#include "game/board.h"
#include "platform/widgets/access.h"
#include "records/recordswindow.h"
#include "support/controls.h"
#include "support/formfixture.h"
#include "support/gameclock.h"
#include "support/gametable.h"
#include "support/gamewindow.h"
#include "support/keyplay.h"
#include "support/modals.h"
#include "support/soundlog.h"
#include "ticker/secretpanel.h"

#if __has_include(<qpa/qplatformaccessibility.h>)
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#define PEXILON_CAN_SWITCH_ACCESSIBILITY_ON 1
#endif

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace
{

struct Event {
    QAccessible::Event type;
    QString object;
    QString name;
    QAccessible::Role role = QAccessible::NoRole;
    QVariant value;
};

QList<Event> g_events;

void recordEvent(QAccessibleEvent *ev)
{
    Event e{ ev->type(), ev->object() ? ev->object()->objectName() : QString(), QString(),
             QAccessible::NoRole, QVariant() };
    if (ev->type() != QAccessible::ObjectDestroyed) {
        if (QAccessibleInterface *iface = ev->accessibleInterface()) {
            e.name = iface->text(QAccessible::Name);
            e.role = iface->role();
        }
    }
    if (ev->type() == QAccessible::ValueChanged)
        e.value = static_cast<QAccessibleValueChangeEvent *>(ev)->value();
    g_events.append(e);
}

// What a screen reader says for the recorded events, in order.
QStringList heard(const QList<Event> &events)
{
    QStringList said;
    QString focused;
    for (const Event &e : events) {
        if (e.type == QAccessible::Focus) {
            focused = e.object;
            said << e.name;
        } else if (e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification) {
            said << e.name;
        }
    }
    return said;
}

QAccessibleInterface *iface(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

QString nameOf(QObject *o)
{
    QAccessibleInterface *i = iface(o);
    return i ? i->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

// Relative luminance and contrast ratio as WCAG 2.1 defines them.
double luminance(const QColor &c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool russian(const QString &text)
{
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    return text.contains(cyrillic);
}

} // namespace

class TestAccess : public QObject, protected GameTable
{
    Q_OBJECT
    pex::MainWindow *w = nullptr;

    QWidget *focus() const { return QApplication::focusWidget(); }
    void reactivate()
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void setPlayers(int players)
    {
        if (players == 2) {
            ui::edit(w, "Edit1")->setTextByCode(QStringLiteral("Anna"));
            ui::edit(w, "Edit2")->setTextByCode(QStringLiteral("Boris"));
            QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        }
    }

    // A game started as a blind player starts it: Tab to "Играть" and Space.
    void startGame(int players)
    {
        setPlayers(players);
        ui::button(w, "Button1")->setFocus(Qt::TabFocusReason);
        press(w, Qt::Key_Space);
        QVERIFY(ui::boardOf(w).tile(40));
        QCOMPARE(focus(), static_cast<QWidget *>(ui::panel(w, "Panel1")));
    }

    void pick(int position)
    {
        QVERIFY(walkTo(w, position));
        press(w, Qt::Key_Space);
    }

    // Every widget of the window that is not a window of its own, and the window's missing names.
    QStringList unnamed()
    {
        QStringList out;
        for (QWidget *c : w->findChildren<QWidget *>()) {
            if (c->isWindow())
                continue;
            const QString name = nameOf(c);
            if (!russian(name))
                out << QStringLiteral("%1 (%2): \"%3\"")
                           .arg(c->objectName(), c->metaObject()->className(), name);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
#ifndef PEXILON_CAN_SWITCH_ACCESSIBILITY_ON
        QSKIP("Qt's private headers (qt6-base-private-dev) are needed to switch accessibility on");
#else
        // As the desktop's accessibility bridge does when a screen reader starts listening; the
        // handler then takes the events the bridge would pass on.
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QAccessible::installUpdateHandler(recordEvent);
        QVERIFY(QAccessible::isActive());
#endif
    }

    void init()
    {
        w = openTable(kHalvesBoard);
        QVERIFY(w);
        w->show();
        reactivate();
        g_events.clear();
    }

    void cleanup()
    {
        closeTable();
    }

    void everyControlHasARussianName_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("idle") << "idle";
        QTest::newRow("one player playing") << "one";
        QTest::newRow("two players playing") << "two";
        QTest::newRow("end screen") << "end";
    }

    void everyControlHasARussianName()
    {
        QFETCH(QString, when);
        if (when != QLatin1String("idle"))
            startGame(when == QLatin1String("two") ? 2 : 1);
        if (when == QLatin1String("end")) {
            QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
            pex::clock::advance(0);
            QVERIFY(ui::image(w, "Image1")->isVisible());
        }
        const QStringList missing = unnamed();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String("; "))));
        QCOMPARE(nameOf(ui::edit(w, "Edit3")), QStringLiteral("Имя игрока"));
        QCOMPARE(nameOf(ui::edit(w, "Edit1")), QStringLiteral("Имя первого игрока"));
        QCOMPARE(nameOf(ui::edit(w, "Edit2")), QStringLiteral("Имя второго игрока"));
        QCOMPARE(nameOf(ui::button(w, "Button1")), QStringLiteral("Играть"));
        QCOMPARE(nameOf(ui::radioGroup(w, "nabor")), QStringLiteral("Набор картинок"));
        QCOMPARE(nameOf(ui::panel(w, "Panel1")), QStringLiteral("Игровое поле"));
        QCOMPARE(nameOf(ui::image(w, "Image1")), QStringLiteral("Игра закончена"));
        QCOMPARE(nameOf(ui::ticker(w)), QStringLiteral("Приветствие"));
    }

    // Qt keeps the first interface made for a widget, even one made while accessibility was still
    // off: a description given later must still be what a screen reader that comes later reads, not
    // Qt's own (for a label, its bare text: a counter read as "0").
    void aDescriptionOutlastsAnInterfaceMadeBeforeIt()
    {
#ifdef PEXILON_CAN_SWITCH_ACCESSIBILITY_ON
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        platform->setActive(false);
        pex::Label label;
        label.setCaption(QStringLiteral("0"));
        QAccessibleInterface *early = QAccessible::queryAccessibleInterface(&label);
        QVERIFY(early);
        QCOMPARE(early->text(QAccessible::Name), QStringLiteral("0"));
        pex::access::describe(&label, { .role = QAccessible::StaticText,
                                        .name = [] { return QStringLiteral("Anna, попаданий: 0"); } });
        platform->setActive(true);
        QCOMPARE(QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name),
                 QStringLiteral("Anna, попаданий: 0"));
#endif
    }

    void rolesAndStatesOfATwoPlayerGame()
    {
        startGame(2);
        QAccessibleInterface *board = iface(ui::panel(w, "Panel1"));
        QCOMPARE(board->role(), QAccessible::Grouping);
        QVERIFY(board->state().focused);
        QVERIFY(board->text(QAccessible::Description).contains(QStringLiteral("пробел")));
        QCOMPARE(board->focusChild()->text(QAccessible::Name), QStringLiteral("Карточка 1, закрыта"));

        QAccessibleInterface *first = iface(ui::boardOf(w).tile(1));
        QCOMPARE(first->role(), QAccessible::Button);
        QVERIFY(first->state().focusable && first->state().focused);
        QCOMPARE(first->text(QAccessible::Description), QStringLiteral("ряд 1, место 1"));
        QVERIFY(!iface(ui::boardOf(w).tile(2))->state().focused);
        QCOMPARE(iface(ui::boardOf(w).tile(12))->text(QAccessible::Description),
                 QStringLiteral("ряд 2, место 4"));
        // The screen reader's own "press" turns the tile as a click does.
        QVERIFY(first->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        pex::clock::advance(0);
        QCOMPARE(sounds->texts(), QStringList{ "CLICK async" });
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Карточка 1, геймпад"));

        // The counters: whose, what, how many; the number as their value.
        QAccessibleInterface *annasHits = iface(ui::label(w, "Label12"));
        QCOMPARE(annasHits->role(), QAccessible::StaticText);
        QCOMPARE(annasHits->text(QAccessible::Name), QStringLiteral("Anna, попаданий: 0"));
        QVERIFY(annasHits->valueInterface());
        QCOMPARE(annasHits->valueInterface()->currentValue().toInt(), 0);
        QCOMPARE(nameOf(ui::label(w, "Label2")), QStringLiteral("Boris, промахов: 0"));
        QCOMPARE(nameOf(ui::label(w, "Label10")), QStringLiteral("Первый игрок: Anna, ходит"));
        QCOMPARE(nameOf(ui::label(w, "Label5")), QStringLiteral("Второй игрок: Boris"));

        // The pair found: its tiles are gone from the board, and say so.
        pick(21);
        QAccessibleInterface *gone = iface(ui::boardOf(w).tile(21));
        QVERIFY(gone->state().invisible);
        QCOMPARE(gone->text(QAccessible::Name), QStringLiteral("Карточка 21, убрана"));
        QCOMPARE(annasHits->valueInterface()->currentValue().toInt(), 1);
        QCOMPARE(annasHits->text(QAccessible::Name), QStringLiteral("Anna, попаданий: 1"));
        QCOMPARE(board->focusChild()->text(QAccessible::Name), QStringLiteral("Карточка 22, закрыта"));
        QVERIFY(iface(ui::boardOf(w).tile(22))->state().focused);

        // The controls Qt describes by itself.
        QAccessibleInterface *finish = iface(ui::button(w, "Button2"));
        QCOMPARE(finish->role(), QAccessible::Button);
        QCOMPARE(finish->text(QAccessible::Description), QStringLiteral("Закончить игру"));
        QCOMPARE(iface(newestMessage(w))->role(), QAccessible::Notification);
    }

    void idleControls()
    {
        QAccessibleInterface *easy = iface(ui::radioGroup(w, "skill")->item(0));
        QCOMPARE(easy->role(), QAccessible::RadioButton);
        QCOMPARE(iface(ui::radioButton(w, "RadioButton2"))->role(), QAccessible::RadioButton);
        QVERIFY(!iface(ui::radioButton(w, "RadioButton2"))->state().checked &&
                iface(ui::radioButton(w, "RadioButton1"))->state().checked);
        QCOMPARE(easy->text(QAccessible::Name), QStringLiteral("Легко"));
        QVERIFY(easy->state().checked && easy->state().focusable);
        QVERIFY(!iface(ui::radioGroup(w, "skill")->item(1))->state().checked);
        QCOMPARE(iface(ui::edit(w, "Edit3"))->role(), QAccessible::EditableText);
        QCOMPARE(iface(ui::edit(w, "Edit3"))->text(QAccessible::Value), QStringLiteral("Player1"));
        QCOMPARE(iface(ui::button(w, "Button1"))->text(QAccessible::Description),
                 QStringLiteral("Начать игру (Ctrl+N)"));
        // An arrow in the group: the new item checked, heard as the focus comes to it.
        ui::radioGroup(w, "skill")->item(0)->setFocus(Qt::TabFocusReason);
        g_events.clear();
        press(w, Qt::Key_Down);
        QVERIFY(iface(ui::radioGroup(w, "skill")->item(1))->state().checked);
        QCOMPARE(heard(g_events), QStringList{ "Усложнено" });
        bool checkedEvent = false;
        for (const Event &e : g_events)
            checkedEvent |= e.type == QAccessible::StateChanged && e.object == QLatin1String("skill_item1");
        QVERIFY(checkedEvent);
    }

    // Every choice of the difficulty and of the picture set is a radio button with its state, of
    // its own class, so that no bridge can take it for a check box.
    void choicesAreRadioButtons_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("count");
        QTest::newRow("skill") << "skill" << 2;
        QTest::newRow("nabor") << "nabor" << 5;
    }

    void choicesAreRadioButtons()
    {
        QFETCH(QString, group);
        QFETCH(int, count);
        pex::RadioGroup *g = ui::radioGroup(w, qPrintable(group));
        QCOMPARE(g->count(), count);
        for (int chosen : { count - 1, 0 }) {
            g->setItemIndex(chosen);
            for (int i = 0; i < count; ++i) {
                QAccessibleInterface *item = iface(g->item(i));
                QCOMPARE(item->role(), QAccessible::RadioButton);
                QVERIFY(item->state().checkable);
                QCOMPARE(bool(item->state().checked), i == chosen);
                QCOMPARE(item->text(QAccessible::Name), g->item(i)->text());
            }
        }
    }

    // The focus box of a chosen item against the group's background it is drawn on: every pixel
    // the box changes stands out by at least 3:1 (WCAG 2.1, 1.4.11), and there is a whole box.
    void focusBoxOfAChosenItemStandsOut_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("item");
        QTest::newRow("Легко") << "skill" << 0;
        QTest::newRow("Усложнено") << "skill" << 1;
        QTest::newRow("Игры") << "nabor" << 0;
        QTest::newRow("Программы") << "nabor" << 4;
        QTest::newRow("1 игрок") << "colvo" << 0;
    }

    void focusBoxOfAChosenItemStandsOut()
    {
        QFETCH(QString, group);
        QFETCH(int, item);
        QAbstractButton *button = nullptr;
        if (group == QLatin1String("colvo")) {
            button = ui::radioButton(w, "RadioButton1");
        } else {
            ui::radioGroup(w, qPrintable(group))->setItemIndex(item);
            button = ui::radioGroup(w, qPrintable(group))->item(item);
        }
        QVERIFY(button->isChecked());
        ui::button(w, "Button7")->setFocus(Qt::TabFocusReason);
        const QImage plain = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        const QImage focused = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(focused.size(), plain.size());
        int changed = 0;
        double weakest = 21;
        QRect box;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != focused.pixel(x, y)) {
                    ++changed;
                    box |= QRect(x, y, 1, 1);
                    weakest = std::min(weakest, contrast(plain.pixelColor(x, y), focused.pixelColor(x, y)));
                }
        qInfo("%s: %d pixels of focus box over %dx%d, weakest contrast %.2f:1", QTest::currentDataTag(),
              changed, box.width(), box.height(), weakest);
        QVERIFY2(weakest >= 3.0, qPrintable(QString::number(weakest)));
        // A box round the caption: as wide as the caption's text, at least as tall as a line.
        QVERIFY(box.width() >= button->fontMetrics().horizontalAdvance(button->text()));
        QVERIFY(box.height() >= button->fontMetrics().height() - 2);
        QVERIFY(changed >= (box.width() + box.height()) / 2); // dotted all round
    }

    // As the classic keyboard cues: an item chosen with the mouse shows no focus box; the first key
    // brings it.
    void focusBoxIsForTheKeyboard()
    {
        pex::RadioGroup *sets = ui::radioGroup(w, "nabor");
        auto look = [](QWidget *item) {
            return item->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        QTest::mouseClick(sets->item(2), Qt::LeftButton);
        QVERIFY(sets->item(2)->hasFocus());
        QCOMPARE(sets->itemIndex(), 2);
        const QImage clicked = look(sets->item(2));
        ui::button(w, "Button7")->setFocus(Qt::TabFocusReason);
        QCOMPARE(clicked, look(sets->item(2)));
        // Clicked again, then an arrow: the next item is chosen and shows the box.
        QTest::mouseClick(sets->item(2), Qt::LeftButton);
        press(w, Qt::Key_Down);
        QCOMPARE(sets->itemIndex(), 3);
        QVERIFY(sets->item(3)->hasFocus());
        const QImage byKey = look(sets->item(3));
        ui::button(w, "Button7")->setFocus(Qt::TabFocusReason);
        QVERIFY(byKey != look(sets->item(3)));
    }

    // The records window is read as it opens: its title once, then its description, the table (which
    // table, each place, the new one); no label of it is read besides, as a dialog's loose labels
    // are (each stands in a relation); and a key still closes it.
    void recordsWindowIsReadOut()
    {
        QString title, description;
        QStringList loose;
        bool closedByKey = false;
        ModalWatcher watcher([&](QWidget *window) {
            title = iface(window)->text(QAccessible::Name);
            description = iface(window)->text(QAccessible::Description);
            for (QWidget *c : window->findChildren<QWidget *>()) {
                QAccessibleInterface *i = iface(c);
                if (i && (i->role() == QAccessible::StaticText || i->role() == QAccessible::Notification) &&
                    i->relations().isEmpty())
                    loose << i->text(QAccessible::Name);
            }
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            press(window, Qt::Key_Tab);
            QCoreApplication::processEvents();
            closedByKey = !window->isVisible();
        });
        g_events.clear();
        pex::showRecords(w, true, 4, 3);
        QVERIFY(watcher.ran());
        QCOMPARE(title, QStringLiteral("Рекорды"));
        QCOMPARE(description, QStringLiteral("Усложнено, Программы. 1 место: Player, промахов 99. "
                                             "2 место: Player, промахов 99. 3 место, новый рекорд: Player, "
                                             "промахов 99. 4 место: Player, промахов 99. 5 место: Player, "
                                             "промахов 99."));
        QCOMPARE(loose, QStringList());
        // Nothing more is announced over it, which would say its title again.
        QCOMPARE(heard(g_events).filter(QStringLiteral("Рекорды")), QStringList());
        QVERIFY(closedByKey);
        QVERIFY(!watcher.leftOpen());
    }

    void recordsWindowWithoutANewPlace()
    {
        QString spoken;
        ModalWatcher watcher([&](QWidget *window) {
            spoken = iface(window)->text(QAccessible::Description);
            window->close();
        });
        QTest::mouseClick(ui::button(w, "Button10"), Qt::LeftButton);
        QVERIFY(watcher.ran());
        QVERIFY2(spoken.startsWith(QStringLiteral("Легко, Игры. 1 место: Player, промахов 99.")),
                 qPrintable(spoken));
        QVERIFY(!spoken.contains(QStringLiteral("новый")));
        QCOMPARE(spoken.count(QStringLiteral("место")), 5);
    }

    // The preview says which set it shows, and its twenty pictures are read one by one, by name,
    // as the arrows go over them; the mark round the pair read shows only once a key has moved it.
    void previewIsReadPictureByPicture()
    {
        ui::radioGroup(w, "nabor")->setItemIndex(3); // "Приколы", the pictures B1 to B20
        QString name;
        QStringList steps;
        QColor markBefore, markAfter, markOnFirst;
        ModalWatcher watcher([&](QWidget *window) {
            name = iface(window)->text(QAccessible::Name);
            // The window comes to the front and takes the focus, then the reading goes on to the
            // first picture.
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            const QImage opened = window->grab().toImage();
            markBefore = opened.pixelColor(18, 30); // in the margin left of picture 1
            steps << heard(g_events).join(QLatin1Char('|'));
            for (int key : { Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_End, Qt::Key_Right,
                             Qt::Key_Up, Qt::Key_Home, Qt::Key_Space, Qt::Key_Return }) {
                g_events.clear();
                press(window, key);
                steps << heard(g_events).join(QLatin1Char('|'));
            }
            const QImage now = window->grab().toImage();
            markAfter = now.pixelColor(18, 30);
            markOnFirst = now.pixelColor(50, 18); // above picture 1's twin
            press(window, Qt::Key_Escape);
        });
        g_events.clear();
        QTest::mouseClick(ui::button(w, "Button8"), Qt::LeftButton);
        QVERIFY(watcher.ran());
        QVERIFY(!watcher.leftOpen());
        QCOMPARE(name, QStringLiteral("Просмотр набора «Приколы»"));
        const auto title = [](int n) { return pex::access::pictureTitle(QStringLiteral("B%1").arg(n)); };
        QVERIFY2(steps[0].endsWith(title(1)), qPrintable(steps.join(QLatin1String(" / "))));
        QCOMPARE(steps.mid(1), (QStringList{ title(2), title(6), title(5), title(20), title(1), title(17),
                                             title(1), QString(), QString() }));
        QCOMPARE(markBefore, QColor(Qt::black));
        QCOMPARE(markAfter, QColor(255, 255, 0));
        QCOMPARE(markOnFirst, QColor(255, 255, 0));
    }

    void tileNamesComeFromThePictureTable_data()
    {
        QTest::addColumn<int>("set"); // the item of "Набор картинок"
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::newRow("Игры") << 0 << 4 << "Карточка 4, игральный кубик";
        QTest::newRow("Цифры") << 1 << 12 << "Карточка 12, число 20";
        QTest::newRow("Цвета") << 2 << 21 << "Карточка 21, оранжевый квадрат на белом фоне";
        QTest::newRow("Приколы") << 3 << 23 << "Карточка 23, свинья";
        QTest::newRow("Программы") << 4 << 20 << "Карточка 20, системные программы";
    }

    void tileNamesComeFromThePictureTable()
    {
        QFETCH(int, set);
        QFETCH(int, position);
        QFETCH(QString, name);
        ui::radioGroup(w, "nabor")->setItemIndex(set);
        startGame(1);
        QVERIFY(walkTo(w, position));
        const qsizetype before = heard(g_events).size();
        press(w, Qt::Key_Space);
        // Told as news, where the tile lies and what it shows.
        const QString told = QStringLiteral("Карточка %1, ряд %2, место %3: %4.")
                                 .arg(position)
                                 .arg((position - 1) / 8 + 1)
                                 .arg((position - 1) % 8 + 1)
                                 .arg(name.section(QStringLiteral(", "), 1));
        QCOMPARE(heard(g_events).mid(before), QStringList{ told });
        QCOMPARE(nameOf(ui::boardOf(w).tile(position)), name);
    }

    void thePictureTableNamesEveryFace()
    {
        QFile f(QStringLiteral(":/names/pictures.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList lines;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                lines << QString::fromUtf8(line);
        QCOMPARE(lines.size(), 100);
        static const QRegularExpression spoken(QStringLiteral("^[\\p{Cyrillic} ,\\-0-9]+$"));
        for (QChar letter : QStringLiteral("ABCDE")) {
            QSet<QString> seen;
            for (int n = 1; n <= 20; ++n) {
                const QString face = QStringLiteral("%1%2").arg(letter).arg(n);
                const QString title = pex::access::pictureTitle(face);
                QVERIFY2(spoken.match(title).hasMatch() && russian(title), qPrintable(face + ": " + title));
                QVERIFY2(!seen.contains(title), qPrintable(face + " has the name of another face: " + title));
                seen.insert(title);
                QCOMPARE(pex::access::pictureTitle(face.toLower()), title);
            }
        }
        QCOMPARE(pex::access::pictureTitle(QStringLiteral("A4")), QStringLiteral("игральный кубик"));
        QCOMPARE(pex::access::pictureTitle(QStringLiteral("null")), QString());
    }

    void previewPicturesSayWhatTheyShow()
    {
        QStringList names;
        ModalWatcher watcher([&](QWidget *window) {
            for (int i = 1; i <= 40; i += 13) {
                auto *picture = window->findChild<QWidget *>(QStringLiteral("Preview%1").arg(i));
                QAccessibleInterface *i_ = iface(picture);
                names << QStringLiteral("%1 %2")
                             .arg(i_->role() == QAccessible::Graphic)
                             .arg(i_->text(QAccessible::Name));
            }
            window->close();
        });
        QTest::mouseClick(ui::button(w, "Button8"), Qt::LeftButton);
        QCOMPARE(names, (QStringList{ "1 геймпад", "1 кубок", "1 щит", "1 ракета" }));
    }

    // A whole two-player game from the keyboard, as the screen reader tells it.
    void aTwoPlayerGameAsHeard()
    {
        setPlayers(2);
        ui::button(w, "Button1")->setFocus(Qt::TabFocusReason);
        g_events.clear();
        QStringList expected;
        const QString keys = QStringLiteral("Стрелки выбирают карточку, Home и End — первую и последнюю в "
                                            "ряду, пробел или Enter открывает её");
        // Anna starts; Space on "Играть" deals: the news first, then the board and its marked tile,
        // once, and the keys after it (the first time a player comes to the board by a key).
        press(w, Qt::Key_Space);
        expected << "Закончить" // where the focus goes as "Играть" leaves, for a moment
                 << "Новая игра, 40 карточек. Ходит Anna."
                 << "Игровое поле"
                 << "Карточка 1, закрыта" << keys + ".";
        QCOMPARE(heard(g_events), expected);
        // Anna turns 1 and 2: each picture is told with its place as it turns; a miss, and the turn
        // passes.
        press(w, Qt::Key_Space);
        press(w, Qt::Key_Right);
        press(w, Qt::Key_Space);
        expected
            << "Карточка 1, ряд 1, место 1: геймпад."
            << "Карточка 2, закрыта"
            << "Карточка 2, ряд 1, место 2: космический пришелец. Промах. Anna, промахов: 1. Ходит Boris.";
        QCOMPARE(heard(g_events), expected);
        // Boris remembers the gamepad: 1, then 21. The second tile is told as it turns, before the
        // fanfare; the pair after it, with where the mark went, and no focus of its own before it.
        press(w, Qt::Key_Left);
        press(w, Qt::Key_Space);
        pick(21);
        expected << "Карточка 1, закрыта"
                 << "Карточка 1, ряд 1, место 1: геймпад."
                 << "Карточка 9, закрыта"
                 << "Карточка 17, закрыта"
                 << "Карточка 18, закрыта"
                 << "Карточка 19, закрыта"
                 << "Карточка 20, закрыта"
                 << "Карточка 21, закрыта"
                 << "Карточка 21, ряд 3, место 5: геймпад."
                 << "Пара. Boris, попаданий: 1. Осталось пар: 19. Отметка на карточке 22, ряд 3, место 6.";
        QCOMPARE(heard(g_events), expected);
        // Boris misses (22 and 23), and Anna finds every pair left.
        press(w, Qt::Key_Space);
        press(w, Qt::Key_Right);
        press(w, Qt::Key_Space);
        expected << "Карточка 22, ряд 3, место 6: космический пришелец."
                 << "Карточка 23, закрыта"
                 << "Карточка 23, ряд 3, место 7: джойстик. Промах. Boris, промахов: 1. Ходит Anna.";
        QCOMPARE(heard(g_events), expected);
        ModalWatcher none;
        for (int n = 2; n <= 20; ++n) {
            pick(n);
            pick(n + 20);
        }
        const QStringList all = heard(g_events);
        if (qEnvironmentVariableIsSet("PEXILON_PRINT_HEARD"))
            for (const QString &line : all)
                std::printf("%s\n", qPrintable(line));
        QCOMPARE(all.filter(QRegularExpression(QStringLiteral("^Пара\\."))).size(), 20);
        // Every picture turned was told once, with its place: 40 of the pairs, 4 of the misses.
        QCOMPARE(
            all.filter(QRegularExpression(QStringLiteral("^Карточка \\d+, ряд \\d, место \\d: "))).size(),
            44);
        QCOMPARE(all.filter(QRegularExpression(QStringLiteral(": [^.]+\\. Промах\\."))).size(), 2);
        const qsizetype turned23 = all.indexOf(QStringLiteral("Карточка 23, ряд 3, место 7: джойстик."));
        QVERIFY(turned23 >= 0);
        QCOMPARE(all.value(turned23 + 1), QStringLiteral("Пара. Anna, попаданий: 2. Осталось пар: 17. "
                                                         "Отметка на карточке 24, ряд 3, место 8."));
        QCOMPARE(all.mid(all.size() - 2),
                 (QStringList{ "Карточка 40, ряд 5, место 8: ракета.",
                               "Пара. Anna, попаданий: 19. Игра закончена. Победитель: Anna." }));
        QCOMPARE(ui::label(w, "Label13")->text(), QStringLiteral("Победитель: Anna"));
        // The counters told their values as they changed.
        QList<std::pair<QString, int>> values;
        for (const Event &e : g_events)
            if (e.type == QAccessible::ValueChanged)
                values.append({ e.object, e.value.toInt() });
        QVERIFY(values.contains(std::pair(QStringLiteral("Label9"), 1)));
        QVERIFY(values.contains(std::pair(QStringLiteral("Label2"), 1)));
        QVERIFY(values.contains(std::pair(QStringLiteral("Label7"), 1)));
        QVERIFY(values.contains(std::pair(QStringLiteral("Label12"), 19)));
        // Three seconds later the idle screen: the focus waits on "Играть".
        g_events.clear();
        pex::clock::advance(3000);
        QCOMPARE(heard(g_events), QStringList{ "Играть" });
        QCOMPARE(none.opened(), 0);
    }

    void aOnePlayerGameEndsWithItsMisses()
    {
        QStringList recordsTitle;
        ModalWatcher records([&](QWidget *window) {
            recordsTitle << window->objectName();
            window->close();
        });
        startGame(1);
        pick(1);
        pick(2); // a miss
        for (int n = 1; n <= 20; ++n) {
            pick(n);
            pick(n + 20);
        }
        const QStringList all = heard(g_events);
        QVERIFY(all.contains(
            QStringLiteral("Карточка 2, ряд 1, место 2: космический пришелец. Промах. Промахов: 1.")));
        const qsizetype turned21 = all.indexOf(QStringLiteral("Карточка 21, ряд 3, место 5: геймпад."));
        QVERIFY(turned21 >= 0);
        QCOMPARE(all.value(turned21 + 1),
                 QStringLiteral("Пара. Осталось пар: 19. Отметка на карточке 22, ряд 3, место 6."));
        QCOMPARE(all.filter(QRegularExpression(QStringLiteral("Игра закончена"))),
                 QStringList{ "Пара. Игра закончена. Промахов: 1." });
        QCOMPARE(all.value(all.indexOf(QStringLiteral("Пара. Игра закончена. Промахов: 1.")) - 1),
                 QStringLiteral("Карточка 40, ряд 5, место 8: ракета."));
        QCOMPARE(recordsTitle, QStringList{ "Form4" });
    }

    // The news at every count that reads differently: the pairs left from 19 down to the end (none
    // left is the end, not "0 left"), the misses from the first on, the hits of each player, the
    // turn going round in a game of two, and who won. The moves are clicks, pair by pair ("1+21");
    // what is checked is the news of the last one.
    void theNewsAtEveryCount_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("news");
        auto pairs = [](int from, int to) {
            QStringList out;
            for (int n = from; n <= to; ++n)
                out << QStringLiteral("%1+%2").arg(n).arg(n + 20);
            return out.join(QLatin1Char(' '));
        };
        QTest::newRow("19 pairs left") << 1 << pairs(1, 1) << "Пара. Осталось пар: 19.";
        QTest::newRow("2 pairs left") << 1 << pairs(1, 18) << "Пара. Осталось пар: 2.";
        QTest::newRow("1 pair left") << 1 << pairs(1, 19) << "Пара. Осталось пар: 1.";
        QTest::newRow("none left: the end") << 1 << pairs(1, 20) << "Пара. Игра закончена. Промахов: 0.";
        QTest::newRow("the end after a miss") << 1 << "1+2 " + pairs(1, 20) << "Игра закончена. Промахов: 1.";
        QTest::newRow("the first miss") << 1 << "1+2"
                                        << "Промах. Промахов: 1.";
        QTest::newRow("the second miss") << 1 << "1+2 1+3"
                                         << "Промах. Промахов: 2.";
        QTest::newRow("two: the first's miss passes the turn") << 2 << "1+2"
                                                               << "Промах. Anna, промахов: 1. Ходит Boris.";
        QTest::newRow("two: the second's miss passes it back") << 2 << "1+2 1+2"
                                                               << "Промах. Boris, промахов: 1. Ходит Anna.";
        QTest::newRow("two: the first's first hit") << 2 << "1+21"
                                                    << "Пара. Anna, попаданий: 1. Осталось пар: 19.";
        QTest::newRow("two: the second's first hit") << 2 << "1+2 1+21"
                                                     << "Пара. Boris, попаданий: 1. Осталось пар: 19.";
        QTest::newRow("two: a pair keeps the turn") << 2 << "1+21 2+22"
                                                    << "Пара. Anna, попаданий: 2. Осталось пар: 18.";
        QTest::newRow("two: the end, the first wins")
            << 2 << pairs(1, 20) << "Anna, попаданий: 20. Игра закончена. Победитель: Anna.";
        QTest::newRow("two: the end, the second wins")
            << 2 << "1+2 " + pairs(1, 20) << "Boris, попаданий: 20. Игра закончена. Победитель: Boris.";
        // One miss each, and ten pairs each: a draw.
        QTest::newRow("two: the end, a draw")
            << 2 << "1+2 " + pairs(1, 10) + " 11+12 " + pairs(11, 20) << "Игра закончена. Ничья!!!";
    }

    void theNewsAtEveryCount()
    {
        QFETCH(int, players);
        QFETCH(QString, moves);
        QFETCH(QString, news);
        ModalWatcher records([](QWidget *window) { window->close(); });
        startGame(players);
        for (const QString &move : moves.split(QLatin1Char(' '))) {
            for (const QString &place : move.split(QLatin1Char('+'))) {
                QTest::mouseClick(ui::boardOf(w).tile(place.toInt()), Qt::LeftButton);
                pex::clock::advance(0);
            }
        }
        const QStringList all = heard(g_events);
        QVERIFY(!all.isEmpty());
        QVERIFY2(all.last().contains(news), qPrintable(all.last()));
        QVERIFY2(!all.join(QLatin1Char(' ')).contains(QStringLiteral("пар: 0")), "no pairs left is the end");
    }

    // The mark's new place after a pair is news for a player on the board only: one who plays with
    // the mouse from elsewhere in the window hears the pair, and nothing of a mark not shown.
    void thePairAwayFromTheBoardTellsNoMark()
    {
        startGame(1);
        typeKey(w, Qt::Key_Backtab, Qt::ShiftModifier); // to "Закончить"
        QVERIFY(focus() != ui::panel(w, "Panel1"));
        g_events.clear();
        for (int place : { 1, 21 }) {
            QTest::mouseClick(ui::boardOf(w).tile(place), Qt::LeftButton);
            pex::clock::advance(0);
        }
        QCOMPARE(heard(g_events),
                 (QStringList{ "Карточка 1, ряд 1, место 1: геймпад.",
                               "Карточка 21, ряд 3, место 5: геймпад.", "Пара. Осталось пар: 19." }));
    }

    // "Закончить" from the keyboard: the end is told first, then the focus goes to the board, where
    // the end picture is, once, without the board's keys; and from there to "Играть" at the return
    // to idle, with no tile on the way.
    void finishIsHeard()
    {
        startGame(2);
        pick(5);
        ui::button(w, "Button2")->setFocus(Qt::TabFocusReason);
        g_events.clear();
        press(w, Qt::Key_Space);
        QCOMPARE(heard(g_events), (QStringList{ "Игра закончена.", "Игровое поле" }));
        QCOMPARE(focus(), static_cast<QWidget *>(ui::panel(w, "Panel1")));
        QCOMPARE(iface(ui::panel(w, "Panel1"))->text(QAccessible::Description), QString());
        g_events.clear();
        pex::clock::advance(3000);
        QCOMPARE(heard(g_events), QStringList{ "Играть" });
    }

    // Each message is a notification of its own whose name never changes: a screen reader that
    // reads the first one late still reads its own text, not the next one's.
    void messagesKeepTheirText()
    {
        startGame(1);
        QWidget *first = newestMessage(w);
        QVERIFY(first);
        const QString firstText = nameOf(first);
        pick(1);
        QWidget *second = newestMessage(w);
        QVERIFY(second && second != first);
        QCOMPARE(nameOf(first), firstText);
        QCOMPARE(nameOf(second), QStringLiteral("Карточка 1, ряд 1, место 1: геймпад."));
        QVERIFY(!first->isVisible() && second->isVisible());
        // No message was renamed: every name change of the game went to other objects.
        for (const Event &e : g_events)
            QVERIFY2(!(e.type == QAccessible::NameChanged && e.role == QAccessible::Notification),
                     qPrintable(e.name));
    }

    // No tile that has had the focus sends a name change while the board has it (Qt 6.4 sends such a
    // change with an object where the name belongs, which Orca cannot speak when it still takes the
    // tile for its focus); the changes go out once the focus has left the board, after the new
    // focus, so that a screen reader reads those tiles anew when it comes back.
    void noNameChangeForTheFocusedTile()
    {
        startGame(1);
        g_events.clear();
        press(w, Qt::Key_Space); // tile 1 turns while it has the focus
        press(w, Qt::Key_Right);
        press(w, Qt::Key_Space); // tile 2: a miss, and both turn back
        auto changes = [](const QString &tile) {
            qsizetype n = 0;
            for (const Event &e : g_events)
                n += e.type == QAccessible::NameChanged && e.object == tile;
            return n;
        };
        QCOMPARE(changes(QStringLiteral("Tile1")) + changes(QStringLiteral("Tile2")), 0);
        typeKey(w, Qt::Key_Tab);
        pex::clock::advance(0);
        QVERIFY(focus() != ui::panel(w, "Panel1"));
        QCOMPARE(changes(QStringLiteral("Tile1")), 1);
        QCOMPARE(changes(QStringLiteral("Tile2")), 1);
        qsizetype newFocus = -1, change1 = -1;
        for (qsizetype i = 0; i < g_events.size(); ++i) {
            if (g_events[i].type == QAccessible::Focus && g_events[i].object == focus()->objectName())
                newFocus = i;
            if (g_events[i].type == QAccessible::NameChanged && g_events[i].object == QLatin1String("Tile1"))
                change1 = i;
        }
        QVERIFY(newFocus >= 0 && change1 > newFocus);
        QCOMPARE(nameOf(ui::boardOf(w).tile(1)), QStringLiteral("Карточка 1, закрыта"));
    }

    // Back on the board by Tab or Shift+Tab: the board, then the marked tile, which is what a
    // screen reader ends on.
    void backOnTheBoardTheMarkedTileIsHeard_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Shift+Tab") << true;
        QTest::newRow("Tab") << false;
    }

    void backOnTheBoardTheMarkedTileIsHeard()
    {
        QFETCH(bool, backwards);
        startGame(1);
        QVERIFY(walkTo(w, 5));
        // Away from the board to the neighbouring stop, and back.
        typeKey(w, backwards ? Qt::Key_Tab : Qt::Key_Backtab, backwards ? Qt::NoModifier : Qt::ShiftModifier);
        QVERIFY(focus() != ui::panel(w, "Panel1"));
        pex::clock::advance(0);
        g_events.clear();
        typeKey(w, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        pex::clock::advance(0);
        QCOMPARE(focus(), static_cast<QWidget *>(ui::panel(w, "Panel1")));
        QCOMPARE(heard(g_events), (QStringList{ "Игровое поле", "Карточка 5, закрыта" }));
    }

    // The keys are told once, when a player first comes to a dealt board by a key: not to a player
    // who dealt with the mouse, until a Tab brings the board; and not again. The board's description
    // keeps them.
    void theKeysAreToldOnce()
    {
        const QString keys = QStringLiteral("Стрелки выбирают карточку");
        auto toldKeys = [&] { return heard(g_events).filter(keys).size(); };
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        pex::clock::advance(0);
        QVERIFY(ui::boardOf(w).tile(40));
        QCOMPARE(toldKeys(), 0);
        QVERIFY(iface(ui::panel(w, "Panel1"))->text(QAccessible::Description).startsWith(keys));
        typeKey(w, Qt::Key_Tab);
        typeKey(w, Qt::Key_Backtab, Qt::ShiftModifier);
        pex::clock::advance(0);
        QCOMPARE(toldKeys(), 1);
        QVERIFY(heard(g_events).last().startsWith(keys));
        // Again by Tab, and a new game dealt by a key: nothing more.
        typeKey(w, Qt::Key_Tab);
        typeKey(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::mouseClick(ui::button(w, "Button2"), Qt::LeftButton);
        pex::clock::advance(3000);
        press(w, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(ui::boardOf(w).tile(40));
        QCOMPARE(toldKeys(), 1);
    }

    // A key that cannot move the mark says the marked tile again, instead of nothing.
    void aKeyThatCannotMoveSaysTheTileAgain_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("key");
        QTest::newRow("Home at a row's first") << 1 << int(Qt::Key_Home);
        QTest::newRow("Left at the first") << 1 << int(Qt::Key_Left);
        QTest::newRow("Up in the top row") << 3 << int(Qt::Key_Up);
        QTest::newRow("End at a row's last") << 16 << int(Qt::Key_End);
        QTest::newRow("Down in the bottom row") << 35 << int(Qt::Key_Down);
        QTest::newRow("Right at the last") << 40 << int(Qt::Key_Right);
    }

    void aKeyThatCannotMoveSaysTheTileAgain()
    {
        QFETCH(int, at);
        QFETCH(int, key);
        startGame(1);
        QVERIFY(walkTo(w, at));
        g_events.clear();
        press(w, key);
        QCOMPARE(heard(g_events), QStringList{ QStringLiteral("Карточка %1, закрыта, ряд %2, место %3.")
                                                   .arg(at)
                                                   .arg((at - 1) / 8 + 1)
                                                   .arg((at - 1) % 8 + 1) });
    }

    // A choice says its place in its group; the group's title is said once, as the focus comes in:
    // no choice is labelled by it, and its hint, which says the title again, is not its description.
    void choicesSayTheirPlace_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("place");
        QTest::newRow("Цифры") << "nabor" << 1 << "2 из 5";
        QTest::newRow("Программы") << "nabor" << 4 << "5 из 5";
        QTest::newRow("Легко") << "skill" << 0 << "1 из 2";
        QTest::newRow("2 игрока") << "colvo" << 1 << "2 из 2";
    }

    void choicesSayTheirPlace()
    {
        QFETCH(QString, group);
        QFETCH(int, item);
        QFETCH(QString, place);
        QWidget *choice =
            group == QLatin1String("colvo")
                ? static_cast<QWidget *>(ui::radioButton(w, item ? "RadioButton2" : "RadioButton1"))
                : ui::radioGroup(w, qPrintable(group))->item(item);
        QCOMPARE(iface(choice)->text(QAccessible::Description), place);
        QVERIFY(iface(choice)->relations(QAccessible::Label).isEmpty());
        QAccessibleInterface *box = iface(ui::groupBox(w, qPrintable(group)));
        QCOMPARE(box->role(), QAccessible::Grouping);
        QVERIFY(box->text(QAccessible::Description).isEmpty());
        // The mouse still sees the hint.
        QVERIFY(!ui::groupBox(w, qPrintable(group))->toolTip().isEmpty());
    }

    // The rules name no key and stay as they are; a screen reader hears the rules and then the keys
    // in the window's description, read with its title.
    void helpWindowTellsTheKeys()
    {
        QString description, rules;
        ModalWatcher watcher([&](QWidget *window) {
            description = iface(window)->text(QAccessible::Description);
            rules = ui::memo(window, "Memo1")->toPlainText();
            window->close();
        });
        press(w, Qt::Key_F1);
        QVERIFY(watcher.ran());
        for (const char *key : { "F1", "Ctrl+N", "Ctrl+H", "Ctrl+Q", "Escape", "Home", "End", "Enter" })
            QVERIFY2(description.contains(QLatin1String(key)), key);
        QVERIFY(!rules.contains(QStringLiteral("Ctrl")));
        QCOMPARE(rules.split(QLatin1Char('\n')).size(), 25);
        // The rules first, every line of them in its order, then the keys.
        QVERIFY2(description.startsWith(QStringLiteral("Правила игры: 1) На поле имеются 40 картинок, по 2 "
                                                       "одинаковые. 2) Нужно угадать")),
                 qPrintable(description));
        qsizetype at = 0;
        for (const QString &line : rules.split(QLatin1Char('\n'))) {
            if (line.trimmed().isEmpty())
                continue;
            const qsizetype found = description.indexOf(line.simplified(), at);
            QVERIFY2(found >= at, qPrintable(line));
            at = found + line.simplified().size();
        }
        QVERIFY(description.indexOf(QStringLiteral("Клавиши"), at) == at + 1);
    }

    // The authors window reads as sentences, to its end: its description, and no loose label.
    void authorsWindowIsReadInSentences()
    {
        QString description;
        QStringList loose;
        ModalWatcher watcher([&](QWidget *window) {
            description = iface(window)->text(QAccessible::Description);
            for (QWidget *c : window->findChildren<pex::Label *>())
                if (iface(c)->relations().isEmpty())
                    loose << c->objectName();
            window->close();
        });
        QTest::mouseClick(ui::button(w, "Button5"), Qt::LeftButton);
        QVERIFY(watcher.ran());
        QCOMPARE(description,
                 QStringLiteral("Шмель (Андрей Шмелёв): написание кода, графика. Граф (Григорий "
                                "Орлов): помощь в создании, полезные советы, проверка орфографии. "
                                "Тихон (Тимофей Тихонов): указание на ошибки, бета-тестер. Димон "
                                "(Дмитрий Шмелёв): подстрекание. Pexilon V 1.0."));
        QCOMPARE(loose, QStringList());
    }

    // The keys a screen reader takes for itself reach the game when it answers them late: they move
    // and turn nothing on the board, and leave the records window open; every other key still
    // closes it.
    void screenReaderKeysDoNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const int none = Qt::NoModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("keypad Enter (where am I)") << int(Qt::Key_Enter) << keypad;
        QTest::newRow("keypad Up (review, NumLock off)") << int(Qt::Key_Up) << keypad;
        QTest::newRow("keypad Right") << int(Qt::Key_Right) << keypad;
        QTest::newRow("keypad Home") << int(Qt::Key_Home) << keypad;
        QTest::newRow("keypad Plus (say all)") << int(Qt::Key_Plus) << keypad;
        QTest::newRow("keypad Insert (the modifier)") << int(Qt::Key_Insert) << keypad;
        QTest::newRow("Insert (the modifier)") << int(Qt::Key_Insert) << none;
        QTest::newRow("Caps Lock (the modifier)") << int(Qt::Key_CapsLock) << none;
    }

    void screenReaderKeysDoNothing()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        startGame(1);
        QVERIFY(walkTo(w, 10));
        press(w, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(markedPlace(w), 10);
        QVERIFY(sounds->texts().isEmpty());
        QCOMPARE(ui::boardOf(w).tile(10)->pictureName, QStringLiteral("null"));
        bool stayed = false, closedByAnother = false;
        ModalWatcher watcher([&](QWidget *window) {
            QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCoreApplication::processEvents();
            stayed = window->isVisible();
            // A keypad digit is what NumLock types: a key like any other.
            QTest::keyClick(window, Qt::Key_5, Qt::KeypadModifier);
            QCoreApplication::processEvents();
            closedByAnother = !window->isVisible();
        });
        pex::showRecords(w, false, 0);
        QVERIFY(watcher.ran());
        QVERIFY(stayed);
        QVERIFY(closedByAnother);
        QVERIFY(!watcher.leftOpen());
    }

    // "Сначала" tells what it did: a screen reader hears the button pressed, and nothing moves that
    // it could hear.
    void restartingTheWelcomeIsTold()
    {
        ui::button(w, "Button7")->setFocus(Qt::TabFocusReason);
        g_events.clear();
        press(w, Qt::Key_Space);
        QCOMPARE(heard(g_events), QStringList{ "Приветствие снова с начала." });
    }

    // Reviewing the counters' line reads each counter's word once: the captions are not objects of
    // their own for a screen reader, their word is in the counters' names.
    void eachCounterIsReadOnceOnItsLine_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("misses"); // the line of the misses, as reviewed
        QTest::addColumn<QString>("hits");
        QTest::newRow("one player") << 1 << "Промахов: 1"
                                    << "";
        QTest::newRow("two players") << 2 << "Anna, промахов: 1 Boris, промахов: 0"
                                     << "Anna, попаданий: 0 Boris, попаданий: 0";
    }

    void eachCounterIsReadOnceOnItsLine()
    {
        QFETCH(int, players);
        startGame(players);
        pick(1);
        pick(2); // a miss
        // What a screen reader's review reads of a line: the names of what shows there, from the
        // left, but for what is no object of its own (no role).
        auto line = [this](const char *onIt) {
            const int y = ui::label(w, onIt)->geometry().center().y();
            QList<QWidget *> on;
            for (QWidget *c : w->findChildren<QWidget *>()) {
                QAccessibleInterface *i = iface(c);
                if (c->isVisible() && c->parentWidget() == w && i && i->role() != QAccessible::NoRole &&
                    c->geometry().top() <= y && c->geometry().bottom() >= y)
                    on << c;
            }
            std::sort(on.begin(), on.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
            QStringList names;
            for (QWidget *c : on)
                names << nameOf(c);
            return names.join(QLatin1Char(' '));
        };
        QTEST(line("Label2"), "misses");
        if (players == 2)
            QTEST(line("Label7"), "hits");
        // Each caption still has its word as its name.
        QCOMPARE(nameOf(ui::label(w, "Label1")), QStringLiteral("Промахов:"));
    }

    // A shift that moves the marked tile says where it stands now: the place just heard is stale.
    // In the middle of its row, at its end, and at its beginning, round to its end.
    void aShiftOfTheMarkedRowTellsTheMarksPlace_data()
    {
        QTest::addColumn<int>("first");  // the miss that the shift follows: its first tile,
        QTest::addColumn<int>("marked"); // and its second, where the mark stands
        QTest::addColumn<int>("place");  // where that tile stands after the shift
        QTest::newRow("in the middle") << 21 << 4 << 3;
        QTest::newRow("the row's last") << 21 << 8 << 7;
        QTest::newRow("the row's first, round to its end") << 22 << 1 << 8;
    }

    void aShiftOfTheMarkedRowTellsTheMarksPlace()
    {
        QFETCH(int, first);
        QFETCH(int, marked);
        QFETCH(int, place);
        ui::radioGroup(w, "skill")->setItemIndex(1);
        deal->setRows({ 3, 1 });
        startGame(1);
        pick(2);
        pick(3); // a miss: row 3 shifts after it, the mark on 3 in row 1 stays
        pex::clock::advance(2000);
        g_events.clear();
        pick(first);
        pick(marked); // a miss: row 1 shifts, and the mark goes with it
        pex::clock::advance(2000);
        const QStringList shifts = heard(g_events).filter(QStringLiteral("Ряд"));
        QCOMPARE(shifts, QStringList{ QStringLiteral("Ряд 1 сдвинут влево на одно место. Отметка на карточке "
                                                     "%1, ряд 1, место %2.")
                                          .arg(marked)
                                          .arg(place) });
        QCOMPARE(iface(ui::boardOf(w).tile(marked))->text(QAccessible::Description),
                 QStringLiteral("ряд 1, место %1").arg(place));
    }

    // A row shift says which row moved and which way; the tiles of the row then say their new places.
    void aRowShiftIsHeard()
    {
        ui::radioGroup(w, "skill")->setItemIndex(1);
        deal->setRows({ 3 });
        startGame(1);
        pick(1);
        pick(2); // a miss: row 3 shifts after it
        pex::clock::advance(2000);
        QCOMPARE(heard(g_events).filter(QStringLiteral("Ряд")),
                 QStringList{ "Ряд 3 сдвинут влево на одно место." });
        QCOMPARE(iface(ui::boardOf(w).tile(17))->text(QAccessible::Description),
                 QStringLiteral("ряд 3, место 8"));
        QCOMPARE(iface(ui::boardOf(w).tile(18))->text(QAccessible::Description),
                 QStringLiteral("ряд 3, место 1"));
        QCOMPARE(iface(ui::boardOf(w).tile(24))->text(QAccessible::Description),
                 QStringLiteral("ряд 3, место 7"));
    }
};

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
