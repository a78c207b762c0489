// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Records on the main window and in the records window: start-up, record entry, what the window
// shows, its blinking row, how it closes, and a whole game that earns a place.
#include "app/mainwindow.h"
#include "game/board.h"
#include "platform/files/appdir.h"
#include "platform/process/errors.h"
#include "records/recordswindow.h"
#include "records/scorefile.h"
#include "support/controls.h"
#include "support/filetools.h"
#include "support/formfixture.h"
#include "support/gameclock.h"
#include "support/gametable.h"
#include "support/gamewindow.h"
#include "support/modals.h"
#include "support/soundlog.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace
{

// Compared exactly, channel by channel, with the commonest colour of a label, so the lit phase of
// the blinking row has to be drawn in just this shade.
const QColor Green{ 192, 220, 192 };

// The expected bytes of a fresh record file, read from the source tree, so the program's own
// defaults are checked against data that its code did not produce.
QByteArray reference()
{
    return fileBytes(QStringLiteral(PEXILON_SOURCE_DIR "/tests/data/score_default.dat"));
}

// Gives 0 when the path can't be examined. A file put in place of another normally has a different
// inode even when its bytes are equal, so the tests take the number before and after to show that
// a file was left alone, which a comparison of contents can't do.
ino_t inode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The colour most of a widget's pixels have, as drawn: its background.
QColor background(QWidget *w)
{
    // grab() renders the widget into a pixmap, so the look is judged from real drawing and not
    // from palette settings.
    const QImage img = w->grab().toImage();
    QHash<QRgb, int> counts;
    // The mask drops the alpha byte, so equal colours are counted together whatever their alpha.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y) & 0xffffff];
    // Black is the starting guess. If no pixel is black, its count reads as -1 and the first
    // colour met replaces it; if some are, another colour has to be strictly more frequent to win.
    QRgb best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(best, -1))
            best = it.key();
    // This QColor constructor ignores alpha and gives an opaque colour, which is what lets the
    // result equal Green or Qt::black.
    return QColor(best);
}

// Whether the widget shows a pixel close to c (the strokes of its text).
bool hasPixelNear(QWidget *w, const QColor &c)
{
    // One matching pixel is enough, since the strokes of small text cover little of a label.
    const QImage img = w->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Each channel may be off by up to 39, which allows for smoothed edges of letters. The
            // light green is still not taken for white: its red is 192, and 255 - 192 = 63 is too
            // far.
            const QColor p = img.pixelColor(x, y);
            if (qAbs(p.red() - c.red()) < 40 && qAbs(p.green() - c.green()) < 40 &&
                qAbs(p.blue() - c.blue()) < 40)
                return true;
        }
    return false;
}

// How a row looks: "green" (black text on light green), "black" (white text on black) or "other".
QString rowLook(QWidget *f, int place)
{
    // Rows are found by object name, with places counted from 1. A window opened without rows has
    // no such labels, and the answer is then a fourth word, "none".
    auto *name = f->findChild<pex::Label *>(QStringLiteral("NameLabel%1").arg(place));
    auto *misses = f->findChild<pex::Label *>(QStringLiteral("MissLabel%1").arg(place));
    if (!name || !misses)
        return QStringLiteral("none");
    // Name and miss count must agree in both background and ink. A row caught half changed, or
    // with text that can't be told from its background, ends up as "other" and fails the
    // comparison with either expected look.
    if (background(name) == Green && background(misses) == Green && hasPixelNear(name, Qt::black) &&
        hasPixelNear(misses, Qt::black))
        return QStringLiteral("green");
    if (background(name) == Qt::black && background(misses) == Qt::black && hasPixelNear(name, Qt::white) &&
        hasPixelNear(misses, Qt::white))
        return QStringLiteral("black");
    return QStringLiteral("other");
}

// Gives one "name|misses" string for each row present, from the top down. Places without both
// labels are skipped, so a window without rows gives an empty list, not five blank entries.
QStringList rowTexts(QWidget *f)
{
    QStringList out;
    for (int p = 1; p <= 5; ++p) {
        auto *name = f->findChild<pex::Label *>(QStringLiteral("NameLabel%1").arg(p));
        auto *misses = f->findChild<pex::Label *>(QStringLiteral("MissLabel%1").arg(p));
        if (name && misses)
            out << name->text() + QLatin1Char('|') + misses->text();
    }
    return out;
}

// Runs the test's look at the records window from inside it, as soon as it opens.
struct WindowCatcher : ModalWatcher {
    WindowCatcher() = default;
    // The body runs later, when the window opens, and usually captures the test's locals by
    // reference, so those locals must live until the call that opens the window has returned.
    void look(std::function<void(QWidget *)> body)
    {
        // The lambda owns the moved function, which keeps it alive after look() returns. If the
        // name check fails, QCOMPARE returns from the lambda alone: the failure is recorded, the
        // body is skipped and the test itself goes on.
        setBody([body = std::move(body)](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("Form4"));
            body(w);
        });
    }
};

// A record file whose every slot holds its own names and misses, the trailer 7.
QByteArray distinctFile()
{
    // Starting from the default record gives a complete structure; the loops below then replace
    // each name and each miss count.
    pex::TScoreRecord r = pex::defaultScoreRecord();
    for (int s = 0; s < 10; ++s)
        for (int p = 0; p < 5; ++p) {
            // Names count places from 1 and misses from 0: slot 7, third place, is "s7p3" with 72
            // misses. Misses rise within each slot, so the tables are in proper order, and no two
            // entries of the file are alike, so a row shown or saved from the wrong slot is
            // noticed.
            r.Table.Slots[s].Places[p].Name = pex::copyName12(QStringLiteral("s%1p%2").arg(s).arg(p + 1));
            r.Table.Slots[s].Places[p].MissCount = 10 * s + p;
        }
    // A trailer other than zero shows whether a save carries it over; it is stored as the bytes 07
    // 00 00 00.
    r.Trailer = 7;
    return pex::scoreRecordBytes(r);
}

} // namespace

// Drives the records code mostly through the real main window: a test prepares score.dat, calls
// start(), sets level, picture set and name, and plays a game or presses the records button.
// Whatever opens meanwhile is handled by a watcher, which must exist before the action that opens
// it. The fixture's folder, the sound log and the virtual clock are made anew for each test row,
// so no records or timers pass from one row to the next. The bytes on disk are then compared with
// the table in memory and with the rows shown.
class TestRecords : public QObject
{
    Q_OBJECT
    std::unique_ptr<VirtualClock> virtualClock;
    // The main window gets this log's sink in start(), so the log has to stay alive for as long as
    // the window does.
    std::unique_ptr<SoundLog> sounds;
    // Supplies the folder that holds score.dat and creates the main window; the tests use the
    // returned pointer but never delete it.
    std::unique_ptr<FormFixture> fx;

