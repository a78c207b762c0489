// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the help, authors and preview windows, opened from the main window's buttons as a
// user opens them, and read back from what they show.
#include "dialogs/authorswindow.h"
#include "dialogs/dialogs.h"
#include "dialogs/helpwindow.h"
#include "platform/process/errors.h"
#include "platform/process/modal.h"
#include "support/controls.h"
#include "support/formfixture.h"
#include "support/gameclock.h"
#include "support/gamewindow.h"
#include "support/modals.h"
#include "support/pixels.h"

#include <QAccessible>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest>

#include <functional>

using namespace pex;

namespace
{

// Top-level widgets that are not the main window.
QList<QWidget *> strayWindows(pex::MainWindow *main)
{
    // Qt's topLevelWidgets() lists hidden windows too, so an empty result means that a closed
    // window was really destroyed and not just hidden. Message boxes are left out by class name,
    // which covers classes derived from QMessageBox as well.
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && !w->inherits("QMessageBox"))
            out << w;
    return out;
}

// A key pressed as a user presses it: into the window, where it reaches the focused control.
void press(QWidget *window, int key)
{
    // windowHandle() is null until the window has a native window, so this helper needs a window
    // that is already shown.
    QTest::keyClick(window->windowHandle(), Qt::Key(key));
}

// Compares the ratios of red and green to blue by cross-multiplying, so no division is needed.
// With full (160, 200, 240), a half-covered pixel (80, 100, 120) gives 80*240 - 160*120 = 0 and
// passes. A red of 81 is off by 240, which needs a tolerance of 1. The tolerance therefore counts
// levels of red or green, and leaves room for rounding.
bool isScaledColor(const QColor &c, const QColor &full, int tolerance)
{
    // On black, a smoothed edge pixel is the full colour times its coverage.
    if (full.blue() > 0)
        return qAbs(c.red() * full.blue() - full.red() * c.blue()) <= tolerance * full.blue() &&
               qAbs(c.green() * full.blue() - full.green() * c.blue()) <= tolerance * full.blue();
    // With no blue in the full colour there is nothing to scale by. This branch fits a pure green,
    // where any level of green is a coverage and the other two channels must stay at zero. The
    // tolerance plays no part here.
    return c.red() == 0 && c.blue() == 0;
}

// Rows of ink in a label, gathered in runs: one run per line of text.
int textLines(const QImage &img)
{
    // A line is counted when ink starts after a blank row. Rows of blank, ink, ink, blank, ink
    // give 2. Even a faint smoothed pixel is ink, since the comparison with black is exact. Two
    // lines of text need at least one fully black row between them, or they count as one.
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < img.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < img.width() && !ink; ++x)
            ink = img.pixelColor(x, y) != QColor(Qt::black);
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

// The brightest pixel of a label's letters; with letters of one colour, that colour.
QColor brightest(const QImage &img)
{
    // Brightness is the sum of the three channels, and the first pixel wins a tie. Smoothed edge
    // pixels are darker than the solid ones, so a single solid pixel is enough to find the
    // letters' colour. An image that is all black, or empty, gives black.
    QColor best(Qt::black);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > best.red() + best.green() + best.blue())
                best = c;
        }
    return best;
}

} // namespace

// Each test gets its own main window from init(). Most of them follow one pattern: a ModalWatcher
// is set up with a callback, a button of the main window is clicked, the callback inspects or
// drives the window that opened, and the results are checked once the click returns. Qt Test runs
// a slot once per row of the _data slot with the same name.
class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void helpWindow();
    void helpText_data();
    void helpText();
    void helpTitleTwoToned();
    void helpKeys_data();
    void helpKeys();
    void helpTypingChangesNothing();
    void helpRulesAreReadWithTheCaret();
    void helpDuringAGameLeavesTheGame();

    void authorsWindow();
    void authorsLabels_data();
    void authorsLabels();
    void authorsLabelsArePaired_data();
    void authorsLabelsArePaired();
    void authorsAnimation();
    void authorsKeys_data();
    void authorsKeys();
    void authorsBadClip_data();
    void authorsBadClip();
    void authorsAgainStartsAtTheFirstFrame();
    void authorsAnimationPlaysOnItsOwn();

    void previewPictures_data();
    void previewPictures();
    void previewPicturesSayWhereTheyStand();
    void previewClosing_data();
    void previewClosing();
    void previewManyTimesThenAGame();
    void previewWithAMissingPicture();

    void aWindowShownModelessFailsTheTest();

private:
    // The fixture has to live as long as form_ is used, because form_ is the plain pointer that
    // its create() returned. Whoever resets the fixture must also replace or clear form_.
    std::unique_ptr<FormFixture> fixture;
    pex::MainWindow *form_ = nullptr;
};

// Qt Test calls this before each test and before each data row, so no row sees a board, a window
// or a picture set left by another.
void TestDialogs::init()
{
    fixture = std::make_unique<FormFixture>();
    form_ = fixture->create();
    form_->show();
}

// Runs after a failed test too, so a window is not carried over into the next one.
void TestDialogs::cleanup()
{
    fixture.reset();
    form_ = nullptr;
}

// --- Help ------------------------------------------------------------------------------------

