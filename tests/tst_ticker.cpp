// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the welcome ticker: where the text stands after a number of steps, read from the pixels
// the panel shows; the empty area after the text, the restart, the freeze; the ticker on the main
// window across a game; that what reaches the screen step by step (the backing store's pixels,
// moved and patched) is what a whole repaint draws; and the welcome text itself.
#include "support/controls.h"
#include "support/formfixture.h"
#include "support/gameclock.h"
#include "support/modals.h"
#include "support/pixels.h"
#include "ticker/secretpanel.h"
#include "ticker/welcometext.h"

#include <QRegularExpression>
#include <QtTest>

namespace
{

const QColor kTextColor(124, 233, 175);

// What the screen shows of the widget: the pixels its window last flushed, which a step builds by
// moving the old picture and painting the new row. Offscreen, the window grab reads them from
// the backing store.
QImage onScreen(QWidget *w)
{
    QWidget *window = w->window();
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), w->width(), w->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Runs the event loop until the window has painted and flushed what is pending.
void drawn()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Compares the screen with a whole repaint; on a difference, says where the first one is.
bool screenIsWholeRepaint(QWidget *w, QString &where)
{
    drawn();
    const QImage screen = onScreen(w), whole = shot(w);
    if (screen.size() != whole.size()) {
        where = QStringLiteral("the screen grab is %1 x %2").arg(screen.width()).arg(screen.height());
        return false;
    }
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if (screen.pixel(x, y) != whole.pixel(x, y)) {
                where = QStringLiteral("first difference at %1,%2: screen %3, whole repaint %4")
                            .arg(x)
                            .arg(y)
                            .arg(QColor(screen.pixel(x, y)).name(), QColor(whole.pixel(x, y)).name());
                return false;
            }
    return true;
}

// Rows of the image, inside `area`, that show any text.
QList<int> inkRows(const QImage &img, const QRect &area)
{
    QList<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (qRed(line[x]) | qGreen(line[x]) | qBlue(line[x])) {
                rows << y;
                break;
            }
    }
    return rows;
}

int inkTop(const QImage &img, const QRect &area)
{
    const QList<int> rows = inkRows(img, area);
    return rows.isEmpty() ? -1 : rows.front();
}

// Runs of consecutive inked rows: one per line of text, top first.
QList<QPair<int, int>> inkBands(const QImage &img, const QRect &area)
{
    QList<QPair<int, int>> bands;
    for (int y : inkRows(img, area)) {
        if (!bands.isEmpty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.append({ y, y });
    }
    return bands;
}

// How many rows the text in `after` stands higher than in `before` (0 to 40), or -1 when `after` is
// not `before` moved up.
int shiftedBy(const QImage &before, const QImage &after, const QRect &area)
{
    for (int k = 0; k <= 40; ++k) {
        bool same = true;
        for (int y = area.top(); y + k <= area.bottom() && same; ++y)
            same = std::equal(reinterpret_cast<const QRgb *>(after.constScanLine(y)) + area.left(),
                              reinterpret_cast<const QRgb *>(after.constScanLine(y)) + area.right() + 1,
                              reinterpret_cast<const QRgb *>(before.constScanLine(y + k)) + area.left());
        if (same)
            return k;
    }
    return -1;
}

// A panel of the main window's size, stepped by hand: Interval 0, so no timer moves it meanwhile.
struct Ticker {
    pex::SecretPanel panel;
    explicit Ticker(const QStringList &lines)
    {
        pex::res::registerFonts();
        panel.resize(340, 225);
        panel.setLines(lines);
        panel.setInterval(0);
        panel.setActive(true);
        panel.show();
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            panel.step();
    }
    QImage image() { return shot(&panel); }
    QRect area() const { return QRect(4, 4, 332, 217); }
    int top() { return inkTop(image(), area()); }
    bool empty() { return inkRows(image(), area()).isEmpty(); }
};

const QStringList kThreeLines = { QStringLiteral("ЖЖЖ ЖЖЖ"), QStringLiteral("Ж"), QStringLiteral("ЖЖЖ") };

} // namespace