    // Always the file in the fixture's own folder. Tests that redirect the data folder with
    // UseDataFiles ask pex::scoreFilePath() for the path in use instead.
    QString scorePath() const { return fx->path(QStringLiteral("score.dat")); }

    // The window, its games dealt with picture n at places n and n + 20, their sounds heard here.
    pex::MainWindow *start(const QByteArray &file = QByteArray("<none>"))
    {
        if (file != "<none>")
            writeBytes(scorePath(), file);
        PinnedDeal deal{ QString::fromLatin1(kHalvesBoard) };
        pex::MainWindow *w = fx->create({ .chance = deal.take(), .sound = sounds->sink() });
        w->show();
        return w;
    }

    // A one-player game played to its end as a player plays it, with this many misses (places 1 and
    // 2, again and again), then every pair. A result that earns a place opens the records window as
    // the last pair is found; the game ends on the end screen.
    void playGame(pex::MainWindow *w, int misses)
    {
        // After a finished game the end screen is up and the start button is hidden, so a second
        // call in the same test has to leave that screen first.
        if (!ui::button(w, "Button1")->isVisible())
            QTest::mouseClick(ui::image(w, "Image1"), Qt::LeftButton); // back to idle first
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        // The tile is looked up again for each click, and the clock call after it lets work due at
        // that moment run before the next click.
        auto click = [w](int place) {
            QTest::mouseClick(ui::boardOf(w).tile(place), Qt::LeftButton);
            pex::clock::advance(0);
        };
        // Places 1 and 2 hold pictures 1 and 2, so each pass is exactly one miss and leaves both
        // tiles in play. Five misses take ten clicks.
        for (int i = 0; i < misses; ++i) {
            click(1);
            click(2);
        }
        // With picture n at n and n + 20, these 40 clicks find all 20 pairs and add no further
        // miss.
        for (int n = 1; n <= 20; ++n) {
            click(n);
            click(n + 20);
        }
        // Confirms that the game ended with the wanted count. A failed check here returns from
        // this helper only, so the calling test still runs its own checks.
        QVERIFY(ui::image(w, "Image1")->isVisible());
        QCOMPARE(ui::label(w, "Label2")->text(), QString::number(misses));
    }

    // The records button, as the player presses it.
    void pressRecords(pex::MainWindow *w) { QTest::mouseClick(ui::button(w, "Button10"), Qt::LeftButton); }

private Q_SLOTS:
    // The records window's blink and the main window's timers run on the virtual clock.
    void init()
    {
        // The clock comes first, so that timers made later by the windows find it in place.
        virtualClock = std::make_unique<VirtualClock>();
        sounds = std::make_unique<SoundLog>();
        fx = std::make_unique<FormFixture>();
    }
    void cleanup()
    {
        // Taken down in the opposite order to init(): the window's side goes first, while the
        // sound log and the clock it was using still exist.
        fx.reset();
        sounds.reset();
        virtualClock.reset();
    }

    // --- start-up -------------------------------------------------------------------------------

    void startupCreatesTheDefaultFile()
    {
        // Made before start(), since an error box could come up during start-up and would then
        // wait for someone to close it.
        ErrorBoxWatcher boxes;
        pex::MainWindow *w = start();
        // The same bytes are expected on disk and in memory, so the table in use and the file
        // agree from the first moment.
        QCOMPARE(fileBytes(scorePath()), reference());
        QCOMPARE(pex::scoreRecordBytes(ui::recordsOf(w).scores()), reference());
        QCOMPARE(boxes.texts(), QStringList());
    }

    // Equal bytes alone would not prove the point, as a program that read the file and saved it
    // again would pass too; the unchanged inode rules out a replacement by a new file.
    void startupNeverReplacesAFile()
    {
        const QByteArray mine = distinctFile();
        // Written here and not through start(), so that the inode can be taken between the writing
        // and the start-up.
        writeBytes(scorePath(), mine);
        const ino_t before = inode(scorePath());
        pex::MainWindow *w = start();
        QCOMPARE(fileBytes(scorePath()), mine);
        QCOMPARE(inode(scorePath()), before);
        QCOMPARE(pex::scoreRecordBytes(ui::recordsOf(w).scores()), mine);
    }