void TestDialogs::helpWindow()
{
    // QCOMPARE and QVERIFY return from the function they stand in, and inside the callback that is
    // the lambda, not the test. The flag is set at the lambda's end, so it stays false when a
    // check in there has failed.
    bool checked = false;
    ModalWatcher w([&](QWidget *modal) {
        QCOMPARE(modal, ui::modalWindow("Form3"));
        QCOMPARE(modal->windowTitle(), QStringLiteral("Помощь"));
        QCOMPARE(modal->size(), QSize(337, 445));
        QCOMPARE(modal->minimumSize(), modal->maximumSize()); // fixed dialog frame
        QVERIFY(!modal->windowIcon().isNull());
        QCOMPARE(ui::twoToneLabel(modal, "Label1")->geometry(), QRect(100, 20, 134, 40));
        QCOMPARE(ui::memo(modal, "Memo1")->geometry(), QRect(8, 72, 324, 361));
        const QImage img = shot(modal);
        QCOMPARE(img.pixelColor(3, 3), QColor(Qt::black));
        // The two sample points lie outside the text box, which covers x 8 to 331 and y 72 to 432.
        // They show the window's own background at opposite corners.
        QCOMPARE(img.pixelColor(330, 440), QColor(Qt::black));
        // The text in white on black, with no frame and no scroll bars.
        QCOMPARE(img.pixelColor(8, 72), QColor(Qt::black));
        QCOMPARE(brightest(img.copy(8, 72, 324, 361)), QColor(Qt::white));
        QVERIFY(!ui::memo(modal, "Memo1")->verticalScrollBar()->isVisible());
        QVERIFY(!ui::memo(modal, "Memo1")->horizontalScrollBar()->isVisible());
        QVERIFY(ui::memo(modal, "Memo1")->isReadOnly());
        // The text box holds the keyboard focus.
        QCOMPARE(modal->focusWidget(), static_cast<QWidget *>(ui::memo(modal, "Memo1")));
        checked = true;
        modal->close();
    });
    // The watcher must exist before the click: the click opens a modal window and does not return
    // until that window is gone. What follows sees the state after closing.
    QTest::mouseClick(ui::button(form_, "Button6"), Qt::LeftButton);
    QVERIFY(w.ran());
    QVERIFY(checked);
    QVERIFY(!w.leftOpen());
    QVERIFY(!ui::topLevel("Form3"));
    QVERIFY(strayWindows(form_).isEmpty());
}

void TestDialogs::helpText_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<QString>("text");
    // The indent is kept apart from the text as a number, so that a change in the leading blanks
    // is easy to see in the table and still makes the test fail.
    const struct {
        int blanks;
        const char *text;
    } rows[] = {
        { 0, "Правила игры:" },
        { 4, "1) На поле имеются 40 картинок, по 2 одинаковые." },
        { 4, "2) Нужно угадать расположение двух одинаковых картинок" },
        { 4, "3) После того, как вы открыли 2 разные картинки, они," },
        { 8, "после небольшой паузы, снова закроются." },
        { 4, "4) Если вы угадали расположение двух одинаковых" },
        { 8, "картинок, они пропадут с поля." },
        { 0, "" },
        { 0, "" },
        { 0, "Уровни сложности:" },
        { 7, "Нормально: обычный режим игры." },
        { 7, "Сложно: после открытия двух картинок, один из рядов" },
        { 24, "картинок смещается влево, в независимости от" },
        { 24, "того, одинаковые или нет картинки вы открыли." },
        { 22, "При смещении самая левая картинка становится" },
        { 24, "в конец ряда." },
        { 0, "" },
        { 0, "" },
        { 0, "Количество игроков:" },
        { 7, "При игре двух игроков, они ходят по очереди (имя игрока," },
        { 10, "который ходит в данный момент, будет помечено синим" },
        { 10, "выделением). Если один игрок угадывает расположение" },
        { 10, "двух одинаковых картинок, ход не переходит к другому." },
        { 7, "Выигрывает тот игрок у кого разница промахи-попадания" },
        { 10, "больше." },
    };
    int line = 0;
    for (const auto &r : rows) {
        ++line;
        QTest::addRow("line %d", line) << line << r.blanks << QString::fromUtf8(r.text);
    }
}