class TestTicker : public QObject
{
    Q_OBJECT
    // The ticker's own steps come on the virtual clock, exactly every 70 ms.
    std::unique_ptr<VirtualClock> virtualClock;

private Q_SLOTS:
    void initTestCase() { virtualClock = std::make_unique<VirtualClock>(); }
    void cleanupTestCase() { virtualClock.reset(); }
    void looksAsSet();
    void firstLineRisesFromTheBottomEdge();
    void onePixelPerStep_data();
    void onePixelPerStep();
    void linesCentredOneLineHeightPlusOneApart();
    void emptyAreaAfterTheTextThenAgain();
    void withoutCyclingItStopsEmpty();
    void restartEmptiesTheAreaAtOnce();
    void intervalZeroFreezesAndKeepsThePosition();
    void hidingKeepsThePositionAndStepping();
    void mainWindowTickerAcrossAGame();
    void restartButton();
    void screenMatchesAWholeRepaint_data();
    void screenMatchesAWholeRepaint();
    void mainWindowScreenMatchesAWholeRepaint();
    void underTheHelpWindowItRestsAndKeepsTime();
    void aWindowOverPartOfTheTextLetsItGoOn();
    void welcomeTextStructure();
    void welcomeTextClosingLines_data();
    void welcomeTextClosingLines();
    void welcomeTextFitsTheArea();
};

void TestTicker::looksAsSet()
{
    Ticker t({ QStringLiteral("ПЕТЕ ТЕПЕТЕ") });
    QVERIFY(t.empty()); // just activated: the area is empty
    t.steps(100);
    const QImage img = t.image();
    // A raised frame: light top and left edges, dark bottom and right ones; black inside.
    const QColor light = img.pixelColor(0, 100), dark = img.pixelColor(339, 100);
    QCOMPARE(img.pixelColor(100, 0), light);
    QCOMPARE(img.pixelColor(100, 224), dark);
    QVERIFY(light.lightness() > dark.lightness());
    QCOMPARE(img.pixelColor(1, 1), QColor(Qt::black));
    QCOMPARE(img.pixelColor(338, 223), QColor(Qt::black));
    // The letters in the ticker's colour: full where a bar covers a pixel whole, a darker shade of
    // the same colour at the smoothed edges.
    bool found = false;
    for (int y = 4; y < 221; ++y)
        for (int x = 4; x < 336; ++x) {
            const QColor c = img.pixelColor(x, y);
            found = found || c == kTextColor;
            if (c.green() > 60) {
                QVERIFY2(qAbs(c.red() * 233 - 124 * c.green()) <= 3 * 233 &&
                             qAbs(c.blue() * 233 - 175 * c.green()) <= 3 * 233,
                         qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c.name())));
            }
        }
    QVERIFY(found);
    QCOMPARE(t.panel.font().pixelSize(), 13);
}

void TestTicker::firstLineRisesFromTheBottomEdge()
{
    Ticker t(kThreeLines);
    const QRect area = t.area();
    int first = -1;
    for (int s = 1; s <= 40; ++s) {
        t.steps(1);
        const QList<int> rows = inkRows(t.image(), QRect(0, 0, 340, 225).adjusted(1, 1, -1, -1));
        if (rows.isEmpty())
            continue;
        // The text shows first in the area's bottom row, and never in the margin below it.
        QCOMPARE(rows.back(), area.bottom());
        first = s;
        break;
    }
    QVERIFY2(first > 0 && first < 20, "the first line came up within a line's height of steps");
    // From then on it climbs: a few steps later its top is that many rows higher.
    const int top = t.top();
    t.steps(5);
    QCOMPARE(t.top(), top - 5);
}

void TestTicker::onePixelPerStep_data()
{
    QTest::addColumn<int>("steps");
    QTest::newRow("30") << 30;
    QTest::newRow("100") << 100;
    QTest::newRow("216") << 216;
    QTest::newRow("a whole area and a bit") << 230;
}

void TestTicker::onePixelPerStep()
{
    QFETCH(int, steps);
    Ticker t(kThreeLines);
    t.steps(20);
    const int at20 = t.top();
    QVERIFY(at20 > 0);
    t.steps(steps - 20);
    const int expected = at20 - (steps - 20);
    if (expected >= t.area().top()) {
        QCOMPARE(t.top(), expected);
    } else {
        // The first line has gone through the top edge; the second follows it one line below.
        const int lineStep = QFontMetrics(t.panel.font()).height() + 1;
        QVERIFY(expected + lineStep > t.area().top());
        const auto bands = inkBands(t.image(), t.area());
        QVERIFY(bands.size() >= 2);
        QCOMPARE(bands[bands.size() - 2].first, expected + lineStep);
    }
}

