// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The settings: what a stored data.ini puts into the controls and the game, and what each change of
// a control leaves in the file.
#include "app/mainwindow.h"
#include "game/board.h"
#include "platform/files/appdir.h"
#include "settings/storedsettings.h"
#include "support/controls.h"
#include "support/fiforescue.h"
#include "support/filetools.h"
#include "support/formfixture.h"
#include "support/gamewindow.h"
#include "support/modals.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <optional>
#include <sys/fsuid.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The item a player sees selected; -1 for none. Fails the test when two are.
int selectedItem(const pex::RadioGroup *g)
{
    // Stays -1 when no button is checked, which is what the rows hard=-3 and nabor=-1 expect to
    // find.
    int found = -1;
    for (int i = 0; i < g->count(); ++i) {
        if (g->item(i)->isChecked()) {
            // The -2 matches no row's expected item, so the caller's QCOMPARE fails instead of
            // silently taking the first of the two.
            if (found >= 0)
                return -2;
            found = i;
        }
    }
    return found;
}

// Types text as a player would, one key press per character (QTest's own helper drops
// characters outside Latin-1).
void type(QWidget *w, const QString &text)
{
    // Goes by UTF-16 units, so a character outside the basic plane would arrive as two key
    // presses; the texts typed here have none.
    for (QChar c : text) {
        // The field inserts the event's text, not its key code, so one unknown key serves for
        // Latin, Cyrillic and symbols alike.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack,
        // and the handlers have run by the time type() returns: callers compare the fields and the
        // file straight after.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The same after End: a name the program put in shows from its first letter, with the caret there.
void typeAtTheEnd(QWidget *w, const QString &text)
{
    // Without this key an X typed into Player1 would give XPlayer1 instead of Player1X.
    QTest::keyClick(w, Qt::Key_End);
    type(w, text);
}

// Counts the new versions of data.ini that land in a folder: created whole (linked in), renamed into
// place, or written in place (closed after writing, when not just created).
class WriteCounter
{
public:
    // Watching begins here, so a counter made after start() leaves out whatever the start-up
    // wrote.
    explicit WriteCounter(const QString &dir)
    {
        // Non-blocking, because take() reads until the queue is empty: a blocking read would hang
        // there when nothing has been written.
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(fd, QFile::encodeName(dir).constData(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~WriteCounter() { ::close(fd); }
    // Writes since the last call.
    int take()
    {
        // Drains the whole queue and counts as it goes, so each call starts afresh from where the
        // last one ended.
        int n = 0;
        // The events are read in place through a cast pointer, so the buffer needs their
        // alignment. One read returns whole events, as many as fit.
        alignas(inotify_event) char buf[8192];
        for (;;) {
            const ssize_t len = ::read(fd, buf, sizeof buf);
            // An empty queue gives -1 (EAGAIN) on a non-blocking descriptor, the usual way out of
            // the loop.
            if (len <= 0)
                break;
            // Events vary in length, each followed by its name, so the walk goes by bytes and not
            // by array index.
            for (char *p = buf; p < buf + len;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                // An event about the folder itself carries no name (len is 0), so the length is
                // tested before the name is read.
                if (e->len && qstrcmp(e->name, "data.ini") == 0) {
                    // Created, written and closed: IN_CREATE counts 1 and the IN_CLOSE_WRITE after
                    // it is passed over, 1 in all. Renamed into place: IN_MOVED_TO counts 1. An
                    // existing file written in place: IN_CLOSE_WRITE alone counts 1.
                    if (!(e->mask & IN_CLOSE_WRITE) || !justCreated)
                        ++n;
                    // Set anew at every event of data.ini, so a creation excuses just the one
                    // event after it; a second write in place to the same file counts again.
                    justCreated = e->mask & IN_CREATE;
                }
                // len includes the zero bytes that pad the name, so this sum lands exactly on the
                // next event.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return n;
    }

private:
    int fd = -1;
    // Kept between calls of take(), so a file created in one call and closed in the next still
    // counts as one write.
    bool justCreated = false;
};

} // namespace

// Each test starts the real main window over a folder of its own, works the controls with mouse
// and key events, and compares data.ini byte for byte, line ends included. QtTest runs the private
// slots; a slot whose name ends in _data supplies the rows of the one it is named after.
class TestSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<FormFixture> fx;
    // Comes from fx->create() and is not deleted here. Each new start replaces it, so the tests
    // look the controls up through w again instead of keeping pointers to them.
    pex::MainWindow *w = nullptr;

    // Needs fx, so a test that does not go through start() makes its fixture before it asks for
    // the path.
    QString iniPath() const { return fx->path(QStringLiteral("data.ini")); }

    // Starts the program on a given data.ini, or on none for NoFile. Null means the window did not
    // appear; callers wrap the call in QVERIFY, which can end a test only from the test's own
    // function.
    pex::MainWindow *start(const QByteArray &stored = NoFile)
    {
        // A second call within a test gets a new fixture, so a WriteCounter has to be made again
        // for the new folder.
        fx = std::make_unique<FormFixture>();
        if (stored != NoFile)
            writeBytes(iniPath(), stored);
        // The settings are read inside create(), so the file must be in place before it.
        w = fx->create();
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }

private Q_SLOTS:
    // QtTest calls this after every row, failed and skipped ones too, so no row meets the window
    // or the folder of the one before.
    void cleanup()
    {
        w = nullptr;
        fx.reset();
    }

    void startUpFromStoredFile_data()
    {
        QTest::addColumn<QByteArray>("stored");
        // The index of the selected difficulty, -1 for none; "nabor" below is the same for the
        // picture set.
        QTest::addColumn<int>("skill");
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<int>("nabor");
        QTest::addColumn<bool>("hard");
        QTest::addColumn<QString>("letter");
        // The file's bytes once the window is up: the start-up writes some values back in a
        // corrected form, and leaves others as they stand.
        QTest::addColumn<QByteArray>("after");

        const QString p1 = QStringLiteral("Player1"), p2 = QStringLiteral("Player2");
        QTest::newRow("no file") << NoFile << 0 << 1 << p1 << p2 << 0 << false << "A" << NoFile;
        QTest::newRow("empty file") << QByteArray("") << 0 << 1 << p1 << p2 << 0 << false << "A"
                                    << QByteArray("");
        // Above the range: 7 is limited to 1 and the file is corrected.
        QTest::newRow("hard 7") << QByteArray("[sets]\r\nhard=7\r\n") << 1 << 1 << p1 << p2 << 0 << true
                                << "A" << QByteArray("[sets]\r\nhard=1\r\n");
        // Below the range it goes otherwise: nothing is selected, hard mode stays off, and the
        // file keeps its -3.
        QTest::newRow("hard -3") << QByteArray("[sets]\r\nhard=-3\r\n") << -1 << 1 << p1 << p2 << 0 << false
                                 << "A" << QByteArray("[sets]\r\nhard=-3\r\n");
        // Hexadecimal is understood, and written back in decimal.
        QTest::newRow("hard 0x1") << QByteArray("[sets]\r\nhard=0x1\r\n") << 1 << 1 << p1 << p2 << 0 << true
                                  << "A" << QByteArray("[sets]\r\nhard=1\r\n");
        // Text that is no number gives the default, 0, and is not corrected in the file.
        QTest::newRow("hard 0x is no number") << QByteArray("[sets]\r\nhard=0x\r\n") << 0 << 1 << p1 << p2
                                              << 0 << false << "A" << QByteArray("[sets]\r\nhard=0x\r\n");
        // Limited to 1, which means two players.
        QTest::newRow("col 5") << QByteArray("[sets]\r\ncol=5\r\n") << 0 << 2 << p1 << p2 << 0 << false << "A"
                               << QByteArray("[sets]\r\ncol=1\r\n");
        QTest::newRow("col yes") << QByteArray("[sets]\r\ncol=yes\r\n") << 0 << 1 << p1 << p2 << 0 << false
                                 << "A" << QByteArray("[sets]\r\ncol=yes\r\n");
        // An empty value is a stored name, not a missing one, so Player1 does not take its place.
        QTest::newRow("pl1 empty") << QByteArray("[sets]\r\npl1=\r\n") << 0 << 1 << QString() << p2 << 0
                                   << false << "A" << QByteArray("[sets]\r\npl1=\r\n");
        QTest::newRow("pl1 blanks, written back empty")
            << QByteArray("[sets]\r\npl1 =  \r\n") << 0 << 1 << QString() << p2 << 0 << false << "A"
            << QByteArray("[sets]\r\npl1=\r\n");
        // Longer than the twelve characters that can be typed, yet a stored name is shown and kept
        // whole.
        QTest::newRow("pl1 20 characters") << QByteArray("[sets]\r\npl1=TwentyCharacterName!\r\n") << 0 << 1
                                           << QStringLiteral("TwentyCharacterName!") << p2 << 0 << false
                                           << "A" << QByteArray("[sets]\r\npl1=TwentyCharacterName!\r\n");
        QTest::newRow("pl1 player1") << QByteArray("[sets]\r\npl1=player1\r\n") << 0 << 1
                                     << QStringLiteral("player1") << p2 << 0 << false << "A"
                                     << QByteArray("[sets]\r\npl1=player1\r\n");
        // Quotes are taken off in reading. This name differs from the default by its case, so it
        // is written back without them; the row below equals the default and keeps its quotes in
        // the file.
        QTest::newRow("pl1 player1 in quotes, written back")
            << QByteArray("[sets]\r\npl1=\"player1\"\r\n") << 0 << 1 << QStringLiteral("player1") << p2 << 0
            << false << "A" << QByteArray("[sets]\r\npl1=player1\r\n");
        QTest::newRow("pl1 Player1 is the default, not written")
            << QByteArray("[sets]\r\npl1 = \"Player1\"\r\n") << 0 << 1 << p1 << p2 << 0 << false << "A"
            << QByteArray("[sets]\r\npl1 = \"Player1\"\r\n");
        // The file holds one byte per letter, as in Windows-1251, not UTF-8.
        QTest::newRow("pl2 cyrillic")
            << QByteArray("[sets]\r\npl2=\xC8\xE2\xE0\xED\r\n") << 0 << 1 << p1 << QStringLiteral("Иван") << 0
            << false << "A" << QByteArray("[sets]\r\npl2=\xC8\xE2\xE0\xED\r\n");
        // Limited to 4, the last of the five sets.
        QTest::newRow("nabor 9") << QByteArray("[sets]\r\nnabor=9\r\n") << 0 << 1 << p1 << p2 << 4 << false
                                 << "E" << QByteArray("[sets]\r\nnabor=4\r\n");
        // The items do not follow the alphabet: 0 to 4 stand for A, D, C, B and E. This row and
        // the next two pin the middle ones.
        QTest::newRow("nabor 1") << QByteArray("[sets]\r\nnabor=1\r\n") << 0 << 1 << p1 << p2 << 1 << false
                                 << "D" << QByteArray("[sets]\r\nnabor=1\r\n");
        QTest::newRow("nabor 2") << QByteArray("[sets]\r\nnabor=2\r\n") << 0 << 1 << p1 << p2 << 2 << false
                                 << "C" << QByteArray("[sets]\r\nnabor=2\r\n");
        QTest::newRow("nabor 3") << QByteArray("[sets]\r\nnabor=3\r\n") << 0 << 1 << p1 << p2 << 3 << false
                                 << "B" << QByteArray("[sets]\r\nnabor=3\r\n");
        // Nothing is selected, but the game still has a set to play with, A.
        QTest::newRow("nabor -1") << QByteArray("[sets]\r\nnabor=-1\r\n") << 0 << 1 << p1 << p2 << -1 << false
                                  << "A" << QByteArray("[sets]\r\nnabor=-1\r\n");
        // Section and key names match in any case, and the file keeps its own spelling of them.
        QTest::newRow("all five, names in other case")
            << QByteArray("[SETS]\r\nHard=1\r\nCOL=1\r\nPl1=Ann\r\nPL2=Bob\r\nNabor=3\r\n") << 1 << 2
            << QStringLiteral("Ann") << QStringLiteral("Bob") << 3 << true << "B"
            << QByteArray("[SETS]\r\nHard=1\r\nCOL=1\r\nPl1=Ann\r\nPL2=Bob\r\nNabor=3\r\n");
        // Three values are corrected where they stand: 5 to 1, 0x1 to 1, 12 to 4. The hard under
        // [main] is neither read nor changed, and the comments, the bare LF after "keep me" and
        // the missing line end at the foot all survive.
        QTest::newRow("limited values among other lines")
            << QByteArray("; Pexilon\r\n[main]\r\nhard=0\r\n\r\n[sets]\r\n; mine\r\nhard=5\r\ncol=0x1\r\n"
                          "extra=keep me\nnabor=12\r\n\r\n[end]\r\nx=1")
            << 1 << 2 << p1 << p2 << 4 << true << "E"
            << QByteArray("; Pexilon\r\n[main]\r\nhard=0\r\n\r\n[sets]\r\n; mine\r\nhard=1\r\ncol=1\r\n"
                          "extra=keep me\nnabor=4\r\n\r\n[end]\r\nx=1");
        // Keys above the [sets] line belong to no section and are not taken as settings.
        QTest::newRow("keys before any section")
            << QByteArray("hard=1\r\nnabor=2\r\n[sets]\r\n") << 0 << 1 << p1 << p2 << 0 << false << "A"
            << QByteArray("hard=1\r\nnabor=2\r\n[sets]\r\n");
        // A corrected line keeps the line end it had, here a bare LF.
        QTest::newRow("LF lines") << QByteArray("[sets]\nhard=7\nnabor=9\n") << 1 << 1 << p1 << p2 << 4
                                  << true << "E" << QByteArray("[sets]\nhard=1\nnabor=4\n");
        // Of 3000 characters 2047 are read; the shortened name then differs from the stored text
        // and is written back.
        QTest::newRow("pl1 longer than a text is read")
            << "[sets]\r\npl1=" + QByteArray(3000, 'x') + "\r\n"
            << 0 << 1 << QString(2047, QLatin1Char('x')) << p2 << 0 << false << "A"
            << "[sets]\r\npl1=" + QByteArray(2047, 'x') + "\r\n";
    }

    void startUpFromStoredFile()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, skill);
        QFETCH(int, players);
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(int, nabor);
        QFETCH(bool, hard);
        QFETCH(QString, letter);
        QFETCH(QByteArray, after);

        // The pure reading of the file's bytes (what the fuzz target runs) gives what the window shows.
        const pex::settings::StoredSettings pure = pex::settings::readStoredSettings(stored);
        // The reader already gives the limited value, so one column serves for both: hard=7 gives
        // 1 here and item 1 in the window.
        QCOMPARE(pure.hard, skill);
        QCOMPARE(pure.col, players == 2);
        QCOMPARE(pure.pl1, name1);
        QCOMPARE(pure.pl2, name2);
        QCOMPARE(pure.nabor, nabor);

        // Made before the start, so that a box shown during it is caught as well.
        ErrorBoxWatcher boxes;
        QVERIFY(start(stored));
        QCOMPARE(selectedItem(ui::radioGroup(w, "skill")), skill);
        QCOMPARE(ui::radioButton(w, "RadioButton1")->isChecked(), players == 1);
        QCOMPARE(ui::radioButton(w, "RadioButton2")->isChecked(), players == 2);
        QCOMPARE(ui::edit(w, "Edit1")->text(), name1);
        // Edit1 and Edit3 both show the first name: Edit3 is the field for one player, Edit1 and
        // Edit2 are those for two, and just the fields of the current mode are enabled.
        QCOMPARE(ui::edit(w, "Edit3")->text(), name1);
        QCOMPARE(ui::edit(w, "Edit2")->text(), name2);
        QCOMPARE(ui::edit(w, "Edit3")->isEnabled(), players == 1);
        QCOMPARE(ui::edit(w, "Edit1")->isEnabled(), players == 2);
        QCOMPARE(ui::edit(w, "Edit2")->isEnabled(), players == 2);
        QCOMPARE(selectedItem(ui::radioGroup(w, "nabor")), nabor);
        QCOMPARE(ui::settingsOf(w).hardMode(), hard);
        QCOMPARE(ui::settingsOf(w).playerCount(), players);
        QCOMPARE(QString(QChar(ui::settingsOf(w).setLetter())), letter);
        QCOMPARE(fileBytes(iniPath()), after);
        QCOMPARE(boxes.texts(), QStringList());
    }

    // A data.ini that cannot be read (a FIFO, a device, a file far larger than any settings file)
    // neither holds up nor ends the start: the window opens with the defaults and no error box. The
    // first change of a setting then shows the write error, which names the file, and leaves it be.
    void startUpWithADataIniThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("link to a zero device") << "zero";
        QTest::newRow("link to a null device") << "null";
        QTest::newRow("100 MB file") << "huge";
        QTest::newRow("folder") << "folder";
    }
    // Does the work of start() by itself, because the odd file has to be laid before create() and
    // the FIFO watched while create() runs.
    void startUpWithADataIniThatCannotBeRead()
    {
        QFETCH(QString, kind);
        fx = std::make_unique<FormFixture>();
        const QByteArray native = QFile::encodeName(iniPath());
        if (kind == "FIFO") {
            QVERIFY(::mkfifo(native.constData(), 0666) == 0);
        } else if (kind == "huge") {
            // Every value here differs from its default, so a start that read even the beginning
            // of the file would show in the controls checked below.
            writeBytes(iniPath(), "[sets]\r\nhard=1\r\ncol=1\r\nnabor=2\r\n");
            // Stretches the file to 104857600 bytes, far over the bound of 65536. The added part
            // is a hole that reads as zeros, so the disk need not hold it.
            QVERIFY(::truncate(native.constData(), 100 * 1024 * 1024) == 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(iniPath()));
        } else {
            // The test runs as root: its own device, so that a wrong write could not replace /dev's.
            const QString device = privateDevice(fx->dir.path(), kind, 1, kind == "zero" ? 5 : 3);
            // Numbers 1,5 and 1,3 are those of Linux's zero and null devices. Making a device
            // takes privileges a test run may lack, hence the skip.
            if (device.isEmpty())
                QSKIP("no device can be made here");
            QVERIFY(QFile::link(device, iniPath()));
        }
        // Taken before the start, to show twice that the thing was not replaced: after the
        // start-up, and after the failed write.
        const QString was = whatIsAt(iniPath());
        ErrorBoxWatcher boxes;
        {
            // Opening a FIFO to read waits for a writer, and here there is none. The rescue is in
            // place before create(), so that a start that does wait fails the test instead of
            // hanging it.
            FifoRescue rescue(iniPath());
            w = fx->create();
            QVERIFY2(!rescue.finish(), "the start-up waited on the FIFO");
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // A file over the size bound is named at the start-up, the others at the first change.
        QCOMPARE(boxes.texts().join(QString()).remove(QLatin1Char('\n')),
                 kind == "huge"
                     ? QStringLiteral("The settings file is larger than 65536 bytes and was not read; no "
                                      "change of a setting is saved until it is made smaller or removed: ") +
                           iniPath() + QLatin1Char('.')
                     : QString());
        // Drops the start-up's message about the huge file, so the check after the click sees just
        // what the click brought.
        boxes.clear();
        QCOMPARE(selectedItem(ui::radioGroup(w, "skill")), 0);
        QVERIFY(ui::radioButton(w, "RadioButton1")->isChecked());
        QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("Player1"));
        QCOMPARE(ui::edit(w, "Edit2")->text(), QStringLiteral("Player2"));
        QCOMPARE(selectedItem(ui::radioGroup(w, "nabor")), 0);
        QCOMPARE(whatIsAt(iniPath()), was);

        QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
        QCOMPARE(boxes.texts(),
                 QStringList{ QStringLiteral("Unable to write to ") + iniPath() + QLatin1Char('.') });
        QCOMPARE(whatIsAt(iniPath()), was);
    }

    // The new file holds the section line and the one key that changed, not a full set of
    // defaults; the second change replaces that line and adds none.
    void firstChangeCreatesTheFile()
    {
        QVERIFY(start());
        QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
        QCOMPARE(selectedItem(ui::radioGroup(w, "skill")), 1);
        QVERIFY(ui::settingsOf(w).hardMode());
        QCOMPARE(fileBytes(iniPath()), QByteArray("[sets]\r\nhard=1\r\n"));
        QTest::mouseClick(ui::radioGroup(w, "skill")->item(0), Qt::LeftButton);
        QVERIFY(!ui::settingsOf(w).hardMode());
        QCOMPARE(fileBytes(iniPath()), QByteArray("[sets]\r\nhard=0\r\n"));
    }

    void changesKeepTheRestOfTheFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("after");
        // The tail opens with the blank line that ends [sets]. A key the section lacks goes in
        // before that blank line, after colour=blue, whose bare LF must stay.
        const QByteArray head = "; Pexilon settings\r\n[window]\r\nleft=10\r\n\r\n[sets]\r\n; difficulty\r\n";
        const QByteArray tail = "\r\n[other]\r\nnabor=3\r\n";
        // hard is already in the file, so its line is replaced where it stands; the rows below add
        // new lines.
        QTest::newRow("difficulty") << "skill" << head + "hard=1\r\ncolour=blue\n" + tail;
        QTest::newRow("picture set") << "nabor" << head + "hard=0\r\ncolour=blue\nnabor=2\r\n" + tail;
        QTest::newRow("two players") << "players" << head + "hard=0\r\ncolour=blue\ncol=1\r\n" + tail;
        QTest::newRow("single name") << "name" << head + "hard=0\r\ncolour=blue\npl1=Player1X\r\n" + tail;
        QTest::newRow("second name") << "name2"
                                     << head + "hard=0\r\ncolour=blue\ncol=1\r\npl2=Player2X\r\n" + tail;
    }

    void changesKeepTheRestOfTheFile()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, after);
        // hard=0 is within its range, so the start-up writes nothing and any difference in the
        // file comes from the action.
        QVERIFY(start("; Pexilon settings\r\n[window]\r\nleft=10\r\n\r\n[sets]\r\n; difficulty\r\nhard=0\r\n"
                      "colour=blue\n\r\n[other]\r\nnabor=3\r\n"));
        // The other section's nabor is not ours: the set stays the first.
        QCOMPARE(selectedItem(ui::radioGroup(w, "nabor")), 0);
        if (action == QLatin1String("skill"))
            QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
        else if (action == QLatin1String("nabor"))
            QTest::mouseClick(ui::radioGroup(w, "nabor")->item(2), Qt::LeftButton);
        else if (action == QLatin1String("players"))
            QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        else if (action == QLatin1String("name"))
            typeAtTheEnd(ui::edit(w, "Edit3"), QStringLiteral("X"));
        else {
            // Edit2 takes keys only with two players, so this click comes first; that is why the
            // row's file has col=1 as well as pl2.
            QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
            typeAtTheEnd(ui::edit(w, "Edit2"), QStringLiteral("X"));
        }
        QCOMPARE(fileBytes(iniPath()), after);
    }

    void typingRewritesTheNameOncePerKey()
    {
        QVERIFY(start());
        WriteCounter writes(fx->dir.path());
        QTest::keyClick(ui::edit(w, "Edit3"), Qt::Key_A,
                        Qt::ControlModifier); // select all, then type over it
        // Selecting changes no text, so it must not write.
        QCOMPARE(writes.take(), 0);
        const QStringList shown{ QStringLiteral("Б"), QStringLiteral("Бо"), QStringLiteral("Боb") };
        // The last literal is split because a hex escape takes in every hex digit after it:
        // written in one piece, the b would become part of \xEE.
        const QList<QByteArray> stored{ "\xC1", "\xC1\xEE",
                                        "\xC1\xEE"
                                        "b" };
        const QString keys = QStringLiteral("Боb");
        for (int i = 0; i < keys.size(); ++i) {
            // One key at a time, so that the count, both fields and the file are checked after
            // each.
            type(ui::edit(w, "Edit3"), keys.mid(i, 1));
            QCOMPARE(ui::edit(w, "Edit3")->text(), shown[i]);
            QCOMPARE(ui::edit(w, "Edit1")->text(), shown[i]);
            QCOMPARE(writes.take(), 1);
            QCOMPARE(fileBytes(iniPath()), "[sets]\r\npl1=" + stored[i] + "\r\n");
        }
        // Taking a letter away is a change like any other: one write, and the mirror follows.
        QTest::keyClick(ui::edit(w, "Edit3"), Qt::Key_Backspace);
        QCOMPARE(ui::edit(w, "Edit1")->text(), QStringLiteral("Бо"));
        QCOMPARE(writes.take(), 1);
        QCOMPARE(fileBytes(iniPath()), QByteArray("[sets]\r\npl1=\xC1\xEE\r\n"));
    }

    void typingStopsAtTwelveButStoredNamesStayWhole()
    {
        QVERIFY(start());
        WriteCounter writes(fx->dir.path());
        // Player1 has 7 characters, so of these eight letters a to e fit, up to 12, and f, g and h
        // are refused.
        typeAtTheEnd(ui::edit(w, "Edit3"), QStringLiteral("abcdefgh"));
        QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("Player1abcde"));
        QCOMPARE(ui::edit(w, "Edit1")->text(), QStringLiteral("Player1abcde"));
        // Five writes for eight keys: a refused key writes nothing.
        QCOMPARE(writes.take(), 5);
        QCOMPARE(fileBytes(iniPath()), QByteArray("[sets]\r\npl1=Player1abcde\r\n"));

        QVERIFY(start("[sets]\r\npl1=TwentyCharacterName!\r\n"));
        WriteCounter writes2(fx->dir.path());
        // At 20 characters the name is already over the limit, so the key is refused; it must not
        // cut the name down to twelve either.
        type(ui::edit(w, "Edit3"), QStringLiteral("x"));
        QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("TwentyCharacterName!"));
        QCOMPARE(ui::edit(w, "Edit1")->text(), QStringLiteral("TwentyCharacterName!"));
        QCOMPARE(writes2.take(), 0);
        QCOMPARE(fileBytes(iniPath()), QByteArray("[sets]\r\npl1=TwentyCharacterName!\r\n"));
    }

    void switchingPlayersWritesColAndKeepsNames()
    {
        QVERIFY(start("[sets]\r\npl1=Ann\r\npl2=Bob\r\n"));
        WriteCounter writes(fx->dir.path());
        QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
        QCOMPARE(ui::settingsOf(w).playerCount(), 2);
        QVERIFY(ui::edit(w, "Edit1")->isEnabled() && ui::edit(w, "Edit2")->isEnabled() &&
                !ui::edit(w, "Edit3")->isEnabled());
        // col was missing, so it is added at the section's end; the names above it are untouched.
        QCOMPARE(fileBytes(iniPath()), QByteArray("[sets]\r\npl1=Ann\r\npl2=Bob\r\ncol=1\r\n"));
        // One click changes two buttons, one on and one off, but must write once.
        QCOMPARE(writes.take(), 1);

        QTest::mouseClick(ui::radioButton(w, "RadioButton1"), Qt::LeftButton);
        QCOMPARE(ui::settingsOf(w).playerCount(), 1);
        QVERIFY(!ui::edit(w, "Edit1")->isEnabled() && !ui::edit(w, "Edit2")->isEnabled() &&
                ui::edit(w, "Edit3")->isEnabled());
        // The change back writes col=0 though 0 is the default: a line left at col=1 would bring
        // two players back at the next start.
        QCOMPARE(fileBytes(iniPath()), QByteArray("[sets]\r\npl1=Ann\r\npl2=Bob\r\ncol=0\r\n"));
        QCOMPARE(writes.take(), 1);
        QCOMPARE(ui::edit(w, "Edit1")->text(), QStringLiteral("Ann"));
        QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("Ann"));
        QCOMPARE(ui::edit(w, "Edit2")->text(), QStringLiteral("Bob"));

        // A click on the button already checked changes nothing and writes nothing.
        QTest::mouseClick(ui::radioButton(w, "RadioButton1"), Qt::LeftButton);
        QVERIFY(ui::radioButton(w, "RadioButton1")->isChecked() &&
                !ui::radioButton(w, "RadioButton2")->isChecked());
        QCOMPARE(writes.take(), 0);
    }

    void clickOnTheSelectedItemWritesNothing()
    {
        QVERIFY(start());
        QTest::mouseClick(ui::radioGroup(w, "skill")->item(0), Qt::LeftButton);
        QTest::mouseClick(ui::radioGroup(w, "nabor")->item(0), Qt::LeftButton);
        QTest::mouseClick(ui::radioButton(w, "RadioButton1"), Qt::LeftButton);
        // Still no file at all: none of the three clicks was a change.
        QCOMPARE(fileBytes(iniPath()), NoFile);
        QVERIFY(ui::radioGroup(w, "skill")->item(0)->isChecked() &&
                ui::radioGroup(w, "nabor")->item(0)->isChecked() &&
                ui::radioButton(w, "RadioButton1")->isChecked());
    }

    void twoPlayersNamesMirrorAndStore()
    {
        // Starts with two players, because Edit1 and Edit2 are disabled otherwise.
        QVERIFY(start("[sets]\r\ncol=1\r\n"));
        QTest::keyClick(ui::edit(w, "Edit1"), Qt::Key_A, Qt::ControlModifier);
        type(ui::edit(w, "Edit1"), QStringLiteral("Ann"));
        QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("Ann"));
        QTest::keyClick(ui::edit(w, "Edit2"), Qt::Key_A, Qt::ControlModifier);
        type(ui::edit(w, "Edit2"), QStringLiteral("Bob"));
        QCOMPARE(ui::edit(w, "Edit1")->text(), QStringLiteral("Ann"));
        QCOMPARE(fileBytes(iniPath()), QByteArray("[sets]\r\ncol=1\r\npl1=Ann\r\npl2=Bob\r\n"));
    }

    void namesComeBackAfterARestart_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("afterRestart");
        QTest::newRow("cyrillic") << QStringLiteral("Ёжик") << QByteArray("pl1=\xA8\xE6\xE8\xEA")
                                  << QStringLiteral("Ёжик");
        // What the code page cannot hold is not taken: what shows is what is kept.
        QTest::newRow("outside the code page")
            << QStringLiteral("Jo☺") << QByteArray("pl1=Jo") << QStringLiteral("Jo");
        // Reading drops the blanks around a value, so a name that begins with one is stored in
        // quotes.
        QTest::newRow("leading blank")
            << QStringLiteral(" Al") << QByteArray("pl1=\" Al\"") << QStringLiteral(" Al");
        // A name with quotes of its own gets a second pair: reading takes one pair off, and the
        // player's own remain.
        QTest::newRow("in quotes") << QStringLiteral("\"Al\"") << QByteArray("pl1=\"\"Al\"\"")
                                   << QStringLiteral("\"Al\"");
    }

    void namesComeBackAfterARestart()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, line);
        QFETCH(QString, afterRestart);
        QVERIFY(start());
        QTest::keyClick(ui::edit(w, "Edit3"), Qt::Key_A, Qt::ControlModifier);
        type(ui::edit(w, "Edit3"), typed);
        // The mirror shows at once what the next start will show: for Jo☺ that is Jo, not a longer
        // name that would shrink later.
        QCOMPARE(ui::edit(w, "Edit1")->text(), afterRestart);
        QCOMPARE(fileBytes(iniPath()), "[sets]\r\n" + line + "\r\n");
        // The same folder, a new start of the program.
        w = fx->create();
        QCOMPARE(ui::edit(w, "Edit3")->text(), afterRestart);
        QCOMPARE(ui::edit(w, "Edit1")->text(), afterRestart);
        // The start-up finds the name in the form it would write itself, so the file is the same
        // after the restart.
        QCOMPARE(fileBytes(iniPath()), "[sets]\r\n" + line + "\r\n");
    }

    void failedWriteStopsTheHandler_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("action");
        // Three ways to fail for each of six controls, 18 rows; each control has its own order of
        // steps around its write.
        for (const char *how : { "data.ini is a folder", "folder under a file", "read-only folder" }) {
            for (const char *action : { "skill", "nabor", "RadioButton2", "Edit1", "Edit3", "Edit2" })
                QTest::addRow("%s, %s", how, action)
                    << QString::fromLatin1(how) << QString::fromLatin1(action);
        }
    }

    void failedWriteStopsTheHandler()
    {
        QFETCH(QString, how);
        QFETCH(QString, action);
        // The two fields that take keys only with two players need col=1 in the file; the other
        // rows start without a file.
        const bool twoPlayers = action == QLatin1String("Edit1") || action == QLatin1String("Edit2");
        QVERIFY(start(twoPlayers ? QByteArray("[sets]\r\ncol=1\r\n") : NoFile));

        QString folder = fx->dir.path();
        std::unique_ptr<AsOrdinaryUser> user;
        if (how == QLatin1String("data.ini is a folder")) {
            // In the two-player rows data.ini exists as a file and would stand in the folder's
            // way; in the others there is nothing to remove, which does no harm.
            QFile::remove(iniPath());
            QVERIFY(QDir().mkdir(iniPath()));
        } else if (how == QLatin1String("folder under a file")) {
            // A plain file cannot hold a folder, so no path under it can be opened or created,
            // whoever the user is.
            writeBytes(fx->path(QStringLiteral("file")), "x");
            folder = fx->path(QStringLiteral("file/sub"));
        } else {
            folder = fx->path(QStringLiteral("ro"));
            QVERIFY(QDir().mkdir(folder));
            // The other user has to pass through this folder to reach ro inside it.
            QVERIFY(::chmod(QFile::encodeName(fx->dir.path()).constData(), 0755) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
            // Mode bits do not stop root, so the test gives up its rights. This comes after the
            // chmod calls, which need the owner, and the pointer keeps it in force until the reset
            // below.
            user = std::make_unique<AsOrdinaryUser>();
            if (folderTakesNewFiles(folder))
                QSKIP("a read-only folder still takes new files for this user");
        }
        // Turns the data folder to the failing one after the window is up, so the start-up is not
        // affected and the handler's write is the first to fail. It is an optional so that it can
        // be ended halfway through the test.
        std::optional<pex::UseDataFiles> files(std::in_place, folder);
        const QString path = folder + QStringLiteral("/data.ini");

        ErrorBoxWatcher boxes;
        if (action == QLatin1String("skill")) {
            QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
            QVERIFY(ui::settingsOf(w).hardMode()); // the step before the write has been done
        } else if (action == QLatin1String("nabor")) {
            QTest::mouseClick(ui::radioGroup(w, "nabor")->item(4), Qt::LeftButton);
            QCOMPARE(selectedItem(ui::radioGroup(w, "nabor")), 4);
            QCOMPARE(ui::settingsOf(w).setLetter(), 'A'); // the step after the write has not
        } else if (action == QLatin1String("RadioButton2")) {
            QTest::mouseClick(ui::radioButton(w, "RadioButton2"), Qt::LeftButton);
            QCOMPARE(ui::settingsOf(w).playerCount(), 2);
            // The fields have changed over although col could not be saved.
            QVERIFY(ui::edit(w, "Edit1")->isEnabled() && !ui::edit(w, "Edit3")->isEnabled());
        } else if (action == QLatin1String("Edit1")) {
            typeAtTheEnd(ui::edit(w, "Edit1"), QStringLiteral("x"));
            QCOMPARE(ui::edit(w, "Edit1")->text(), QStringLiteral("Player1x"));
            // For Edit1 the mirror comes after the write, so Edit3 keeps the old name.
            QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("Player1"));
        } else if (action == QLatin1String("Edit3")) {
            typeAtTheEnd(ui::edit(w, "Edit3"), QStringLiteral("x"));
            QCOMPARE(ui::edit(w, "Edit3")->text(), QStringLiteral("Player1x"));
            // For Edit3 it comes before the write, so both fields have the new name.
            QCOMPARE(ui::edit(w, "Edit1")->text(), QStringLiteral("Player1x"));
        } else {
            typeAtTheEnd(ui::edit(w, "Edit2"), QStringLiteral("x"));
            QCOMPARE(ui::edit(w, "Edit2")->text(), QStringLiteral("Player2x"));
        }
        QCOMPARE(boxes.texts(),
                 QStringList{ QStringLiteral("Unable to write to ") + path + QLatin1Char('.') });
        // Asks for a plain file, since in the first case a folder of that name does stand there.
        QVERIFY(!QFileInfo(path).isFile());
        // The rights come back first: the clicks below write into the fixture's own folder.
        user.reset();
        // The window goes on working once the folder can be written again.
        files.reset();
        // Clears away the folder named data.ini in the first case; in the others there is no such
        // folder and the call just fails.
        QDir().rmdir(iniPath());
        // In the skill rows item 1 is already selected, and a click on a selected item writes
        // nothing. Going to item 0 first makes the second click a change in every row.
        QTest::mouseClick(ui::radioGroup(w, "skill")->item(0), Qt::LeftButton);
        QTest::mouseClick(ui::radioGroup(w, "skill")->item(1), Qt::LeftButton);
        // Still the one box from the failed write: neither of the two clicks added another.
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(fileBytes(iniPath()).contains("hard=1\r\n"));
    }

    void failedWriteAtStartUpEndsTheReading_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("skill");
        QTest::addColumn<bool>("hard");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mirrored");
        QTest::addColumn<int>("nabor");
        // The 7 is shown as 1 and hard mode is on before the write-back fails. The lines after it
        // are not read: one player, Player1 and the first set, whatever the file says.
        QTest::newRow("at hard") << QByteArray("[sets]\r\nhard=7\r\ncol=1\r\npl1=Ann\r\nnabor=2\r\n") << 1
                                 << true << QStringLiteral("Player1") << QStringLiteral("Player1") << 0;
        // "pl1 = Ann" is written back as "pl1=Ann": a write that must be done.
        QTest::newRow("at pl1") << QByteArray("[sets]\r\npl1 = Ann\r\nnabor=2\r\n") << 0 << false
                                << QStringLiteral("Ann") << QStringLiteral("Player1") << 0;
        // Item 4 is selected, but the game's set stays A, as that step follows the write.
        QTest::newRow("at nabor") << QByteArray("[sets]\r\nnabor=9\r\n") << 0 << false
                                  << QStringLiteral("Player1") << QStringLiteral("Player1") << 4;
    }

    void failedWriteAtStartUpEndsTheReading()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, skill);
        QFETCH(bool, hard);
        QFETCH(QString, name);
        QFETCH(QString, mirrored);
        QFETCH(int, nabor);
        // Does without start(), because the modes are changed between writing the file and
        // creating the window.
        fx = std::make_unique<FormFixture>();
        writeBytes(iniPath(), stored);
        // Neither the folder nor the file may be written by the player.
        setMode(iniPath(), 0444);
        // The folder's mode bars a new file or a rename into place, the file's own mode a write in
        // place.
        QVERIFY(::chmod(QFile::encodeName(fx->dir.path()).constData(), 0555) == 0);
        ErrorBoxWatcher boxes;
        {
            // Only the start-up runs without root's rights; they are back when the block ends, for
            // the checks and the chmod calls below.
            AsOrdinaryUser user;
            if (folderTakesNewFiles(fx->dir.path()))
                QSKIP("a read-only folder still takes new files for this user");
            w = fx->create();
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(boxes.texts(),
                 QStringList{ QStringLiteral("Unable to write to ") + iniPath() + QLatin1Char('.') });
        QCOMPARE(selectedItem(ui::radioGroup(w, "skill")), skill);
        QCOMPARE(ui::settingsOf(w).hardMode(), hard);
        QVERIFY(ui::radioButton(w, "RadioButton1")->isChecked() &&
                !ui::radioButton(w, "RadioButton2")->isChecked()); // col was not read
        QCOMPARE(ui::settingsOf(w).playerCount(), 1);
        // In the pl1 row Edit1 has Ann while Edit3 still has Player1: the failed write falls
        // between the two.
        QCOMPARE(ui::edit(w, "Edit1")->text(), name);
        QCOMPARE(ui::edit(w, "Edit3")->text(), mirrored);
        QCOMPARE(selectedItem(ui::radioGroup(w, "nabor")), nabor);
        QCOMPARE(ui::settingsOf(w).setLetter(), 'A');
        // The failed correction must not leave a shortened or half-written file behind.
        QCOMPARE(fileBytes(iniPath()), stored);
        QVERIFY(!QFile::exists(fx->path(QStringLiteral("score.dat")))); // the records half did not run
        // Both modes are put back, so that the last click can save.
        QVERIFY(::chmod(QFile::encodeName(fx->dir.path()).constData(), 0755) == 0);
        setMode(iniPath(), 0644);
        // The window works: a click reaches its handler and the file.
        QTest::mouseClick(ui::radioGroup(w, "skill")->item(skill == 1 ? 0 : 1), Qt::LeftButton);
        QCOMPARE(boxes.texts().size(), 1);
        // The click went to the item not selected, so there was a change to write: hard=0 where
        // the row ended at item 1, hard=1 elsewhere.
        QVERIFY(fileBytes(iniPath()).contains(skill == 1 ? "hard=0\r\n" : "hard=1\r\n"));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