    // Sizes around the full 804 bytes, which are 10 slots of 80 bytes and a trailer of 4. An empty
    // trailerAfterSave marks the row in which the game's result must not be saved.
    void startupWithAFileOfSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QByteArray>("trailerAfterSave");
        const QStringList beyond{ "Read beyond end of file: <path>." }; // start-up errors name the file
        QTest::newRow("0 bytes") << 0 << beyond << QByteArray();
        // The table is complete and only the trailer is missing, so the trailer counts as zero.
        QTest::newRow("800 bytes") << 800 << beyond << QByteArray("00000000");
        // Three trailer bytes can be read, 07 08 09, and the fourth stays zero.
        QTest::newRow("803 bytes") << 803 << beyond << QByteArray("07080900");
        // The file is one byte too long. That is no error, and the extra 0b is dropped by the next
        // save.
        QTest::newRow("805 bytes") << 805 << QStringList() << QByteArray("0708090a");
    }
    void startupWithAFileOfSize()
    {
        QFETCH(int, size);
        QFETCH(QStringList, errors);
        QFETCH(QByteArray, trailerAfterSave);
        // The default table followed by five trailer bytes that all differ, so the result shows
        // exactly how far the read got.
        const QByteArray full = reference().left(800) + QByteArray("\x07\x08\x09\x0a\x0b", 5);
        const QByteArray file = full.left(size);
        ErrorBoxWatcher boxes;
        pex::MainWindow *w = start(file);
        // The data function runs before init(), when there is no fixture folder yet, so the real
        // path can only be filled in here.
        errors.replaceInStrings(QStringLiteral("<path>"), scorePath());
        QCOMPARE(boxes.texts(), errors);
        // What the read brought in, then zeros.
        QByteArray expected = file.left(804);
        // Pads to the full record: 804 zeros for the empty file, four for 800 bytes, one for 803,
        // none for 805.
        expected.append(QByteArray(804 - expected.size(), '\0'));
        QCOMPARE(pex::scoreRecordBytes(ui::recordsOf(w).scores()), expected);

        // A result of 0 misses: into a table of zeros nothing enters and the file stays as it is.
        WindowCatcher catcher;
        // The text of this field is the name that goes into the records.
        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("Ann"));
        playGame(w, 0);
        // With all counts at 0 a result of 0 ties with the fifth place too, and a tie goes below
        // the entry it equals, so it falls off the table.
        if (trailerAfterSave.isEmpty()) {
            QCOMPARE(fileBytes(scorePath()), file);
            QCOMPARE(catcher.opened(), 0);
            return;
        }
        const QByteArray saved = fileBytes(scorePath());
        // A save writes the record at its full size, whether the file read was shorter or longer.
        QCOMPARE(saved.size(), 804);
        // One place is 16 bytes: 12 for the name, filled up with zeros, then the miss count in 4,
        // here 0.
        QCOMPARE(saved.left(16).toHex(' '), QByteArray("41 6e 6e 00 00 00 00 00 00 00 00 00 00 00 00 00"));
        // The old first four places (bytes 0 to 63) have moved down by 16, the old fifth (64 to
        // 79) has dropped out, and the other nine slots (80 to 799) are as they were: 64 + 720 =
        // 784 bytes.
        QCOMPARE(saved.mid(16, 784), full.mid(0, 64) + full.mid(80, 720));
        QCOMPARE(saved.mid(800).toHex(), trailerAfterSave);
        QCOMPARE(catcher.opened(), 1);
    }

    void startupFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::newRow("score.dat is a folder") << "folder"
                                               << "File access denied: <path>.";
        QTest::newRow("the program's folder is a file") << "under file"
                                                        << "Invalid filename: <path>.";
    }
    void startupFailures()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        // Filled in one case only; the redirection then lasts until the end of the test, so it
        // covers both the start-up and the path lookup below.
        std::optional<pex::UseDataFiles> files;
        if (what == "folder") {
            // A folder that has the file's name exists but can't be opened as a file.
            QVERIFY(QDir(fx->dir.path()).mkdir("score.dat"));
        } else {
            writeBytes(fx->path("plain"), "x");
            // The data folder is now a plain file, so no path below it can exist.
            files.emplace(fx->path("plain"));
        }
        ErrorBoxWatcher boxes;
        pex::MainWindow *w = fx->create();
        // In the second case the path lies below "plain" and not directly in the fixture's folder,
        // so the program is asked which path it used.
        QCOMPARE(boxes.texts(),
                 QStringList{ QString(text).replace(QStringLiteral("<path>"), pex::scoreFilePath()) });
        // The error is reported but does not stop the main window from being created. The table
        // then holds zeros, not the default players.
        QVERIFY(w->isWindow());
        QCOMPARE(pex::scoreRecordBytes(ui::recordsOf(w).scores()), QByteArray(804, '\0'));
    }

    // --- record entry ---------------------------------------------------------------------------

    // The record book tells the place a result earned, and shows nothing itself; a tie goes below
    // the place it ties with, at the top, in the middle and at the fifth (sixth: no place, nothing
    // told, the file as it was).
    void theRecordBookTellsThePlace_data()
    {
        QTest::addColumn<int>("misses");
        QTest::addColumn<int>("place");
        QTest::newRow("fewer than the first") << 9 << 1;
        QTest::newRow("tied with the first") << 10 << 2;
        QTest::newRow("tied with the third") << 30 << 4;
        QTest::newRow("tied with the fourth") << 40 << 5;
        // Place 0 stands for no place earned.
        QTest::newRow("tied with the fifth") << 50 << 0;
    }
    void theRecordBookTellsThePlace()
    {
        QFETCH(int, misses);
        QFETCH(int, place);
        pex::TScoreRecord r = pex::defaultScoreRecord();
        for (int p = 0; p < 5; ++p)
            r.Table.Slots[7].Places[p].MissCount = 10 * (p + 1); // "Усложнено", "Цвета"
        const QByteArray file = pex::scoreRecordBytes(r);
        writeBytes(scorePath(), file);
        // The record book is used without a main window here, so nothing but the spy and the
        // watcher reacts to it.
        pex::RecordBook book;
        book.load();
        // Has to be connected before checkRecord(), because the signal is sent during that call
        // and would be missed later.
        QSignalSpy told(&book, &pex::RecordBook::placeEarned);
        WindowCatcher catcher;
        // Hard level and picture set 2 lead to slot 5 + 2 = 7, the one filled above.
        book.checkRecord(true, 2, misses, QStringLiteral("Вася"));
        QCOMPARE(catcher.opened(), 0);
        const QByteArray saved = fileBytes(scorePath());
        if (place == 0) {
            QCOMPARE(told.size(), 0);
            QCOMPARE(saved, file);
            return;
        }
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.at(0), (QVariantList{ true, 2, place }));
        // Places count from 1 and the array from 0.
        const pex::TScoreEntry entry =
            pex::scoreRecordFromBytes(saved).Table.Slots[7].Places[size_t(place - 1)];
        QCOMPARE(pex::nameText(entry.Name), QStringLiteral("Вася"));
        QCOMPARE(entry.MissCount, misses);
    }

    // The offset is where the game's slot begins in the file: 80 bytes for each slot, the five
    // normal ones first and the five hard ones after them.
    void checkRecord_data()
    {
        QTest::addColumn<bool>("hard");
        QTest::addColumn<int>("set");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("misses");
        QTest::addColumn<int>("place");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("offset");
        QTest::newRow("98 into a new slot") << false << 0 << QList<int>{ 99, 99, 99, 99, 99 } << 98 << 1
                                            << QList<int>{ 98, 99, 99, 99, 99 } << 0;
        // Slot 5 + 2 = 7 begins at 7 * 80 = 560. The new 20 goes below both earlier ones to place
        // 4, the 30 moves down to fifth and the 40 drops out.
        QTest::newRow("20 into 10/20/20/30/40, hard, Цвета")
            << true << 2 << QList<int>{ 10, 20, 20, 30, 40 } << 20 << 4 << QList<int>{ 10, 20, 20, 20, 30 }
            << 560;
        // Equal to the fifth, so it would be sixth and gets no place; the list stays the same.
        QTest::newRow("50 into 10/20/30/40/50") << false << 3 << QList<int>{ 10, 20, 30, 40, 50 } << 50 << 0
                                                << QList<int>{ 10, 20, 30, 40, 50 } << 240;
        QTest::newRow("0 into 0/5/7/9/11, Программы")
            << false << 4 << QList<int>{ 0, 5, 7, 9, 11 } << 0 << 2 << QList<int>{ 0, 0, 5, 7, 9 } << 320;
        // An index of -1 counts as the first set, so the hard level leads to slot 5 and offset
        // 400.
        QTest::newRow("no picture set selected, hard")
            << true << -1 << QList<int>{ 1, 2, 3, 4, 5 } << 3 << 4 << QList<int>{ 1, 2, 3, 3, 4 } << 400;
    }
    void checkRecord()
    {
        QFETCH(bool, hard);
        QFETCH(int, set);
        QFETCH(QList<int>, before);
        QFETCH(int, misses);
        QFETCH(int, place);
        QFETCH(QList<int>, after);
        QFETCH(int, offset);

        // Each slot has its own content, so a result entered in the wrong slot can't go unnoticed.
        pex::TScoreRecord r = pex::scoreRecordFromBytes(distinctFile());
        pex::TScoreSlot &slot = r.Table.Slots[offset / 80];
        for (int p = 0; p < 5; ++p)
            slot.Places[p].MissCount = before[p];
        const QByteArray file = pex::scoreRecordBytes(r);
        pex::MainWindow *w = start(file);
        // Taken after start-up and before the game, so any replacement seen later comes from the
        // game's result.
        const ino_t original = inode(scorePath());
        ui::radioGroup(w, "skill")->setItemIndex(hard ? 1 : 0);
        ui::radioGroup(w, "nabor")->setItemIndex(set);
        // Makes sure the group really accepts -1; otherwise the row without a picture set would
        // test something else.
        QCOMPARE(ui::radioGroup(w, "nabor")->itemIndex(), set);
        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("Вася"));

        WindowCatcher catcher;
        QStringList shown;
        QStringList looks;
        // The rows are read before the clock moves, so they show the window as it opened. The
        // blink changes every 300 ms, so at 450 ms it is past the first change and before the
        // second at 600, and the new row is in its green phase.
        catcher.look([&](QWidget *f) {
            shown = rowTexts(f);
            pex::clock::advance(450); // past the first tick of the blink
            for (int p = 1; p <= 5; ++p)
                looks << rowLook(f, p);
        });
        playGame(w, misses);

        const QByteArray saved = fileBytes(scorePath());
        if (place == 0) {
            QCOMPARE(saved, file);
            QCOMPARE(inode(scorePath()), original); // not even rewritten
            QCOMPARE(catcher.opened(), 0);
            return;
        }
        // Only the 80 bytes of the game's slot change; the trailer 7 stays.
        QCOMPARE(saved.size(), 804);
        QCOMPARE(saved.left(offset), file.left(offset));
        QCOMPARE(saved.mid(offset + 80), file.mid(offset + 80));
        QCOMPARE(saved.mid(800).toHex(), QByteArray("07000000"));
        QStringList expectedNames;
        for (int p = 1; p <= 5; ++p)
            expectedNames << QStringLiteral("s%1p%2").arg(offset / 80).arg(p);
        // Inserting gives six names. Only the first five are compared below, so the former fifth
        // has to be gone from the table.
        expectedNames.insert(place - 1, QStringLiteral("Вася"));
        QStringList expectedRows;
        const pex::TScoreSlot stored = pex::scoreRecordFromBytes(saved).Table.Slots[offset / 80];
        for (int p = 0; p < 5; ++p) {
            expectedRows << expectedNames[p] + QLatin1Char('|') + QString::number(after[p]);
            QCOMPARE(pex::nameText(stored.Places[p].Name), expectedNames[p]);
            QCOMPARE(stored.Places[p].MissCount, after[p]);
        }
        // "Вася" in Windows-1251 is c2 e0 f1 ff; the rest of the 12 name bytes must be zero, with
        // nothing left of the name that stood there.
        QCOMPARE(saved.mid(offset + 16 * (place - 1), 12).toHex(), QByteArray("c2e0f1ff0000000000000000"));
        // The table in memory has to match the file after the save, as later results are shown and
        // entered from it.
        QCOMPARE(pex::scoreRecordBytes(ui::recordsOf(w).scores()), saved);
        // The window shows the new row, and that row alone blinks.
        QCOMPARE(catcher.opened(), 1);
        QCOMPARE(shown, expectedRows);
        QStringList expectedLooks(5, QStringLiteral("black"));
        expectedLooks[place - 1] = QStringLiteral("green");
        QCOMPARE(looks, expectedLooks);
    }

    // Both ways make score.dat impossible to write after a start-up that went well, and each
    // brings its own message.
    void failedSaveKeepsTheEntryAndOpensNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::newRow("score.dat became a folder") << "folder"
                                                   << "File access denied: <path>.";
        QTest::newRow("the folder is gone") << "gone"
                                            << "Invalid filename: <path>.";
    }
    void failedSaveKeepsTheEntryAndOpensNothing()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        pex::MainWindow *w = start();
        // The name is typed first: with the folder gone, its own setting could not be stored either.
        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("First"));
        // The file has to go before a folder can take its name. In the other case the whole data
        // folder is redirected to one that does not exist.
        QVERIFY(QFile::remove(scorePath()));
        std::optional<pex::UseDataFiles> files;
        if (what == "folder")
            QVERIFY(QDir(fx->dir.path()).mkdir("score.dat"));
        else
            files.emplace(fx->path("gone"));
        // Created only now, so the texts it collects come from the games and not from start-up.
        ErrorBoxWatcher boxes;
        WindowCatcher catcher;
        // The error leaves the last click's handling and is shown in the error box.
        playGame(w, 5);
        QCOMPARE(boxes.texts(),
                 QStringList{ QString(text).replace(QStringLiteral("<path>"), pex::scoreFilePath()) });
        QCOMPARE(catcher.opened(), 0);
        // Though nothing reached the disk, the result is kept in memory, where the next save can
        // pick it up.
        QCOMPARE(pex::nameText(ui::recordsOf(w).scores().Table.Slots[0].Places[0].Name),
                 QStringLiteral("First"));

        // The next save that succeeds writes it too.
        if (what == "folder")
            QVERIFY(QDir(fx->dir.path()).rmdir("score.dat"));
        else
            files.reset();
        // Fewer misses were made under the first name, so 6 must land below 5 and both order and
        // survival are checked at once.
        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("Second"));
        playGame(w, 6);
        // Still the one box from the first game: the second save goes through quietly, and only
        // that one opens the records window.
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(catcher.opened(), 1);
        const pex::TScoreRecord saved = pex::scoreRecordFromBytes(fileBytes(scorePath()));
        QCOMPARE(pex::nameText(saved.Table.Slots[0].Places[0].Name), QStringLiteral("First"));
        QCOMPARE(pex::nameText(saved.Table.Slots[0].Places[1].Name), QStringLiteral("Second"));
        // The third place still holds the default 99, so neither result was entered twice.
        QCOMPARE(saved.Table.Slots[0].Places[2].MissCount, 99);
    }

    // Another copy of the game saved its records after this one loaded the file: the result goes
    // into the table as the file holds it now, losing neither copy's records; the row that blinks is
    // the place it takes there, and Scores holds that table.
    void checkRecordEntersIntoTheFileAsItIsNow_data()
    {
        QTest::addColumn<QList<int>>("otherSlot0"); // slot 0 as the other copy left it
        QTest::addColumn<int>("misses");
        QTest::addColumn<int>("place");
        QTest::addColumn<QStringList>("rows");
        // By the table loaded at start-up, all 99, a result of 5 would be first; by the file as it
        // is now the other copy's 3 stands above it.
        QTest::newRow("the other's record above")
            << QList<int>{ 3, 99, 99, 99, 99 } << 5 << 2
            << QStringList{ "Other|3", "Вася|5", "Player      |99", "Player      |99", "Player      |99" };
        // In the stale table 5 would be first here too, but in the file it only ties with the
        // fifth and earns nothing.
        QTest::newRow("the other's records fill the slot")
            << QList<int>{ 1, 2, 3, 4, 5 } << 5 << 0 << QStringList();
    }
    void checkRecordEntersIntoTheFileAsItIsNow()
    {
        QFETCH(QList<int>, otherSlot0);
        QFETCH(int, misses);
        QFETCH(int, place);
        QFETCH(QStringList, rows);
        pex::MainWindow *w = start(reference());
        // The other copy's saves, in the slot of this game and in another one.
        pex::TScoreRecord other = pex::scoreRecordFromBytes(reference());
        // Entries at 99 are left alone and keep the default name, so the expected rows still end
        // with "Player".
        for (int p = 0; p < 5; ++p)
            if (otherSlot0[p] != 99) {
                other.Table.Slots[0].Places[p].Name = pex::copyName12(QStringLiteral("Other"));
                other.Table.Slots[0].Places[p].MissCount = otherSlot0[p];
            }
        // A record in a slot this game does not touch; it would be lost if the whole table were
        // saved from memory.
        other.Table.Slots[9].Places[0] = { pex::copyName12(QStringLiteral("Hard")), 1 };
        // Written after start(), so the window's table is now older than the file.
        writeBytes(scorePath(), pex::scoreRecordBytes(other));
        const ino_t before = inode(scorePath());

        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("Вася"));
        WindowCatcher catcher;
        QStringList shown, looks;
        catcher.look([&](QWidget *f) {
            shown = rowTexts(f);
            pex::clock::advance(450);
            for (int p = 1; p <= 5; ++p)
                looks << rowLook(f, p);
        });
        playGame(w, misses);

        const QByteArray saved = fileBytes(scorePath());
        // Holds in both cases: even a result that earns no place leaves the table in memory equal
        // to the file.
        QCOMPARE(pex::scoreRecordBytes(ui::recordsOf(w).scores()), saved);
        if (place == 0) {
            QCOMPARE(saved, pex::scoreRecordBytes(other));
            QCOMPARE(inode(scorePath()), before);
            QCOMPARE(catcher.opened(), 0);
            return;
        }
        pex::TScoreRecord expected = other;
        // The expected table is built by entering the result into the other copy's record. The
        // place itself is checked separately, by the rows and by the one that blinks.
        pex::enterResult(expected.Table.Slots[0], misses, pex::copyName12(QStringLiteral("Вася")));
        QCOMPARE(saved, pex::scoreRecordBytes(expected));
        QCOMPARE(catcher.opened(), 1);
        QCOMPARE(shown, rows);
        QStringList expectedLooks(5, QStringLiteral("black"));
        expectedLooks[place - 1] = QStringLiteral("green");
        QCOMPARE(looks, expectedLooks);
    }

    // A save that failed (score.dat read-only for the player) keeps its result, and the next save that
    // succeeds writes it too, into the table as the file then holds it.
    void failedSaveIsWrittenLaterIntoTheFileAsItIsThen()
    {
        // Opens the fixture's folder to other users, as part of the game runs as another one.
        // Write access to the folder must not help the save get round the read-only file.
        QVERIFY(::chmod(QFile::encodeName(fx->dir.path()).constData(), 0777) == 0);
        pex::MainWindow *w = start(reference());
        QVERIFY(::chmod(QFile::encodeName(scorePath()).constData(), 0444) == 0);
        ErrorBoxWatcher boxes;
        WindowCatcher catcher;
        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("First"));
        {
            // File modes don't hold back a superuser, so the failing game is played as an ordinary
            // user. The block ends that before the checks and the later writes.
            AsOrdinaryUser user;
            playGame(w, 5);
        }
        QCOMPARE(boxes.texts(),
                 QStringList{ QStringLiteral("File access denied: ") + scorePath() + QLatin1Char('.') });
        QCOMPARE(fileBytes(scorePath()), reference());
        QCOMPARE(pex::nameText(ui::recordsOf(w).scores().Table.Slots[0].Places[0].Name),
                 QStringLiteral("First"));

        // Another copy saves a record meanwhile, and the file becomes writable.
        pex::TScoreRecord other = pex::scoreRecordFromBytes(reference());
        other.Table.Slots[0].Places[0] = { pex::copyName12(QStringLiteral("Other")), 2 };
        // The mode is changed before the write, which could otherwise be refused as well.
        QVERIFY(::chmod(QFile::encodeName(scorePath()).constData(), 0666) == 0);
        writeBytes(scorePath(), pex::scoreRecordBytes(other));

        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("Second"));
        playGame(w, 6);
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(catcher.opened(), 1);
        const pex::TScoreRecord saved = pex::scoreRecordFromBytes(fileBytes(scorePath()));
        QStringList names;
        for (const pex::TScoreEntry &e : saved.Table.Slots[0].Places)
            names << pex::nameText(e.Name) + QLatin1Char('|') + QString::number(e.MissCount);
        // Three sources meet in one slot: the other copy's 2 from the file, the 5 kept from the
        // failed save, and the new 6. Two of the default entries fit below them.
        QCOMPARE(names,
                 QStringList({ "Other|2", "First|5", "Second|6", "Player      |99", "Player      |99" }));
        QCOMPARE(pex::scoreRecordBytes(ui::recordsOf(w).scores()), pex::scoreRecordBytes(saved));
    }

    // --- the records window ---------------------------------------------------------------------

    void windowLooks()
    {
        pex::MainWindow *w = start();
        WindowCatcher catcher;
        QString title;
        QSize client;
        QRect heading, panel;
        QStringList heads;
        QColor headingInk;
        // Both flags start with the value that fails, so the checks after the window has closed
        // can't pass if the body never ran.
        bool minimizable = true;
        bool wrapped = false;
        // Sizes and texts are copied out because the window is gone by the time pressRecords()
        // returns.
        catcher.look([&](QWidget *f) {
            title = f->windowTitle();
            client = f->size();
            minimizable =
                f->windowFlags().testAnyFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
            heading = ui::label(f, "Label9")->geometry();
            panel = ui::panel(f, "Panel1")->geometry();
            wrapped = ui::label(f, "Label9")->wordWrap();
            for (pex::Label *l : { ui::label(f, "Label6"), ui::label(f, "Label7"), ui::label(f, "Label8"),
                                   ui::label(f, "Label1"), ui::label(f, "Label2"), ui::label(f, "Label3"),
                                   ui::label(f, "Label4"), ui::label(f, "Label5") })
                heads << QStringLiteral("%1@%2,%3").arg(l->text()).arg(l->x()).arg(l->y());
            headingInk = pex::colors::clInfoBk();
            QVERIFY(hasPixelNear(ui::label(f, "Label9"), headingInk));
            QCOMPARE(background(f), QColor(Qt::black));
            QCOMPARE(background(ui::panel(f, "Panel1")), QColor(Qt::black));
            QVERIFY(hasPixelNear(ui::label(f, "Label7"), Qt::white));
        });
        pressRecords(w);
        QCOMPARE(catcher.opened(), 1);
        QCOMPARE(title, QStringLiteral("Рекорды"));
        QCOMPARE(client, QSize(330, 236));
        QVERIFY(!minimizable);
        QCOMPARE(heading, QRect(45, 9, 238, 37));
        QVERIFY(wrapped);
        QCOMPARE(panel, QRect(10, 52, 313, 174));
        // Positions are relative to the parent widget. The place numbers are 27 pixels apart, from
        // 36 to 144, and the rows in rowsComeFromTheFile() have to stand at the same heights.
        QCOMPARE(heads, QStringList({ "Место@8,8", "Имя@64,8", "Кол-во промахов@196,8", "1@21,36", "2@21,63",
                                      "3@21,90", "4@21,117", "5@21,144" }));
    }

    void rowsComeFromTheFile()
    {
        // "Усложнено" and "Программы": bytes 720 to 799.
        pex::TScoreRecord r = pex::scoreRecordFromBytes(distinctFile());
        pex::TScoreSlot &slot = r.Table.Slots[9];
        // Edge cases of the 12-byte name: letters outside ASCII, a zero in the middle with bytes
        // after it, all 12 bytes used and no zero at the end, markup, and trailing blanks.
        // Explicit lengths are given where a literal holds zeros, which would otherwise end it
        // early.
        const QByteArray names[5] = { QByteArray("\xc2\xe0\xf1\xff\0\0\0\0\0\0\0\0", 12),
                                      QByteArray("Bob\0xyz", 7), QByteArray("ABCDEFGHIJKL"),
                                      QByteArray("<b>x</b>"), QByteArray("Player      ") };
        // Neither sorted nor sensible on purpose: the rows must show the numbers as stored,
        // including a negative one and the largest 32-bit value.
        const int misses[5] = { 0, 7, -3, 2147483647, 99 };
        for (int p = 0; p < 5; ++p) {
            // Cleared first, since a shorter name would otherwise leave bytes of the old one
            // behind it.
            slot.Places[p].Name = {};
            std::copy(names[p].begin(), names[p].end(), slot.Places[p].Name.begin());
            slot.Places[p].MissCount = misses[p];
        }
        pex::MainWindow *w = start(pex::scoreRecordBytes(r));
        ui::radioGroup(w, "skill")->setItemIndex(1);
        ui::radioGroup(w, "nabor")->setItemIndex(4);
        WindowCatcher catcher;
        QStringList rows, places, looks;
        int paddedWidth = 0, markupWidth = 0;
        // QFontMetrics has no default constructor, so it starts with a placeholder font and gets
        // the label's real metrics once the window is open.
        QFontMetrics metrics(QFont{});
        catcher.look([&](QWidget *f) {
            rows = rowTexts(f);
            for (int p = 1; p <= 5; ++p) {
                auto *name = f->findChild<pex::Label *>(QStringLiteral("NameLabel%1").arg(p));
                auto *count = f->findChild<pex::Label *>(QStringLiteral("MissLabel%1").arg(p));
                places << QStringLiteral("%1,%2 %3,%4")
                              .arg(name->x())
                              .arg(name->y())
                              .arg(count->x())
                              .arg(count->y());
            }
            auto *markup = f->findChild<pex::Label *>(QStringLiteral("NameLabel4"));
            auto *padded = f->findChild<pex::Label *>(QStringLiteral("NameLabel5"));
            metrics = markup->fontMetrics();
            markupWidth = markup->width();
            paddedWidth = padded->width();
            pex::clock::advance(700); // two ticks of a blink, if any
            for (int p = 1; p <= 5; ++p)
                looks << rowLook(f, p);
        });
        pressRecords(w);
        QCOMPARE(rows, QStringList({ "Вася|0", "Bob|7", "ABCDEFGHIJKL|-3", "<b>x</b>|2147483647",
                                     "Player      |99" }));
        QCOMPARE(places, QStringList({ "64,36 196,36", "64,63 196,63", "64,90 196,90", "64,117 196,117",
                                       "64,144 196,144" }));
        // Markup shows literally, and the six spaces after "Player" widen the label.
        QVERIFY(markupWidth >= metrics.horizontalAdvance(QStringLiteral("<b>x</b>")));
        QVERIFY(paddedWidth >= metrics.horizontalAdvance(QStringLiteral("Player      ")));
        QVERIFY(paddedWidth > metrics.horizontalAdvance(QStringLiteral("Player")) + 6);
        // Opened with the records button, nothing blinks.
        QCOMPARE(looks, QStringList(5, QStringLiteral("black")));

        // Every opening reads the file anew.
        writeBytes(scorePath(), reference());
        catcher.look([&](QWidget *f) { rows = rowTexts(f); });
        pressRecords(w);
        QCOMPARE(catcher.opened(), 2);
        QCOMPARE(rows, QStringList(5, QStringLiteral("Player      |99")));
    }

    void noPictureSetShowsTheFirstSet()
    {
        pex::MainWindow *w = start(distinctFile());
        ui::radioGroup(w, "skill")->setItemIndex(1);
        // The hard level without a set leads to slot 5, whose misses run from 50 to 54.
        ui::radioGroup(w, "nabor")->setItemIndex(-1);
        WindowCatcher catcher;
        QStringList rows;
        QString reading;
        catcher.look([&](QWidget *f) {
            rows = rowTexts(f);
            // Asked for through the accessibility interface, the way a screen reader gets it.
            reading = QAccessible::queryAccessibleInterface(f)->text(QAccessible::Description);
        });
        pressRecords(w);
        QCOMPARE(rows, QStringList({ "s5p1|50", "s5p2|51", "s5p3|52", "s5p4|53", "s5p5|54" }));
        // A screen reader hears the table the rows show, the game's: the first set.
        QVERIFY2(reading.startsWith(QStringLiteral("Усложнено, Игры. 1 место: s5p1, промахов 50.")),
                 qPrintable(reading));
    }

    void aNameOfBlanksIsReadAsNone_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("no letters") << QByteArray(12, '\0');
        QTest::newRow("blanks") << QByteArray("            ");
    }
    void aNameOfBlanksIsReadAsNone()
    {
        // A place whose name shows nothing is read out as such, not as a pause after the place.
        QFETCH(QByteArray, name);
        pex::TScoreRecord r = pex::scoreRecordFromBytes(distinctFile());
        // Only the name changes. The place keeps its miss count of 1, which must still be read out
        // after the words for a missing name.
        std::copy(name.begin(), name.end(), r.Table.Slots[0].Places[1].Name.begin());
        pex::MainWindow *w = start(pex::scoreRecordBytes(r));
        WindowCatcher catcher;
        QString reading;
        catcher.look([&](QWidget *f) {
            reading = QAccessible::queryAccessibleInterface(f)->text(QAccessible::Description);
        });
        pressRecords(w);
        // The text is matched from the first place to the beginning of the third, so the
        // neighbours of the nameless place are checked as well.
        QVERIFY2(reading.contains(
                     QStringLiteral(" 1 место: s0p1, промахов 0. 2 место: без имени, промахов 1. 3 место:")),
                 qPrintable(reading));
    }

    void blinkingRowAlternates()
    {
        pex::TScoreRecord r = pex::defaultScoreRecord();
        // A result of 25 falls between 20 and 30, which makes row 3 the new one.
        const int before[5] = { 10, 20, 30, 40, 50 };
        for (int p = 0; p < 5; ++p)
            r.Table.Slots[0].Places[p].MissCount = before[p];
        pex::MainWindow *w = start(pex::scoreRecordBytes(r));
        WindowCatcher catcher;
        QStringList seen;      // how row 3 looked, each change once
        QStringList others;    // how the other rows looked, each change once
        QList<qint64> changes; // moments row 3 changed, from the window's opening
        catcher.look([&](QWidget *f) {
            const qint64 opened = pex::clock::now();
            // Looked at every 10 ms for a second and a half.
            for (int ms = 0; ms <= 1500; ms += 10) {
                // Moves to a time counted from the opening, not by a step from the last look, so
                // the recorded moments can't drift.
                pex::clock::advanceTo(opened + ms);
                const QString look = rowLook(f, 3);
                if (seen.isEmpty() || seen.last() != look) {
                    seen << look;
                    changes << ms;
                }
                // The four other rows share one list, so a single change in any of them would add
                // a second entry.
                for (int p : { 1, 2, 4, 5 }) {
                    const QString other = rowLook(f, p);
                    if (others.isEmpty() || others.last() != other)
                        others << other;
                }
            }
        });
        playGame(w, 25);
        QCOMPARE(catcher.opened(), 1);
        // White on black at first, then black on light green, and back, every 300 ms.
        QCOMPARE(seen, QStringList({ "black", "green", "black", "green", "black", "green" }));
        // The loop includes 1500 itself, so the fifth change is still seen. Looking every 10 ms
        // also means that a change at the wrong moment would show up as another number.
        QCOMPARE(changes, QList<qint64>({ 0, 300, 600, 900, 1200, 1500 }));
        QCOMPARE(others, QStringList{ "black" });
    }

    // What a screen reader is told when the window opens after a result: the table by the main
    // window's names for it, the places as the rows show them, and which one is new.
    void newEntryIsReadOut()
    {
        pex::MainWindow *w = start(distinctFile());
        ui::radioGroup(w, "skill")->setItemIndex(1);
        ui::radioGroup(w, "nabor")->setItemIndex(2); // "Усложнено", "Цвета": slot 7
        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("Вася"));
        WindowCatcher catcher;
        QString reading;
        catcher.look([&](QWidget *f) {
            auto *window = qobject_cast<pex::RecordsWindow *>(f);
            QVERIFY(window);
            // Taken straight from the window's own method, while other tests ask the accessibility
            // interface.
            reading = window->reading();
        });
        playGame(w, 71); // between s7p2 (71) and s7p3 (72): place 3, as the later of equals
        QCOMPARE(catcher.opened(), 1);
        // The old fifth, s7p5, is no longer read. The new entry is announced within its place,
        // right after the place number.
        QCOMPARE(reading,
                 QStringLiteral("Усложнено, Цвета. 1 место: s7p1, промахов 70. 2 место: s7p2, "
                                "промахов 71. 3 место, новый рекорд: Вася, промахов 71. 4 место: s7p3, "
                                "промахов 72. 5 место: s7p4, промахов 73."));
    }

    void anyKeyCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("modifiers");
        const int none = Qt::NoModifier, keypad = Qt::KeypadModifier;
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << "Form4" << none;
        QTest::newRow("a letter") << int(Qt::Key_A) << "Form4" << none;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "Form4" << none;
        QTest::newRow("Enter") << int(Qt::Key_Return) << "Form4" << none;
        QTest::newRow("F5") << int(Qt::Key_F5) << "Form4" << none;
        // Keys sent to a child must close the window too, even on a name, where a mouse click does
        // not.
        QTest::newRow("Space, sent to a name") << int(Qt::Key_Space) << "NameLabel2" << none;
        QTest::newRow("Control, sent to the panel") << int(Qt::Key_Control) << "Panel1" << none;
        // With no screen reader running, its keys are keys like any other.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "Form4" << keypad;
        QTest::newRow("keypad Up") << int(Qt::Key_Up) << "Form4" << keypad;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << "Form4" << none;
        QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << "Form4" << none;
    }
    void anyKeyCloses()
    {
        QFETCH(int, key);
        QFETCH(QString, target);
        QFETCH(int, modifiers);
        // A precondition of the data: the keypad, Insert and Caps Lock rows are only expected to
        // close the window while accessibility is inactive.
        QVERIFY(!QAccessible::isActive());
        pex::MainWindow *w = start();
        WindowCatcher catcher;
        bool closed = false;
        catcher.look([&](QWidget *f) {
            // findChild() searches below the window and would not find the window itself, so that
            // target is handled apart.
            QWidget *to = target == "Form4" ? f : f->findChild<QWidget *>(target);
            QVERIFY(to);
            // Only a press is sent and no release: the window has to react as the key goes down.
            QTest::keyPress(to, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCoreApplication::processEvents();
            // Noted inside the body, because the window no longer exists once its opener returns.
            closed = !f->isVisible();
        });
        pressRecords(w);
        QCOMPARE(catcher.opened(), 1);
        QVERIFY(closed);
        QVERIFY(!catcher.leftOpen());
        QVERIFY(!ui::topLevel("Form4")); // destroyed by its opener
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("closes");
        // Clicks on the headings, the place numbers, the panel and the bare window close it; those
        // on a name or a miss count do not.
        QTest::newRow("column head Имя") << "Label7" << QPoint(3, 3) << true;
        QTest::newRow("heading") << "Label9" << QPoint(119, 10) << true;
        QTest::newRow("place number") << "Label3" << QPoint(2, 3) << true;
        QTest::newRow("panel") << "Panel1" << QPoint(300, 160) << true;
        QTest::newRow("window") << "Form4" << QPoint(4, 230) << true;
        QTest::newRow("a name") << "NameLabel2" << QPoint(3, 3) << false;
        QTest::newRow("a miss count") << "MissLabel4" << QPoint(3, 3) << false;
    }
    void clicks()
    {
        QFETCH(QString, target);
        QFETCH(QPoint, at);
        QFETCH(bool, closes);
        pex::MainWindow *w = start();
        WindowCatcher catcher;
        bool closed = false;
        catcher.look([&](QWidget *f) {
            QWidget *to = target == "Form4" ? f : f->findChild<QWidget *>(target);
            QVERIFY(to);
            // Guards the data: a point outside the target would not test a click on it.
            QVERIFY(to->rect().contains(at));
            QTest::mouseClick(to, Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            closed = !f->isVisible();
        });
        pressRecords(w);
        QCOMPARE(catcher.opened(), 1);
        QCOMPARE(closed, closes);
        // When the click closes nothing, the watcher has to report that the body left the window
        // open.
        QCOMPARE(catcher.leftOpen(), !closes);
    }

    void missingFileThenWindowWithoutRows()
    {
        pex::MainWindow *w = start();
        // Removed after start-up, which had created it, so the read made for the records window is
        // the one that fails.
        QVERIFY(QFile::remove(scorePath()));
        ErrorBoxWatcher boxes;
        WindowCatcher catcher;
        QStringList errorsBeforeWindow, rows;
        int labels = 0;
        catcher.look([&](QWidget *f) {
            // The texts are copied while the window is up, which proves that the error was told
            // before it and not after.
            errorsBeforeWindow = boxes.texts();
            rows = rowTexts(f);
            labels = int(f->findChildren<pex::Label *>().size());
            pex::clock::advance(400); // nothing to blink: the ticks change nothing
        });
        // Place 2 is asked to blink although no rows exist; the ticks at 300 ms and later must
        // cope with that.
        pex::showRecords(w, false, 0, 2);
        QCOMPARE(catcher.opened(), 1);
        QCOMPARE(errorsBeforeWindow, QStringList{ "File not found: " + scorePath() + "." });
        QCOMPARE(boxes.texts(), QStringList{ "File not found: " + scorePath() + "." });
        QCOMPARE(rows, QStringList());
        // 1 heading, 3 column heads and 5 place numbers: no name or miss labels are made at all.
        QCOMPARE(labels, 9); // heading, column heads and place numbers
    }

    void theErrorBoxTakesItsOwnKeys()
    {
        // A failed read is told in the error box before the window shows. The box's own key (Enter,
        // its OK) closes the box, though any key closes the records window: the window opens after.
        struct KeyedBoxes : ErrorBoxWatcher {
            int closedByKey = 0;

        protected:
            void handle(QWidget *window) override
            {
                // The key goes to the box itself. If it fails to close it, the base class does, so
                // the test ends with a failed count and does not hang.
                QTest::keyClick(window, Qt::Key_Return);
                if (window->isVisible())
                    ErrorBoxWatcher::handle(window); // the key did not close it: OK here
                else
                    ++closedByKey;
            }
        };
        pex::MainWindow *w = start();
        QVERIFY(QFile::remove(scorePath()));
        KeyedBoxes boxes;
        WindowCatcher catcher;
        // The last argument is 0, so no row is marked as new.
        pex::showRecords(w, false, 0, 0);
        QCOMPARE(boxes.closedByKey, 1);
        QCOMPARE(catcher.opened(), 1);
    }

    void shortFileStillShowsItsTable()
    {
        ErrorBoxWatcher boxes;
        // 800 bytes hold the whole table and lack only the trailer. Start-up reports that once.
        pex::MainWindow *w = start(distinctFile().left(800));
        QCOMPARE(boxes.texts(), QStringList{ "Read beyond end of file: " + scorePath() + "." });
        ui::radioGroup(w, "nabor")->setItemIndex(1);
        WindowCatcher catcher;
        QStringList rows;
        catcher.look([&](QWidget *f) { rows = rowTexts(f); });
        pressRecords(w);
        // Opening the window adds no second message, as the table it shows could be read
        // completely.
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(rows, QStringList({ "s1p1|10", "s1p2|11", "s1p3|12", "s1p4|13", "s1p5|14" }));
    }

    // --- a whole game ---------------------------------------------------------------------------

    void wholeGameEarnsPlaceOne()
    {
        // A perfect game: picture n lies at positions n and n + 20.
        pex::MainWindow *w = start();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        ui::edit(w, "Edit3")->setTextByCode(QStringLiteral("Ёжик"));
        WindowCatcher catcher;
        QStringList rows, looks;
        qint64 openedAt = -1;
        // The opening time is taken first and the looks follow on the virtual clock, so the test
        // needs no real waiting.
        catcher.look([&](QWidget *f) {
            rows = rowTexts(f);
            openedAt = pex::clock::now();
            // One second in steps of 50 ms covers the changes at 300, 600 and 900, which gives the
            // four looks expected below.
            for (int ms = 0; ms <= 1000; ms += 50) {
                pex::clock::advanceTo(openedAt + ms);
                const QString look = rowLook(f, 1);
                if (looks.isEmpty() || looks.last() != look)
                    looks << look;
            }
        });
        // Played here and not through playGame(), so that the state of the game can be checked
        // after each click.
        QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
        QVERIFY(ui::boardOf(w).tile(1));
        for (int n = 1; n <= 20; ++n) {
            QTest::mouseClick(ui::boardOf(w).tile(n), Qt::LeftButton);
            pex::clock::advance(0);
            // After the first tile the game has to wait for the second; a lost click would show
            // here and not only at the end.
            QVERIFY(!ui::boardOf(w).game().awaitingFirstPick());
            QTest::mouseClick(ui::boardOf(w).tile(n + 20), Qt::LeftButton);
            pex::clock::advance(0);
            QCOMPARE(ui::boardOf(w).game().pairsLeft(), 20 - n);
        }
        QCOMPARE(catcher.opened(), 1);
        // The window opens as the last fanfare ends.
        QCOMPARE(openedAt, sounds->sounds().last().at + sounds->sounds().last().lengthMs);
        QCOMPARE(rows, QStringList({ "Ёжик|0", "Player      |99", "Player      |99", "Player      |99",
                                     "Player      |99" }));
        QCOMPARE(looks, QStringList({ "black", "green", "black", "green" }));
        const QByteArray saved = fileBytes(scorePath());
        // "Ёжик" in Windows-1251 is a8 e6 e8 ea, then eight zeros to fill the name and four for 0
        // misses.
        QCOMPARE(saved.left(16).toHex(' '), QByteArray("a8 e6 e8 ea 00 00 00 00 00 00 00 00 00 00 00 00"));
        // The default entries that moved down are all alike, so everything after the first 16
        // bytes equals the default file again.
        QCOMPARE(saved.mid(16), reference().mid(16));
    }
};

// Provides main() with a QApplication, which the widgets need, and runs each slot between init()
// and cleanup(). The moc include below is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestRecords)
#include "tst_records.moc"