void TestTicker::linesCentredOneLineHeightPlusOneApart()
{
    Ticker t({ QStringLiteral("Ж"), QStringLiteral("Ж"), QStringLiteral("ЖЖЖЖЖЖЖЖЖЖ") });
    t.steps(150);
    const QImage img = t.image();
    const auto bands = inkBands(img, t.area());
    QCOMPARE(bands.size(), 3);
    const int apart = QFontMetrics(t.panel.font()).height() + 1;
    QCOMPARE(bands[1].first - bands[0].first, apart);
    QCOMPARE(bands[2].first - bands[1].first, apart);
    // Each line's letters stand in the middle of the area, however long the line.
    for (const auto &band : bands) {
        int left = 340, right = -1;
        for (int y = band.first; y <= band.second; ++y)
            for (int x = 0; x < 340; ++x)
                if (x > 1 && x < 338 && img.pixelColor(x, y) != QColor(Qt::black)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(qAbs((left + right) - (4 + 335)) <= 3,
                 qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
    }
}

void TestTicker::emptyAreaAfterTheTextThenAgain()
{
    Ticker t(kThreeLines);
    const int areaHeight = t.area().height();
    const int lineStep = QFontMetrics(t.panel.font()).height() + 1;
    const int textHeight = 3 * lineStep - 1;
    t.steps(50);
    const QImage at50 = t.image();

    // The last line's top at the area's top edge: still there.
    t.steps(areaHeight + 2 * lineStep - 50);
    QVERIFY(!t.empty());
    // Once its bottom has passed the top edge, the area stays empty for an area's height of steps.
    t.steps(lineStep - 1);
    QVERIFY(t.empty());
    int steps = areaHeight + textHeight;
    int next = -1;
    for (int i = 0; i < 2 * areaHeight; ++i) {
        t.steps(1);
        ++steps;
        if (!t.empty()) {
            next = steps;
            break;
        }
    }
    // ... and then the first line rises again from the bottom edge.
    QVERIFY(next > areaHeight + textHeight + areaHeight);
    QCOMPARE(inkRows(t.image(), t.area()).back(), t.area().bottom());
    // One pass later the picture is the same as in the first pass.
    t.steps(2 * areaHeight + textHeight + 50 - steps);
    QCOMPARE(t.image(), at50);
}

void TestTicker::withoutCyclingItStopsEmpty()
{
    Ticker t(kThreeLines);
    t.panel.setCycled(false);
    const int lineStep = QFontMetrics(t.panel.font()).height() + 1;
    t.steps(2 * t.area().height() + 3 * lineStep + 100);
    QVERIFY(t.empty());
    QVERIFY(!t.panel.isActive());
}

void TestTicker::restartEmptiesTheAreaAtOnce()
{
    Ticker t(kThreeLines);
    t.steps(120);
    QVERIFY(!t.empty());
    t.panel.setActive(false);
    QVERIFY(t.empty()); // inactive: frame and black only
    t.steps(10);        // an inactive panel takes no steps
    QVERIFY(t.empty());
    t.panel.setActive(true);
    QVERIFY(t.empty());
    t.steps(60);

    Ticker fresh(kThreeLines);
    fresh.steps(60);
    QCOMPARE(t.image(), fresh.image());
}

void TestTicker::intervalZeroFreezesAndKeepsThePosition()
{
    Ticker t(kThreeLines);
    t.steps(40);
    const int start = t.top();
    t.panel.setInterval(10);
    pex::clock::advance(40); // it steps by itself: four steps
    QCOMPARE(t.top(), start - 4);
    t.panel.setInterval(0);
    const QImage frozen = t.image();
    const int frozenTop = t.top();
    pex::clock::advance(300);
    QCOMPARE(t.image(), frozen);
    // A non-zero interval goes on from the same place, not from the start.
    t.panel.setInterval(10);
    pex::clock::advance(20);
    t.panel.setInterval(0);
    QCOMPARE(t.top(), frozenTop - 2);
}

void TestTicker::hidingKeepsThePositionAndStepping()
{
    Ticker t(kThreeLines);
    t.steps(40);
    const int before = t.top();
    t.panel.hide();
    t.steps(25);
    t.panel.show();
    QCOMPARE(t.top(), before - 25);
}

void TestTicker::mainWindowTickerAcrossAGame()
{
    FormFixture f;
    pex::MainWindow *w = f.create();
    w->show();
    pex::SecretPanel *sp = ui::ticker(w);
    QCOMPARE(sp->parentWidget(), ui::panel(w, "Panel1"));
    QCOMPARE(sp->geometry(), QRect(0, 0, 340, 225));
    const QRect area(4, 4, 332, 217);
    QVERIFY(inkRows(shot(sp), area).isEmpty()); // right after start-up the area is empty
    QCOMPARE(sp->lines(), pex::welcomeText());

    // It scrolls by itself, one pixel every 70 ms.
    pex::clock::advance(70 * 20);
    QCOMPARE(sp->position(), 20);
    const QImage at20 = shot(sp);
    QVERIFY(!inkRows(at20, area).isEmpty());
    pex::clock::advance(69);
    QCOMPARE(shiftedBy(at20, shot(sp), area), 0);
    pex::clock::advance(1);
    QCOMPARE(shiftedBy(at20, shot(sp), area), 1);
    pex::clock::advance(700);
    QCOMPARE(shiftedBy(at20, shot(sp), area), 11);

    for (int i = 0; i < 300; ++i)
        sp->step();
    const QImage beforePlay = shot(sp);

    Q_EMIT ui::button(w, "Button1")->Click(); // Play: stopped and hidden
    QVERIFY(!sp->isVisible());
    const int atPlay = sp->position();
    pex::clock::advance(400); // would be some six steps if it were still running
    QCOMPARE(sp->position(), atPlay);
    Q_EMIT ui::timer(w, "Timer1")->timeout(); // back to idle: shown, going on from where it was
    QVERIFY(sp->isVisible());
    const QImage afterGame = shot(sp);
    QVERIFY(!inkRows(afterGame, area).isEmpty());
    // The wait inside Play may let one step through before the ticker stops.
    const int moved = shiftedBy(beforePlay, afterGame, area);
    QVERIFY2(moved == 0 || moved == 1, qPrintable(QString::number(moved)));
    // And it goes on from there, one pixel every 70 ms again.
    pex::clock::advance(210);
    QCOMPARE(shiftedBy(afterGame, shot(sp), area), 3);
}

void TestTicker::restartButton()
{
    FormFixture f;
    pex::MainWindow *w = f.create();
    for (int i = 0; i < 200; ++i)
        ui::ticker(w)->step();
    const QRect area(4, 4, 332, 217);
    QVERIFY(!inkRows(shot(ui::ticker(w)), area).isEmpty());
    w->show();
    QTest::mouseClick(ui::button(w, "Button7"), Qt::LeftButton);
    QVERIFY(inkRows(shot(ui::ticker(w)), area).isEmpty());
    QVERIFY(ui::ticker(w)->isActive());
    // The first line comes up again from the bottom edge, by the ticker's own steps.
    for (int i = 0; i < 40 && inkRows(shot(ui::ticker(w)), area).isEmpty(); ++i)
        pex::clock::advance(70);
    QVERIFY(!inkRows(shot(ui::ticker(w)), area).isEmpty());
    QCOMPARE(inkRows(shot(ui::ticker(w)), area).back(), area.bottom());
}

void TestTicker::screenMatchesAWholeRepaint_data()
{
    QTest::addColumn<int>("passes");       // whole passes of the text before `steps`
    QTest::addColumn<int>("steps");        // steps after them
    QTest::addColumn<int>("restartAfter"); // a restart ("Сначала") after this many steps; -1: none
    QTest::addColumn<int>("drawEvery");    // steps between two turns of the event loop
    QTest::newRow("first line entering") << 0 << 40 << -1 << 1;
    QTest::newRow("lines crossing the area") << 0 << 700 << -1 << 1;
    QTest::newRow("the end of a pass and the next") << 1 << 250 << -1 << 1;
    QTest::newRow("restart in the middle") << 0 << 900 << 450 << 1;
    QTest::newRow("steps faster than the painting") << 0 << 800 << -1 << 7;
    QTest::newRow("restart between paints") << 0 << 600 << 301 << 4;
}

void TestTicker::screenMatchesAWholeRepaint()
{
    QFETCH(int, passes);
    QFETCH(int, steps);
    QFETCH(int, restartAfter);
    QFETCH(int, drawEvery);
    Ticker t(pex::welcomeText());
    QVERIFY(QTest::qWaitForWindowExposed(&t.panel));
    QString where;
    QVERIFY2(screenIsWholeRepaint(&t.panel, where), qPrintable(where));
    const int total = passes * t.panel.cycleLength() + steps;
    for (int i = 1; i <= total; ++i) {
        t.panel.step();
        if (i == restartAfter) {
            t.panel.setActive(false);
            t.panel.setActive(true);
        }
        if (i % drawEvery == 0)
            drawn();
        // Checked now and then along the way, and at the end.
        if (i % 97 == 0 || i == total || i == restartAfter)
            QVERIFY2(screenIsWholeRepaint(&t.panel, where),
                     qPrintable(QStringLiteral("after %1 steps: %2").arg(i).arg(where)));
    }
    QVERIFY(!t.empty()); // the text is in the area: the comparison was not of two empty areas
}

void TestTicker::mainWindowScreenMatchesAWholeRepaint()
{
    FormFixture f;
    pex::MainWindow *w = f.create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    pex::SecretPanel *sp = ui::ticker(w);
    QString where;
    // By its own timer, as on the idle screen, for a line and more.
    pex::clock::advance(20 * 70);
    QCOMPARE(sp->position(), 20);
    QVERIFY2(screenIsWholeRepaint(sp, where), qPrintable(where));
    // Stepped on, with other controls of the window around it.
    for (int i = 1; i <= 400; ++i) {
        sp->step();
        drawn();
    }
    QVERIFY(!inkRows(onScreen(sp), QRect(4, 4, 332, 217)).isEmpty());
    QVERIFY2(screenIsWholeRepaint(sp, where), qPrintable(where));
    // "Сначала": empty at once, and the text comes up again as a whole repaint would show it.
    QTest::mouseClick(ui::button(w, "Button7"), Qt::LeftButton);
    QVERIFY2(screenIsWholeRepaint(sp, where), qPrintable(where));
    QVERIFY(inkRows(onScreen(sp), QRect(4, 4, 332, 217)).isEmpty());
    for (int i = 1; i <= 150; ++i) {
        sp->step();
        drawn();
    }
    QVERIFY(!inkRows(onScreen(sp), QRect(4, 4, 332, 217)).isEmpty());
    QVERIFY2(screenIsWholeRepaint(sp, where), qPrintable(where));
    // A game hides it and the return to idle shows it again where it was.
    Q_EMIT ui::button(w, "Button1")->Click();
    Q_EMIT ui::timer(w, "Timer1")->timeout();
    sp->setInterval(0);
    for (int i = 1; i <= 100; ++i) {
        sp->step();
        drawn();
    }
    QVERIFY2(screenIsWholeRepaint(sp, where), qPrintable(where));
}

void TestTicker::underTheHelpWindowItRestsAndKeepsTime()
{
    FormFixture f;
    pex::MainWindow *w = f.create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    pex::SecretPanel *sp = ui::ticker(w);
    const QRect area(4, 4, 332, 217);
    pex::clock::advance(100 * 70);
    QCOMPARE(sp->position(), 100);
    QString where;
    ModalWatcher help([&](QWidget *window) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->geometry().contains(QRect(sp->mapToGlobal(area.topLeft()), area.size())));
        // The step that finds the window over the text is the last one drawn: the text keeps its
        // place on the screen, while the position follows the clock.
        pex::clock::advance(70);
        drawn();
        const QImage covered = onScreen(sp);
        pex::clock::advance(40 * 70);
        drawn();
        QCOMPARE(sp->position(), 141);
        QVERIFY(onScreen(sp) == covered);
        QVERIFY(pex::clock::nextDue() == -1 || pex::clock::nextDue() > pex::clock::now() + 70);
        // Moved off the text (by the player, say), the window lets it show where it has got to,
        // and the steps go on at their moments.
        window->move(window->x() + 200, window->y());
        QCOMPARE(sp->position(), 141);
        QVERIFY2(screenIsWholeRepaint(sp, where), qPrintable(where));
        const QImage at141 = onScreen(sp);
        pex::clock::advance(70);
        drawn();
        QCOMPARE(sp->position(), 142);
        QCOMPARE(shiftedBy(at141, onScreen(sp), area), 1);
        // Back over the text, and closed half-way between two steps.
        window->move(window->x() - 200, window->y());
        pex::clock::advance(20 * 70 + 35);
        QCOMPARE(sp->position(), 162);
        window->close();
    });
    Q_EMIT ui::button(w, "Button6")->Click();
    QVERIFY(help.ran());
    QVERIFY(!help.leftOpen());
    QCOMPARE(sp->position(), 162);
    QVERIFY2(screenIsWholeRepaint(sp, where), qPrintable(where));
    const QImage at162 = onScreen(sp);
    // The next step comes at its own moment, 35 ms on, and then one every 70 ms.
    pex::clock::advance(34);
    drawn();
    QCOMPARE(onScreen(sp), at162);
    pex::clock::advance(1);
    drawn();
    QCOMPARE(sp->position(), 163);
    QCOMPARE(shiftedBy(at162, onScreen(sp), area), 1);
    pex::clock::advance(70 * 10);
    drawn();
    QCOMPARE(sp->position(), 173);
    QCOMPARE(shiftedBy(at162, onScreen(sp), area), 11);
    QVERIFY2(screenIsWholeRepaint(sp, where), qPrintable(where));
}