void TestDialogs::helpText()
{
    QFETCH(int, line);
    QFETCH(int, blanks);
    QFETCH(QString, text);
    // The text does not depend on the window being visible, so the window is built directly and
    // never shown. No watcher or modal loop is needed.
    HelpWindow form;
    const QStringList shown = ui::memo(&form, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    // Checked before the indexing below, which it keeps in range: the table's line numbers run
    // from 1 to 25.
    QCOMPARE(shown.size(), 25);
    QCOMPARE(shown[line - 1], QString(blanks, QLatin1Char(' ')) + text);
}

void TestDialogs::helpTitleTwoToned()
{
    ModalWatcher w([&](QWidget *modal) {
        ui::twoToneLabel(modal, "Label1")
            ->update(); // a repaint, as after being covered: the colours are there at once
        const QImage title = shot(ui::twoToneLabel(modal, "Label1"));
        QCOMPARE(title.size(), QSize(134, 40));
        // lime and sky count pixels of the pure colour, while limeRows and skyRows count pixel
        // rows holding any ink of that half. Together they tell solid letters from a few stray
        // pixels.
        int lime = 0, sky = 0, limeRows = 0, skyRows = 0;
        for (int y = 0; y < 40; ++y) {
            bool limeRow = false, skyRow = false;
            for (int x = 0; x < 134; ++x) {
                const QColor c = title.pixelColor(x, y);
                if (c == QColor(Qt::black))
                    continue;
                // The title is 40 pixels high and changes colour at its middle: rows 0 to 19 must
                // be shades of lime, rows 20 to 39 shades of sky blue. A pixel of the wrong colour
                // in either half fails at once and is named by its row.
                if (y < 20) {
                    QVERIFY2(isScaledColor(c, colors::clLime, 0),
                             qPrintable(QStringLiteral("row %1: %2").arg(y).arg(c.name())));
                    lime += c == colors::clLime;
                    limeRow = true;
                } else {
                    // Sky blue mixes three channels, each rounded on its own when an edge is
                    // smoothed, so the ratios may be a few levels off. Lime has one channel and
                    // needs no such room.
                    QVERIFY2(isScaledColor(c, colors::clSkyBlue, 3),
                             qPrintable(QStringLiteral("row %1: %2").arg(y).arg(c.name())));
                    sky += c == colors::clSkyBlue;
                    skyRow = true;
                }
            }
            // Adding a bool adds 1 at most, so a row counts once however many pixels it holds.
            limeRows += limeRow;
            skyRows += skyRow;
        }
        // Solid letters in both colours, a good part of the title in each.
        QVERIFY(lime > 20);
        QVERIFY(sky > 20);
        QVERIFY(limeRows >= 6);
        QVERIFY(skyRows >= 6);
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button6"), Qt::LeftButton);
    QVERIFY(w.ran());
    QVERIFY(!w.leftOpen());
}

void TestDialogs::helpKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    // Escape is the one key of this table that closes the window. Enter and Space belong to the
    // text box, which has the focus, and must not act as a close button.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
    QTest::newRow("Page down") << int(Qt::Key_PageDown) << false;
}

void TestDialogs::helpKeys()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    bool focusInText = false;
    ModalWatcher w([&](QWidget *modal) {
        // Recorded before the key is pressed, since Escape closes the window. It shows that the
        // key went to the text box and not to some other control.
        focusInText = modal->focusWidget() == ui::memo(modal, "Memo1");
        press(modal, key);
    });
    QTest::mouseClick(ui::button(form_, "Button6"), Qt::LeftButton);
    QVERIFY(w.ran());
    QVERIFY(focusInText);
    // For the rows with false the window is expected to be still open after the callback. The
    // checks below then require it to be gone all the same by the time the click has returned.
    QCOMPARE(!w.leftOpen(), closes);
    QVERIFY(!ui::topLevel("Form3"));
    QVERIFY(strayWindows(form_).isEmpty());
}

void TestDialogs::helpTypingChangesNothing()
{
    QString before, after;
    ModalWatcher w([&](QWidget *modal) {
        QPlainTextEdit *memo = ui::memo(modal, "Memo1");
        before = memo->toPlainText();
        // The clipboard is filled first, so that the Ctrl+V further down has something it could
        // insert. With an empty clipboard a paste would change nothing even in an editable box.
        QApplication::clipboard()->setText(QStringLiteral("вставка"));
        QTest::keyClicks(modal->focusWidget(), QStringLiteral("Hello xyz"));
        // The Cyrillic letter is sent with its text given explicitly, and 0x416 is its Unicode
        // code point. This covers input beyond the Latin letters typed above.
        QTest::sendKeyEvent(QTest::Click, modal->focusWidget(), Qt::Key(0x416), QStringLiteral("Ж"),
                            Qt::NoModifier);
        for (int key : { Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab })
            press(modal, key);
        // The order matters: Ctrl+A selects the whole text, so that the cut, and then the paste,
        // would have all of it to remove or replace if the box could be edited.
        QTest::keyClick(modal->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(modal->windowHandle(), Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(modal->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(modal->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        after = memo->toPlainText();
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button6"), Qt::LeftButton);
    QVERIFY(w.ran());
    QCOMPARE(after, before);
    // Guards against comparing two empty strings, which would be equal as well: an empty text
    // splits into one part, not 25.
    QCOMPARE(before.split(QLatin1Char('\n')).size(), 25);
}

void TestDialogs::helpRulesAreReadWithTheCaret()
{
    // The rules are read line by line with the arrow keys (a screen reader says the line the caret
    // comes to), and a line can be selected and copied from the keyboard.
    QString copied;
    ModalWatcher w([&](QWidget *modal) {
        // Emptied so that text left on the clipboard from before, by another test for instance,
        // cannot pass for the copied line.
        QApplication::clipboard()->clear();
        // The caret starts on the first line at column 0. Down takes it to the start of the second
        // line, and Shift+End then selects to that line's end, leading blanks included.
        press(modal, Qt::Key_Down);
        QTest::keyClick(modal->windowHandle(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(modal->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button6"), Qt::LeftButton);
    QVERIFY(w.ran());
    // Index 1 is the second line, the one the caret reached after a single press of Down.
    QCOMPARE(copied, HelpWindow::helpLines().at(1));
}

void TestDialogs::helpDuringAGameLeavesTheGame()
{
    // The signal is emitted directly, as the way the game starts is not what is tested here. The
    // loop below confirms that all 40 tiles exist before their places are noted.
    Q_EMIT ui::button(form_, "Button1")->Click();
    QList<QRect> places;
    for (int i = 1; i <= 40; ++i) {
        QVERIFY(ui::boardOf(form_).tile(i));
        places << ui::boardOf(form_).tile(i)->geometry();
    }
    ModalWatcher w([&](QWidget *modal) { press(modal, Qt::Key_Escape); });
    QTest::mouseClick(ui::button(form_, "Button6"), Qt::LeftButton);
    QVERIFY(w.ran());
    for (int i = 1; i <= 40; ++i) {
        QVERIFY(ui::boardOf(form_).tile(i));
        // Tiles are numbered from 1 and the list from 0, so tile 40 is compared with places[39].
        QCOMPARE(ui::boardOf(form_).tile(i)->geometry(), places[i - 1]);
        QVERIFY(ui::boardOf(form_).tile(i)->isVisible());
    }
    // Opening a modal window over the board must not leave the game refusing clicks afterwards.
    QVERIFY(ui::boardOf(form_).game().inputEnabled());
    // The timeout is emitted by hand, so the test does not wait for the timer to run out.
    Q_EMIT ui::timer(form_, "Timer1")->timeout();
}

// --- Authors ---------------------------------------------------------------------------------

void TestDialogs::authorsWindow()
{
    ModalWatcher w([&](QWidget *modal) {
        QCOMPARE(modal, ui::modalWindow("AvtoryForm"));
        QCOMPARE(modal->windowTitle(), QStringLiteral("Автор и помошники"));
        QCOMPARE(modal->size(), QSize(290, 351));
        QCOMPARE(modal->minimumSize(), modal->maximumSize());
        const QImage img = shot(modal);
        QCOMPARE(img.pixelColor(2, 340), QColor(Qt::black));
        QCOMPARE(img.pixelColor(280, 100), QColor(Qt::black));

        QPushButton *b = ui::pushButton(modal, "Button1");
        QCOMPARE(b->text(), QStringLiteral("Закрыть"));
        QCOMPARE(b->geometry(), QRect(212, 298, 75, 25));
        QVERIFY(b->font().italic());
        QVERIFY(b->font().underline());
        QCOMPARE(b->font().pixelSize(), 13);
        QVERIFY(b->isDefault());
        QCOMPARE(modal->focusWidget(), static_cast<QWidget *>(b));
        // Black letters on the button.
        QImage face = shot(b);
        // Starts at 765, the sum for pure white, so any darker pixel replaces it. The scanned
        // area, x 10 to 64 and y 5 to 19, lies inside the 75 by 25 button and leaves its border
        // out, which might be dark itself.
        int darkest = 255 * 3;
        for (int y = 5; y < 20; ++y)
            for (int x = 10; x < 65; ++x) {
                const QColor c = face.pixelColor(x, y);
                darkest = std::min(darkest, c.red() + c.green() + c.blue());
            }
        // Not exactly 0, since smoothing may leave thin letters without a fully black pixel.
        QVERIFY(darkest < 40);
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button5"), Qt::LeftButton);
    QVERIFY(w.ran());
    QVERIFY(!w.leftOpen());
    QVERIFY(!ui::topLevel("AvtoryForm"));
    QVERIFY(strayWindows(form_).isEmpty());
}

void TestDialogs::authorsLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");
    // A default QSize() is (-1, -1), for which isValid() is false. authorsLabels() uses that to
    // tell the labels that grow with their text from those with a set size.
    QTest::addColumn<QSize>("box"); // empty: sized to the text
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("lines");
    // An empty caption marks a credit line, which authorsLabels() checks by its form and not word
    // for word.
    QTest::addColumn<QString>("caption");
    const QColor gray = colors::clGray, silver = colors::clSilver, red = colors::clRed;
    QTest::newRow("Label1") << "Label1" << QPoint(9, 8) << QSize() << gray << 1 << QString();
    QTest::newRow("Label21") << "Label21" << QPoint(9, 62) << QSize() << gray << 1 << QString();
    QTest::newRow("Label28") << "Label28" << QPoint(9, 134) << QSize() << gray << 1 << QString();
    QTest::newRow("Label2") << "Label2" << QPoint(9, 190) << QSize() << gray << 1 << QString();
    QTest::newRow("Label4") << "Label4" << QPoint(134, 24) << QSize(108, 33) << silver << 2
                            << QStringLiteral("Написание кода Графика");
    QTest::newRow("Label6") << "Label6" << QPoint(134, 78) << QSize(153, 50) << silver << 3
                            << QStringLiteral("Помощь в создании Полезные советы Проверка орфографии");
    QTest::newRow("Label29") << "Label29" << QPoint(134, 150) << QSize(134, 33) << silver << 2
                             << QStringLiteral("Указание на ошибки Бета-тестер");
    QTest::newRow("Label3") << "Label3" << QPoint(134, 206) << QSize(103, 19) << silver << 1
                            << QStringLiteral("Подстрекание");
    QTest::newRow("Label12") << "Label12" << QPoint(158, 247) << QSize() << red << 1
                             << QStringLiteral("Pexilon");
    QTest::newRow("Label13") << "Label13" << QPoint(188, 263) << QSize() << red << 1
                             << QStringLiteral("V 1.0");
}

void TestDialogs::authorsLabels()
{
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(QSize, box);
    QFETCH(QColor, color);
    QFETCH(int, lines);
    QFETCH(QString, caption);
    // Shown on its own, not through the main window, as only the labels matter here. No
    // ModalWatcher may be active in this test, since it fails a test in which a window is shown
    // modeless.
    AuthorsWindow form;
    form.show();
    auto *label = form.findChild<Label *>(name);
    QVERIFY(label);
    QCOMPARE(label->pos(), at);
    if (box.isValid())
        QCOMPARE(label->size(), box);
    if (!caption.isEmpty())
        QCOMPARE(label->text(), caption);
    else // a credit line: a nickname, the full name, and a colon at the end
        QVERIFY2(label->text().endsWith(QLatin1Char(':')) && label->text().count(QLatin1Char(' ')) >= 2,
                 qPrintable(label->text()));
    // What shows: the whole text in its colour, on as many lines as there are roles.
    const QImage img = form.grab(label->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    // The letters of a label have one colour, so the brightest pixel must be exactly that colour.
    // This also fails if the label is empty or painted over.
    QCOMPARE(brightest(img), color);
    QCOMPARE(textLines(img), lines);
    if (!box.isValid()) {
        // A label without a set size must be at least as wide as its text, or the end of the line
        // would be cut off. The colour and line checks above would not notice that.
        const QFontMetrics fm(label->font());
        QVERIFY(label->width() >= fm.horizontalAdvance(label->text()));
    }
}

void TestDialogs::authorsLabelsArePaired_data()
{
    QTest::addColumn<QString>("labelling");
    QTest::addColumn<QString>("labelled");
    QTest::newRow("first contributor") << "Label1"
                                       << "Label4";
    QTest::newRow("second contributor") << "Label21"
                                        << "Label6";
    QTest::newRow("third contributor") << "Label28"
                                       << "Label29";
    QTest::newRow("fourth contributor") << "Label2"
                                        << "Label3";
    QTest::newRow("name and version") << "Label12"
                                      << "Label13";
}

void TestDialogs::authorsLabelsArePaired()
{
    // A screen reader reads each credit line as the label of its roles, the name as the version's:
    // the one labels the other, and not the other way round.
    QFETCH(QString, labelling);
    QFETCH(QString, labelled);
    AuthorsWindow form;
    form.show();
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(form.findChild<Label *>(labelling));
    QAccessibleInterface *roles = QAccessible::queryAccessibleInterface(form.findChild<Label *>(labelled));
    QVERIFY(label && roles);
    // Gives the object names of the widgets related to an element in one way, so that both
    // directions can be compared as plain lists.
    auto others = [](QAccessibleInterface *i, QAccessible::Relation r) {
        QStringList names;
        for (const auto &related : i->relations(r))
            names << related.first->object()->objectName();
        return names;
    };
    // Four checks for one pair: each side must name the other in its own role, and must name
    // nothing in the opposite role. A pair linked in both directions, or the wrong way round,
    // fails.
    QCOMPARE(others(label, QAccessible::Labelled), QStringList{ labelled });
    QCOMPARE(others(label, QAccessible::Label), QStringList());
    QCOMPARE(others(roles, QAccessible::Label), QStringList{ labelling });
    QCOMPARE(others(roles, QAccessible::Labelled), QStringList());
}

void TestDialogs::authorsAnimation()
{
    QImage first, second, eleventh;
    QRect place;
    int interval = 0;
    bool playing = false;
    ModalWatcher w([&](QWidget *modal) {
        Animate *a1 = ui::animate(modal, "a1");
        place = a1->geometry();
        // The interval and the playing state are read before stop(), which would change what
        // isPlaying() reports.
        interval = a1->frameIntervalMs();
        playing = a1->isPlaying();
        a1->stop(); // from here on the test moves the frames itself
        first = shot(modal).copy(place);
        a1->step();
        second = shot(modal).copy(place);
        // One step was made above and nine follow here, ten in all. With ten frames in the clip,
        // the picture after the tenth step is the first frame again.
        for (int i = 0; i < 9; ++i)
            a1->step();
        eleventh = shot(modal).copy(place);
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button5"), Qt::LeftButton);
    QVERIFY(w.ran());
    QCOMPARE(place, QRect(12, 212, 60, 115));
    QVERIFY(playing);
    QCOMPARE(interval, 160); // 6.25 frames a second
    // The figure moves, and after ten frames the first one is back.
    QVERIFY(first != second);
    QCOMPARE(eleventh, first);
    // The window's black around the figure, and a figure in it.
    for (QPoint p : { QPoint(0, 0), QPoint(59, 0), QPoint(0, 114), QPoint(59, 114) })
        QCOMPARE(first.pixelColor(p), QColor(Qt::black));
    // On the scale of 0 to 255 this asks for something clearly light in the picture. Without it,
    // an area that is black all over would pass the corner checks.
    QVERIFY(brightest(first).lightness() > 128);
}

void TestDialogs::authorsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    // Unlike in the help window, Enter and Space close this one: its button is the default button
    // and has the focus, as authorsWindow() checks.
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    QTest::newRow("a letter") << int(Qt::Key_Q) << false;
}

void TestDialogs::authorsKeys()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    ModalWatcher w([&](QWidget *modal) { press(modal, key); });
    QTest::mouseClick(ui::button(form_, "Button5"), Qt::LeftButton);
    QVERIFY(w.ran());
    QCOMPARE(!w.leftOpen(), closes);
    QVERIFY(!ui::topLevel("AvtoryForm"));
    QVERIFY(strayWindows(form_).isEmpty());
}

void TestDialogs::authorsBadClip_data()
{
    QTest::addColumn<QByteArray>("clip");
    const QByteArray real = res::bytes(QStringLiteral("avi"), QStringLiteral("SCELET"));
    // If the stored clip could not be read, the "cut short" row would be empty too and would only
    // repeat the "missing" one.
    QVERIFY(!real.isEmpty());
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a clip") << QByteArray("GIF89a and nothing more");
    QTest::newRow("cut short") << real.left(real.size() / 3);
}

void TestDialogs::authorsBadClip()
{
    QFETCH(QByteArray, clip);
    // Both watchers are set up before the window opens, because the error may be reported while it
    // is being built.
    ErrorBoxWatcher boxes;
    bool opened = false;
    QImage where;
    ModalWatcher w([&](QWidget *modal) {
        opened = modal == ui::modalWindow("AvtoryForm");
        where = shot(modal).copy(12, 212, 100, 125);
        modal->close();
    });
    // The window opened as the authors button opens it, with this clip in place of the stored one.
    pex::showModalWindow([&] { return new pex::AuthorsWindow(form_, clip); });
    QVERIFY(w.ran());
    QVERIFY(opened); // the window opens all the same
    // Exactly one box is expected, with the same text for each of the three kinds of bad clip.
    QCOMPARE(boxes.texts(), QStringList({ QStringLiteral("Cannot open AVI.") }));
    // An image never filled in would also count as black, so this says something only after the
    // checks that the callback ran and the right window opened.
    QCOMPARE(brightest(where), QColor(Qt::black)); // without animation
    QVERIFY(!ui::topLevel("AvtoryForm"));
}

void TestDialogs::authorsAgainStartsAtTheFirstFrame()
{
    QImage firstOpening, secondOpening;
    ModalWatcher w1([&](QWidget *modal) {
        // Stopped before the picture is taken, so that the timer cannot move the clip on between
        // opening and grabbing.
        ui::animate(modal, "a1")->stop();
        firstOpening = shot(modal).copy(12, 212, 60, 115);
        // Four steps leave the first window on its fifth frame. If the position were kept between
        // openings, the second window would start there and differ from firstOpening.
        for (int i = 0; i < 4; ++i)
            ui::animate(modal, "a1")->step();
        QVERIFY(shot(modal).copy(12, 212, 60, 115) != firstOpening);
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button5"), Qt::LeftButton);
    QVERIFY(w1.ran());
    ModalWatcher w2([&](QWidget *modal) {
        ui::animate(modal, "a1")->stop();
        secondOpening = shot(modal).copy(12, 212, 60, 115);
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button5"), Qt::LeftButton);
    QVERIFY(w2.ran());
    QCOMPARE(secondOpening, firstOpening);
}

// The clip plays by itself on the window's clock: a new frame every 160 ms, the tenth followed by
// the first again, for as long as the window is open.
void TestDialogs::authorsAnimationPlaysOnItsOwn()
{
    // A window of its own on the virtual clock, whose timers start there.
    fixture.reset();
    // The clock must be in place before the fixture builds the new main window, so the old fixture
    // is dropped first and the new one made after this line.
    VirtualClock virtualClock;
    fixture = std::make_unique<FormFixture>();
    form_ = fixture->create();
    form_->show();
    QList<QImage> frames; // at 0, 159, 160, then every 160 ms for two passes
    // The list ends up with 22 moments. Index 0 is the opening, index 1 the last millisecond
    // before the change, and from index 2 on, frames[i + 1] is the picture at 160 * i ms.
    QList<qint64> moments = { 0, 159, 160 };
    for (int i = 2; i <= 20; ++i)
        moments << 160 * i;
    ModalWatcher w([&](QWidget *modal) {
        // The clock need not read zero when the window opens, so the moments are counted from this
        // reading.
        const qint64 opened = pex::clock::now();
        for (qint64 at : moments) {
            pex::clock::advanceTo(opened + at);
            frames << shot(modal).copy(12, 212, 60, 115);
        }
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button5"), Qt::LeftButton);
    QVERIFY(w.ran());
    QCOMPARE(frames.size(), moments.size());
    QCOMPARE(frames[1], frames[0]);  // not yet
    QVERIFY(frames[2] != frames[0]); // the second frame at 160 ms
    // Ten different frames in a pass, then the same ten again.
    const QList<QImage> pass = QList<QImage>{ frames[0] } + frames.mid(2, 9);
    // Compares each of the 45 pairs once. A frame shown twice within a pass would be found here,
    // even if the two were not neighbours.
    for (int i = 0; i < pass.size(); ++i)
        for (int j = i + 1; j < pass.size(); ++j)
            QVERIFY2(pass[i] != pass[j],
                     qPrintable(QStringLiteral("frames %1 and %2").arg(i + 1).arg(j + 1)));
    QCOMPARE(frames[11], frames[0]); // 1600 ms: the first frame again
    // The second pass starts at frames[11], so frames[12] to frames[20], taken from 1760 to 3040
    // ms, must match the frames 2 to 10 of the first.
    for (int i = 1; i < 10; ++i)
        QCOMPARE(frames[11 + i], pass[i]);
}

// --- Preview ---------------------------------------------------------------------------------

void TestDialogs::previewPictures_data()
{
    QTest::addColumn<int>("item");
    // The letter starts the resource names of a set's pictures, as in "A1" to "A20". The letters
    // do not follow the order of the items in the list, so they are written out here.
    QTest::addColumn<QString>("letter");
    QTest::newRow("Игры") << 0 << "A";
    QTest::newRow("Цифры") << 1 << "D";
    QTest::newRow("Цвета") << 2 << "C";
    QTest::newRow("Приколы") << 3 << "B";
    QTest::newRow("Программы") << 4 << "E";
}

void TestDialogs::previewPictures()
{
    QFETCH(int, item);
    QFETCH(QString, letter);
    ui::radioGroup(form_, "nabor")->setItemIndex(item == 0 ? 1 : 0); // so that choosing the item is a change
    ui::radioGroup(form_, "nabor")->setItemIndex(item);
    QImage img;
    QString title;
    QSize client;
    bool parentless = false;
    ModalWatcher w([&](QWidget *modal) {
        QCOMPARE(modal, ui::modalWindow("PreviewForm"));
        img = shot(modal);
        title = modal->windowTitle();
        client = modal->size();
        parentless = modal->parentWidget() == nullptr;
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button8"), Qt::LeftButton);
    QVERIFY(w.ran());
    QCOMPARE(title, QStringLiteral("Просмотр"));
    // The size follows from the grid. Across: 20 + 7*38 + 34 + 20 = 340 for eight columns. Down:
    // 20 + 4*38 + 34 + 20 = 226 for five rows.
    QCOMPARE(client, QSize(340, 226));
    QVERIFY(parentless);
    // The corners named in the rules, then every place of the board.
    const struct {
        QPoint at;
        int picture;
    } named[] = { { { 20, 20 }, 1 }, { { 58, 20 }, 1 }, { { 248, 20 }, 4 }, { { 286, 172 }, 20 } };
    for (const auto &n : named)
        QCOMPARE(img.copy(QRect(n.at, QSize(34, 34))),
                 res::bitmap(letter + QString::number(n.picture)).convertToFormat(QImage::Format_RGB32));
    for (int i = 1; i <= 40; ++i) {
        // Places run row by row, eight to a row, 38 pixels apart: 34 for the picture and 4 for the
        // gap. Place 10 is in column 1 and row 1, counted from 0, so it starts at (58, 58).
        const QRect place(20 + (i - 1) % 8 * 38, 20 + (i - 1) / 8 * 38, 34, 34);
        // Twins stand side by side: places 1 and 2 show picture 1, places 39 and 40 show picture
        // 20. Integer division does the pairing.
        const int picture = (i + 1) / 2;
        QVERIFY2(img.copy(place) ==
                     res::bitmap(letter + QString::number(picture)).convertToFormat(QImage::Format_RGB32),
                 qPrintable(QStringLiteral("place %1").arg(i)));
    }
    // Black margins and gaps.
    for (QPoint p : { QPoint(5, 5), QPoint(56, 30), QPoint(30, 56), QPoint(335, 221) })
        QCOMPARE(img.pixelColor(p), QColor(Qt::black));
}

// Each picture says which of the twenty it is and the row it stands in on the screen, as a screen
// reader reads it going over them: every place, twins alike.
void TestDialogs::previewPicturesSayWhereTheyStand()
{
    // Mismatches are gathered and reported together, so one run shows every place that is wrong
    // and not just the first.
    QStringList wrong;
    ModalWatcher w([&](QWidget *modal) {
        for (int place = 1; place <= 40; ++place) {
            auto *picture = modal->findChild<QWidget *>(QStringLiteral("Preview%1").arg(place));
            QVERIFY(picture);
            // The row is worked out from where the picture really stands, not from its number: y =
            // 20 gives row 1, y = 172 gives row 5. A picture in the wrong row would thus show up
            // as a wrong description.
            const int row = (picture->y() - 20) / 38 + 1; // as the board's rows stand
            const QString said =
                QAccessible::queryAccessibleInterface(picture)->text(QAccessible::Description);
            const QString want = QStringLiteral("картинка %1 из 20, ряд %2").arg((place + 1) / 2).arg(row);
            if (said != want)
                wrong << QStringLiteral("Preview%1: \"%2\", not \"%3\"").arg(place).arg(said, want);
        }
        modal->close();
    });
    QTest::mouseClick(ui::button(form_, "Button8"), Qt::LeftButton);
    QVERIFY(w.ran());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
}

void TestDialogs::previewClosing_data()
{
    QTest::addColumn<QPoint>("click"); // (-1, -1): no click, a key instead
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    // A negative x tells previewClosing() to press the key instead of clicking. In the click rows
    // the key is 0 and is not used.
    const QPoint none(-1, -1);
    QTest::newRow("click on the first picture") << QPoint(30, 30) << 0 << true;
    QTest::newRow("click on the last picture") << QPoint(300, 190) << 0 << true;
    // The gap between the first two columns covers x 54 to 57, so 56 hits no picture. The same
    // holds for y = 56 between the first two rows.
    QTest::newRow("click in a gap between pictures") << QPoint(56, 40) << 0 << true;
    QTest::newRow("click in a gap between rows") << QPoint(100, 56) << 0 << true;
    QTest::newRow("click in the top margin") << QPoint(170, 5) << 0 << true;
    QTest::newRow("click in the bottom right margin") << QPoint(335, 220) << 0 << true;
    QTest::newRow("Escape") << none << int(Qt::Key_Escape) << true;
    QTest::newRow("Enter") << none << int(Qt::Key_Return) << false;
    QTest::newRow("Enter on the keypad") << none << int(Qt::Key_Enter) << false;
    QTest::newRow("Space") << none << int(Qt::Key_Space) << false;
    QTest::newRow("a letter") << none << int(Qt::Key_P) << false;
}

void TestDialogs::previewClosing()
{
    QFETCH(QPoint, click);
    QFETCH(int, key);
    QFETCH(bool, closes);
    // Taken before the preview opens, so that the check afterwards compares with the real starting
    // state.
    const QList<QWidget *> before = strayWindows(form_);
    ModalWatcher w([&](QWidget *modal) {
        // The click goes to the window and not to a chosen widget, so it lands on whatever is at
        // that point, be it a picture or the bare background.
        if (click.x() >= 0)
            QTest::mouseClick(modal->windowHandle(), Qt::LeftButton, {}, click);
        else
            press(modal, key);
    });
    QTest::mouseClick(ui::button(form_, "Button8"), Qt::LeftButton);
    QVERIFY(w.ran());
    QCOMPARE(!w.leftOpen(), closes);
    // Nothing left behind: no window, no picture, empty slots.
    QVERIFY(!ui::topLevel("PreviewForm"));
    QCOMPARE(strayWindows(form_), before);
    // No game has been started, so the board's 40 slots must be empty after the preview as well. A
    // picture left in one of them would show up here.
    for (int i = 1; i <= 40; ++i)
        QVERIFY(!ui::boardOf(form_).tile(i));
    QVERIFY(form_->findChildren<Image *>().size() == 1); // the end picture only
}

void TestDialogs::previewManyTimesThenAGame()
{
    for (int round = 0; round < 3; ++round) {
        // Qt takes an empty position as the middle of the window, so this click closes the preview
        // without naming a point.
        ModalWatcher w(
            [&](QWidget *modal) { QTest::mouseClick(modal->windowHandle(), Qt::LeftButton, {}, {}); });
        QTest::mouseClick(ui::button(form_, "Button8"), Qt::LeftButton);
        QVERIFY(w.ran());
        QVERIFY(!w.leftOpen());
    }
    QVERIFY(strayWindows(form_).isEmpty());
    Q_EMIT ui::button(form_, "Button1")->Click();
    for (int i = 1; i <= 40; ++i) {
        QVERIFY(ui::boardOf(form_).tile(i));
        // The tiles of a new game must belong to the main window's panel. A tile still held by a
        // closed preview would have another parent.
        QCOMPARE(ui::boardOf(form_).tile(i)->parentWidget(), ui::panel(form_, "Panel1"));
        QCOMPARE(ui::boardOf(form_).tile(i)->pictureName, QStringLiteral("null"));
    }
    Q_EMIT ui::timer(form_, "Timer1")->timeout();
}

void TestDialogs::previewWithAMissingPicture()
{
    // A picture that cannot be loaded: the error is shown, the preview is not, and the pictures
    // made before it are released all the same.
    ErrorBoxWatcher boxes;
    // This callback is not expected to run. If the preview did open, it would close it, so the
    // test would fail at the check below and not hang.
    ModalWatcher w([&](QWidget *modal) { modal->close(); });
    pex::guard([this] { pex::showPreview(form_, 'Z'); });
    // A single text is expected: loading ends at the first picture that is not found and does not
    // report the remaining ones.
    QCOMPARE(boxes.texts(), QStringList({ QStringLiteral("Resource Z1 not found.") }));
    QVERIFY(!w.ran());
    QVERIFY(!ui::topLevel("PreviewForm"));
    for (int i = 1; i <= 40; ++i)
        QVERIFY(!ui::boardOf(form_).tile(i));
    QVERIFY(strayWindows(form_).isEmpty());
}

// --- The watcher's own rule ------------------------------------------------------------------

void TestDialogs::aWindowShownModelessFailsTheTest()
{
    // Shown modeless, the game's window would never start the modal loop a test waits in: the
    // watcher fails the test the moment it is shown, and closes it.
    ModalWatcher w([](QWidget *) {});
    // Declared after the watcher and so destroyed before it. It is also gone before cleanup()
    // drops the main window, its parent, which therefore does not try to delete an object on the
    // stack.
    HelpWindow help(form_);
    // Must come before show(), because the watcher's failure is raised during that call and uses
    // up the expectation. If no failure came, the next check would pass unexpectedly, which Qt
    // Test counts as a failure. Continue lets the checks below run.
    QEXPECT_FAIL("", "the help window is shown modeless on purpose", Continue);
    help.show();
    QCOMPARE(w.notModal(), QStringList{ "Form3" });
    QVERIFY(!w.ran());
    // The window's closing is left to the event loop, so the pending events must be handled before
    // its visibility is checked.
    QCoreApplication::processEvents();
    QVERIFY(!help.isVisible());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// since the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