void TestTicker::aWindowOverPartOfTheTextLetsItGoOn()
{
    FormFixture f;
    pex::MainWindow *w = f.create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    pex::SecretPanel *sp = ui::ticker(w);
    const QRect area(4, 4, 332, 217);
    pex::clock::advance(100 * 70);
    QCOMPARE(sp->position(), 100);
    ModalWatcher help([&](QWidget *window) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Over the right half of the text only: the left half shows, and goes on moving.
        const QRect text(sp->mapToGlobal(area.topLeft()), area.size());
        window->move(text.center().x(), window->y());
        QVERIFY(window->geometry().intersects(text));
        QVERIFY(!window->geometry().contains(text));
        drawn();
        const QImage before = onScreen(sp);
        pex::clock::advance(5 * 70);
        drawn();
        QCOMPARE(sp->position(), 105);
        QCOMPARE(shiftedBy(before, onScreen(sp), area), 5);
        // The timer goes on, a step every 70 ms.
        QVERIFY(pex::clock::nextDue() != -1 && pex::clock::nextDue() <= pex::clock::now() + 70);
        window->close();
    });
    Q_EMIT ui::button(w, "Button6")->Click();
    QVERIFY(help.ran());
    QVERIFY(!help.leftOpen());
}

void TestTicker::welcomeTextStructure()
{
    const QStringList text = pex::welcomeText();
    QCOMPARE(text.size(), 103);
    QList<int> empty;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isEmpty())
            empty << i + 1;
        QVERIFY2(text[i].size() <= 49, qPrintable(QStringLiteral("line %1").arg(i + 1)));
        QVERIFY2(!text[i].endsWith(QLatin1Char(' ')), qPrintable(QStringLiteral("line %1").arg(i + 1)));
    }
    QCOMPARE(empty, QList<int>({ 8, 31, 33, 42, 51, 52, 83, 92, 93, 95, 101 }));
    // The game is named in the welcome.
    QVERIFY(text.mid(0, 7).join(QLatin1Char(' ')).contains(QStringLiteral("Pexilon")));
    // Fifteen greetings, each opening with a friend's nickname and a colon.
    static const QRegularExpression greeting(QStringLiteral("^[А-ЯЁ][а-яё]+: "));
    int greetings = 0;
    for (int i = 9; i <= 30; ++i)
        greetings += greeting.match(text[i - 1]).hasMatch();
    QCOMPARE(greetings, 15);
    QVERIFY(greeting.match(text[8]).hasMatch()); // line 9 opens the first one
    // The postscript's second line is indented by six blanks.
    QVERIFY(text[102].startsWith(QStringLiteral("      ")) && text[102][6] != QLatin1Char(' '));
}

void TestTicker::welcomeTextClosingLines_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("96") << 96 << QStringLiteral("Буду я потихоньку завершать свою болтовню,");
    QTest::newRow("97") << 97 << QStringLiteral("только скажу, что правила игры вы можете");
    QTest::newRow("98") << 98 << QStringLiteral("прочитать нажав кнопку \"Помощь\", а");
    QTest::newRow("99") << 99 << QStringLiteral("для ознакомления с теми, кто писал эту игру");
    QTest::newRow("100") << 100 << QStringLiteral("нажмите кнопку \"Авторы\". Пока!");
}

void TestTicker::welcomeTextClosingLines()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QCOMPARE(pex::welcomeText().at(line - 1), text);
}

void TestTicker::welcomeTextFitsTheArea()
{
    // No line is cut at the sides of the text area.
    pex::res::registerFonts();
    pex::SecretPanel panel;
    const QFontMetrics fm(panel.font());
    for (const QString &line : pex::welcomeText())
        QVERIFY2(fm.horizontalAdvance(line) <= 332, qPrintable(line));
}

QTEST_MAIN(TestTicker)
#include "tst_ticker.moc"
