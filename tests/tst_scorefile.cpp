// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// score.dat's byte layout, names, places of a slot, and the file accesses with their error texts.
#include "platform/files/appdir.h"
#include "platform/files/fileio.h"
#include "platform/process/errors.h"
#include "records/scorefile.h"
#include "support/filetools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Builds what a case needs inside the temporary folder and returns the path to use.
using Setup = std::function<QString(const QString &dir)>;
// A custom type needs this to be a QTest column: addColumn and QFETCH carry values through Qt's
// metatype system.
Q_DECLARE_METATYPE(Setup)

namespace
{

// Puts raw bytes into the stored form of a name, with no encoding step as in pex::copyName12, so a
// case can store bytes that no typed name would give. Input shorter than twelve bytes is filled up
// with zeros, longer input is cut: "Bob" becomes 42 6f 62 and nine zeros.
std::array<char, 12> name12(const QByteArray &bytes)
{
    std::array<char, 12> out{};
    std::copy(bytes.begin(), bytes.begin() + std::min<qsizetype>(bytes.size(), 12), out.begin());
    return out;
}

// A process-wide resource limit, lowered for one scope.
struct LowerLimit {
    int resource;
    rlimit saved{};
    // Only the soft limit changes. The hard limit stays as it was, so an unprivileged process can
    // still raise the soft one again in the destructor.
    LowerLimit(int res, rlim_t soft) : resource(res)
    {
        getrlimit(resource, &saved);
        rlimit low = saved;
        low.rlim_cur = soft;
        setrlimit(resource, &low);
    }
    ~LowerLimit() { setrlimit(resource, &saved); }
};

} // namespace

// The cases of one run share the temporary folder, so a file written by one is still there for the
// next. Cases that depend on a folder's exact contents make a QTemporaryDir of their own.
class TestScoreFile : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    void defaultRecordIsTheReferenceFile()
    {
        const QByteArray reference =
            fileBytes(QStringLiteral(PEXILON_SOURCE_DIR "/tests/data/score_default.dat"));
        // Ten slots of five places, each place a 12-byte name and a 4-byte count, make 10 * 5 * 16
        // = 800 bytes; the trailer adds 4.
        QCOMPARE(reference.size(), 804);
        QCOMPARE(pex::scoreRecordBytes(pex::defaultScoreRecord()), reference);
    }

    void layoutIsLittleEndianAtTheSlotOffsets()
    {
        // Difficulty "Усложнено", picture set "Программы", place 3: 400 + 320 + 32.
        pex::TScoreRecord r;
        // The slot index here is 9: slots are 80 bytes apart, so slot 9 begins at 720, and its
        // third place, two entries of 16 bytes further, at 752.
        pex::TScoreEntry &e = r.Table.Slots[pex::slotIndex(true, 4)].Places[2];
        e.Name = name12(QByteArray("\xc2\xe0\xf1\xff", 4));
        e.MissCount = -5;
        r.Trailer = 0x01020307;
        const QByteArray bytes = pex::scoreRecordBytes(r);
        QCOMPARE(bytes.size(), 804);
        // The name takes the first 12 bytes of the entry, then comes the count with its lowest
        // byte first: -5 is 0xfffffffb, stored as fb ff ff ff.
        QCOMPARE(bytes.mid(752, 16).toHex(' '),
                 QByteArray("c2 e0 f1 ff 00 00 00 00 00 00 00 00 fb ff ff ff"));
        QCOMPARE(bytes.mid(800).toHex(' '), QByteArray("07 03 02 01"));
        // All the other bytes must be zero: four name bytes, four count bytes and four trailer
        // bytes are set, none of them zero, which leaves 792. This also pins that a freshly
        // declared record is all zeros, not the default record.
        QCOMPARE(bytes.count('\0'), 804 - 4 - 4 - 4);
        QCOMPARE(pex::scoreRecordBytes(pex::scoreRecordFromBytes(bytes)), bytes);
    }

    void shortBytesReadAsZeros_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("trailer");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("table only") << 800 << 0;
        QTest::newRow("three trailer bytes") << 803 << 0x030201;
        QTest::newRow("one byte too many") << 805 << 0x04030201;
    }
    void shortBytesReadAsZeros()
    {
        QFETCH(int, size);
        QFETCH(int, trailer);
        // The table comes from the default record, followed by five trailer bytes, one more than a
        // record holds. Cut to 803, the trailer keeps 01 02 03 and reads as 0x030201; at 805 the
        // fifth byte is ignored and the trailer is 0x04030201.
        QByteArray file = pex::scoreRecordBytes(pex::defaultScoreRecord()).left(800) +
                          QByteArray("\x01\x02\x03\x04\x05", 5);
        file.truncate(size);
        const pex::TScoreRecord r = pex::scoreRecordFromBytes(file);
        QCOMPARE(r.Trailer, trailer);
        // What was in the file must survive a round trip, and what it lacked must be zeros. With
        // size 805 the second check looks past the end of the record, finds an empty rest and
        // expects a count of 0.
        QCOMPARE(pex::scoreRecordBytes(r).left(qMin(size, 804)), file.left(804));
        QCOMPARE(pex::scoreRecordBytes(r).mid(size).count('\0'), qMax(0, 804 - size));
    }

    void slotIndex_data()
    {
        QTest::addColumn<bool>("hard");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("offset");
        // The offset is 400 for the harder difficulty plus 80 for each picture set: hard with set
        // 2 gives 400 + 160 = 560, which is slot 7.
        QTest::newRow("Легко, Игры") << false << 0 << 0;
        QTest::newRow("Легко, Программы") << false << 4 << 320;
        QTest::newRow("Усложнено, Игры") << true << 0 << 400;
        QTest::newRow("Усложнено, Цвета") << true << 2 << 560;
        QTest::newRow("Усложнено, Программы") << true << 4 << 720;
        // No picture set selected: the game plays "Игры", so its slot is the one.
        QTest::newRow("Легко, none") << false << -1 << 0;
        QTest::newRow("Усложнено, none") << true << -1 << 400;
    }
    void slotIndex()
    {
        QFETCH(bool, hard);
        QFETCH(int, set);
        QFETCH(int, offset);
        pex::TScoreRecord r;
        // A count of -1 is four ff bytes, which occur nowhere else in a zeroed record, so
        // searching for them finds where the slot lies in the file. The count follows the 12 name
        // bytes of the first place, hence offset + 12.
        r.Table.Slots[pex::slotIndex(hard, set)].Places[0].MissCount = -1;
        QCOMPARE(pex::scoreRecordBytes(r).indexOf(QByteArray(4, '\xff')), offset + 12);
    }

    void copyName12_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("empty") << "" << QByteArray("000000000000000000000000");
        QTest::newRow("Latin") << "Ann" << QByteArray("416e6e000000000000000000");
        QTest::newRow("Cyrillic") << "Вася" << QByteArray("c2e0f1ff0000000000000000");
        // A name of twelve characters fills the field completely. Whoever reads it back must stop
        // at twelve bytes and not look for a terminator.
        QTest::newRow("twelve, no terminator") << "ABCDEFGHIJKL" << QByteArray("4142434445464748494a4b4c");
        // One character takes one byte, as in Windows-1251. The letter "ё" is b8 there, outside
        // the run of the other letters, so it shows that the encoding goes by a table and not by
        // adding a constant.
        QTest::newRow("thirteen, first twelve") << "Абвгдеёжзийк!" << QByteArray("c0e1e2e3e4e5b8e6e7e8e9ea");
        // The euro sign has a place in Windows-1251, 88, and is kept; "ë" and the smiley have none
        // and become 3f.
        QTest::newRow("unmappable become ?") << "Zoë€☺" << QByteArray("5a6f3f883f00000000000000");
        // The emoji is two UTF-16 units in a QString. Converting unit by unit would give two
        // question marks and push the "b" one byte along.
        QTest::newRow("one ? for an emoji") << "a😀b" << QByteArray("613f62000000000000000000");
    }
    void copyName12()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, hex);
        const auto bytes = pex::copyName12(name);
        QCOMPARE(QByteArray(bytes.data(), 12).toHex(), hex);
    }

    void nameText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("default, spaces kept") << QByteArray("Player      ") << "Player      ";
        QTest::newRow("Cyrillic then zeros") << QByteArray("\xc2\xe0\xf1\xff", 4) << "Вася";
        // The length is passed because the literal has a zero inside; without it the array would
        // end at "Bob" and the bytes after the zero would never be tested.
        QTest::newRow("up to the first zero") << QByteArray("Bob\0xyz", 7) << "Bob";
        QTest::newRow("all twelve without terminator") << QByteArray("ABCDEFGHIJKL") << "ABCDEFGHIJKL";
        QTest::newRow("all zeros") << QByteArray() << "";
        // Any bytes are a name, but control characters would draw stray glyphs or a second line
        // between the records' rows: they show as nothing.
        QTest::newRow("line breaks and tabs") << QByteArray("Bo\r\nb\tX") << "BobX";
        // Only the escape byte and the delete byte vanish. The printable rest of the sequence,
        // "[2J", stays in the name.
        QTest::newRow("escape and delete") << QByteArray("\x1b[2JAnn\x7f", 8) << "[2JAnn";
        QTest::newRow("only control characters") << QByteArray("\x01\x02\x03\x1f") << "";
    }
    void nameText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        QCOMPARE(pex::nameText(name12(stored)), shown);
    }

    void enterResult_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("misses");
        QTest::addColumn<int>("place");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("98 into a new slot")
            << QList<int>{ 99, 99, 99, 99, 99 } << 98 << 1 << QList<int>{ 98, 99, 99, 99, 99 };
        QTest::newRow("equal goes below")
            << QList<int>{ 10, 20, 20, 30, 40 } << 20 << 4 << QList<int>{ 10, 20, 20, 20, 30 };
        // A tie at each place goes below it: at the top, in the middle, at the fifth (then it is
        // sixth, no place); fewer than the first takes the first.
        QTest::newRow("fewer than place 1")
            << QList<int>{ 10, 20, 30, 40, 50 } << 9 << 1 << QList<int>{ 9, 10, 20, 30, 40 };
        QTest::newRow("equal to place 1")
            << QList<int>{ 10, 20, 30, 40, 50 } << 10 << 2 << QList<int>{ 10, 10, 20, 30, 40 };
        QTest::newRow("equal to place 3")
            << QList<int>{ 10, 20, 30, 40, 50 } << 30 << 4 << QList<int>{ 10, 20, 30, 30, 40 };
        QTest::newRow("equal to place 4")
            << QList<int>{ 10, 20, 30, 40, 50 } << 40 << 5 << QList<int>{ 10, 20, 30, 40, 40 };
        QTest::newRow("more than place 5")
            << QList<int>{ 10, 20, 30, 40, 50 } << 51 << 0 << QList<int>{ 10, 20, 30, 40, 50 };
        QTest::newRow("all five tied")
            << QList<int>{ 7, 7, 7, 7, 7 } << 7 << 0 << QList<int>{ 7, 7, 7, 7, 7 };
        QTest::newRow("equal to place 5")
            << QList<int>{ 10, 20, 30, 40, 50 } << 50 << 0 << QList<int>{ 10, 20, 30, 40, 50 };
        QTest::newRow("last place") << QList<int>{ 10, 20, 30, 40, 50 } << 49 << 5
                                    << QList<int>{ 10, 20, 30, 40, 49 };
        // Compared as signed numbers: a negative count stays above any result.
        QTest::newRow("signed") << QList<int>{ -7, 3, -1, INT_MAX, INT_MIN } << 0 << 2
                                << QList<int>{ -7, 0, 3, -1, INT_MAX };
        // A result must be strictly fewer than a stored count to take its place, so even the best
        // possible result, 0, finds none in a slot full of zeros.
        QTest::newRow("zeros take nothing")
            << QList<int>{ 0, 0, 0, 0, 0 } << 0 << 0 << QList<int>{ 0, 0, 0, 0, 0 };
    }
    void enterResult()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, misses);
        QFETCH(int, place);
        QFETCH(QList<int>, after);
        pex::TScoreSlot slot;
        // Each place gets its own name, so a count that moves down without its name is noticed, as
        // are two entries with equal counts that change order.
        for (int p = 0; p < 5; ++p) {
            slot.Places[p].Name = pex::copyName12(QStringLiteral("n%1").arg(p + 1));
            slot.Places[p].MissCount = before[p];
        }
        // The place returned counts from 1, and 0 means no place. The new entry goes in at the
        // first count greater than the result, even when the slot isn't sorted: 0 into -7, 3, -1,
        // INT_MAX, INT_MIN stops at the 3, place 2, and INT_MIN drops out although it is the
        // smallest.
        QCOMPARE(pex::enterResult(slot, misses, pex::copyName12(QStringLiteral("new"))), place);
        QList<int> counts;
        QStringList names;
        for (const pex::TScoreEntry &e : slot.Places) {
            counts << e.MissCount;
            names << pex::nameText(e.Name);
        }
        QCOMPARE(counts, after);
        QStringList expectedNames{ "n1", "n2", "n3", "n4", "n5" };
        // The same move on the list of names: for place 4, "new" goes in at index 3, "n4" moves to
        // the fifth place and "n5" is lost. For place 0 the slot must stay exactly as it was.
        if (place > 0) {
            expectedNames.insert(place - 1, QStringLiteral("new"));
            expectedNames.removeLast();
        }
        QCOMPARE(names, expectedNames);
    }

    // Any other system error has its number in the text, and the system's words for it: a number
    // alone tells the player nothing.
    void otherErrorsGiveTheirNumber()
    {
        // The words are the system's own for that errno value, so these expectations hold for
        // Linux with untranslated messages.
        QCOMPARE(pex::fileErrorText(EIO, QStringLiteral("/x/score.dat")),
                 QStringLiteral("I/O error 5 (Input/output error)"));
        QCOMPARE(pex::fileErrorText(EXDEV, QStringLiteral("/x/score.dat")),
                 QStringLiteral("I/O error 18 (Invalid cross-device link)"));
    }

    void fileExistsOnlyForFiles()
    {
        QVERIFY(!pex::fileExists(tmp.filePath("missing")));
        QDir(tmp.path()).mkdir("folder");
        // A folder of that name doesn't count as a file, though something exists at the path.
        QVERIFY(!pex::fileExists(tmp.filePath("folder")));
        writeBytes(tmp.filePath("file"), "x");
        QVERIFY(pex::fileExists(tmp.filePath("file")));
    }

    void failuresHaveTheirTexts_data()
    {
        // The column holds a function and not a path because the data function runs before the
        // test function has made the row's temporary folder. The test function calls it with that
        // folder.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("text");
        const Setup missing = [](const QString &d) { return d + "/score.dat"; };
        // Opening a file fails with ENOENT both when the file is missing and when its folder is.
        // The texts differ, so the error number alone can't decide between them.
        const Setup missingFolder = [](const QString &d) { return d + "/nowhere/score.dat"; };
        // A plain file stands where the path needs a folder, which the system reports as ENOTDIR.
        const Setup underFile = [](const QString &d) {
            writeBytes(d + "/plain", "x");
            return d + "/plain/score.dat";
        };
        const Setup folder = [](const QString &d) {
            QDir(d).mkdir("score.dat");
            return d + "/score.dat";
        };
        // A link that points to itself: following it never arrives at a file, and the system gives
        // up with ELOOP.
        const Setup loop = [](const QString &d) {
            QFile::link(d + "/score.dat", d + "/score.dat");
            return d + "/score.dat";
        };
        // 300 characters are more than the 255 bytes that common Linux file systems allow for one
        // name.
        const Setup longName = [](const QString &d) { return d + "/" + QString(300, 'x'); };
        QTest::newRow("read, no file") << missing << "read"
                                       << "File not found";
        QTest::newRow("read, no folder") << missingFolder << "read"
                                         << "Invalid filename";
        QTest::newRow("read, folder is a file") << underFile << "read"
                                                << "Invalid filename";
        QTest::newRow("read, name too long") << longName << "read"
                                             << "Invalid filename";
        // Linux lets a folder be opened for reading and fails only at the read itself, so this row
        // needs the error text from the read as well as from the open.
        QTest::newRow("read, a folder") << folder << "read"
                                        << "File access denied";
        QTest::newRow("read, link loop")
            << loop << "read" << QStringLiteral("Too many levels of symbolic links");
        QTest::newRow("write, no folder") << missingFolder << "write"
                                          << "Invalid filename";
        QTest::newRow("write, a folder") << folder << "write"
                                         << "File access denied";
        // The device can be opened, but writing to it fails with ENOSPC, so a full disk can be
        // tested without filling one. The row ignores its temporary folder.
        QTest::newRow("write, full device")
            << Setup([](const QString &) { return QStringLiteral("/dev/full"); }) << "write"
            << "Disk full";
        QTest::newRow("replace, no folder") << missingFolder << "replace"
                                            << "Invalid filename";
        QTest::newRow("replace, folder is a file") << underFile << "replace"
                                                   << "Invalid filename";
        QTest::newRow("replace, a folder") << folder << "replace"
                                           << "File access denied";
        QTest::newRow("replace, link loop")
            << loop << "replace" << QStringLiteral("Too many levels of symbolic links");
    }
    void failuresHaveTheirTexts()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, access);
        QFETCH(QString, text);
        // Each row has a new folder, so the links, folders and plain files made by one setup can't
        // change the outcome of another.
        QTemporaryDir dir;
        const QString path = setup(dir.path());
        char buffer[804];
        const QByteArray data(804, 'd');
        QString got;
        // Here the helper only catches the error and hands back its text. No error gives an empty
        // string, which would differ from every text in the table.
        if (access == "read")
            got = errorOf([&] { pex::readFile(path, buffer); });
        else if (access == "write")
            got = errorOf([&] { plainWriteFile(path, data); });
        else
            got = errorOf([&] { pex::replaceFile(path, data); });
        QCOMPARE(got, text);
        // A failed replace leaves nothing behind in the folder.
        if (access == "replace" && QFileInfo(path).dir().exists())
            QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Hidden | QDir::Files).filter(".score.dat"),
                     QStringList());
    }

    void tooManyOpenFiles()
    {
        // The file has to be written before the limit is lowered, as writing it takes a descriptor
        // too.
        writeBytes(tmp.filePath("score.dat"), QByteArray(804, 'x'));
        // The lowest free descriptor becomes the limit, so the next open finds none.
        const int probe = ::open("/dev/null", O_RDONLY);
        // This also catches a failed open, which gives -1. Numbers 0 to 2 are the standard
        // streams, so a limit that low would mean one of them was closed.
        QVERIFY(probe > 2);
        ::close(probe);
        char buffer[804];
        QString got;
        {
            // Descriptors must be below the limit, and open gives the lowest free one. If the
            // probe was 7, then 0 to 6 are taken, and with a limit of 7 none is left. The scope
            // ends before the comparison, so reporting a failure doesn't run under the limit.
            LowerLimit limit(RLIMIT_NOFILE, rlim_t(probe));
            got = errorOf([&] { pex::readFile(tmp.filePath("score.dat"), buffer); });
        }
        QCOMPARE(got, QStringLiteral("Too many open files"));
    }

    void shortReadKeepsWhatItRead()
    {
        writeBytes(tmp.filePath("short.dat"), "abc");
        char buffer[6] = { 0, 0, 0, 0, 0, 0 };
        QCOMPARE(errorOf([&] { pex::readFile(tmp.filePath("short.dat"), buffer); }),
                 QStringLiteral("Read beyond end of file"));
        // The three bytes read are in the buffer although the call failed, and the rest is
        // untouched. A caller that zeroes its buffer first can therefore use a short file as its
        // bytes followed by zeros.
        QCOMPARE(QByteArray(buffer, 6), QByteArray("abc\0\0\0", 6));
        // Exactly as many bytes as asked for, or more, is no failure.
        char three[3];
        QCOMPARE(errorOf([&] { pex::readFile(tmp.filePath("short.dat"), three); }), QString());
        QCOMPARE(QByteArray(three, 3), QByteArray("abc"));
    }

    void replaceIsAllOrNothing()
    {
        // A file-size limit of 100 bytes makes the write of 804 bytes stop part of the way through,
        // as a full disk would.
        const QString path = tmp.filePath("score.dat");
        QByteArray old = pex::scoreRecordBytes(pex::defaultScoreRecord());
        // Makes the file differ from the default record, so a file that was reset to defaults
        // can't pass for one left alone.
        old[800] = 7;
        writeBytes(path, old);
        QString replaced, written;
        {
            // By default, this signal ends the process when a write goes past the file-size limit.
            // With it ignored, the write fails with EFBIG instead and the error can be checked.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            LowerLimit limit(RLIMIT_FSIZE, 100);
            replaced = errorOf([&] { pex::replaceFile(path, QByteArray(804, 'n')); });
            written = errorOf([&] { plainWriteFile(tmp.filePath("plain.dat"), QByteArray(804, 'n')); });
            std::signal(SIGXFSZ, previous);
        }
        QCOMPARE(replaced, QStringLiteral("Disk full"));
        QCOMPARE(fileBytes(path), old);
        // The filter keeps names that contain ".score.dat" with the leading dot. The file itself,
        // "score.dat", doesn't match, so only a leftover temporary file would show up.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Hidden | QDir::Files).filter(".score.dat"), QStringList());
        // The plain write, by contrast, leaves what it got to write.
        QCOMPARE(written, QStringLiteral("Disk full"));
        QCOMPARE(fileBytes(tmp.filePath("plain.dat")), QByteArray(100, 'n'));
    }

    void changedBytesWritesOnlyTheDifference_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("updated");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("one slot") << QByteArray("aaaaBBBBcccc") << QByteArray("aaaaXXXXcccc") << 4
                                  << QByteArray("XXXX");
        QTest::newRow("same") << QByteArray("abc") << QByteArray("abc") << -1 << QByteArray();
        QTest::newRow("longer old: tail goes by the length")
            << QByteArray("abcdef") << QByteArray("abc") << -1 << QByteArray();
        QTest::newRow("shorter old: the rest is written")
            << QByteArray("abc") << QByteArray("abXdef") << 2 << QByteArray("Xdef");
        QTest::newRow("empty old") << QByteArray() << QByteArray("abc") << 0 << QByteArray("abc");
    }
    void changedBytesWritesOnlyTheDifference()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, updated);
        QFETCH(int, offset);
        QFETCH(QByteArray, written);
        // The patch has two parts: the bytes to write at an offset, and the length the file must
        // have afterwards. Writes alone can't shorten a file, so "abcdef" to "abc" needs no write,
        // only length 3.
        const pex::Patch patch = pex::changedBytes(old, updated);
        QCOMPARE(patch.length, updated.size());
        // An offset of -1 in the table stands for no write at all, and then there is no first
        // element to look at.
        QCOMPARE(int(patch.writes.size()), offset < 0 ? 0 : 1);
        if (offset >= 0) {
            QCOMPARE(patch.writes[0].offset, offset);
            QCOMPARE(patch.writes[0].bytes, written);
        }
    }

    // A writable score.dat in a folder that takes no new file: saved in place, the same file, the
    // length set to 804 bytes whatever it was.
    void saveInAFolderThatRefusesNewFiles_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("804 bytes") << 804;
        QTest::newRow("800 bytes") << 800;
        QTest::newRow("900 bytes") << 900;
    }
    void saveInAFolderThatRefusesNewFiles()
    {
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString folder = reachableFolder(dir, QStringLiteral("game"), 0777);
        const QString path = folder + QStringLiteral("/score.dat");
        QByteArray old = pex::scoreRecordBytes(pex::defaultScoreRecord());
        // Shorter sizes lose the trailer, which then reads as 0. For 900 bytes, 96 bytes of 05
        // follow the record and must be gone after the save.
        old.resize(size, '\x05');
        writeBytes(path, old);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        // Without write permission on the folder no file can be created, renamed or removed in it,
        // while the file's own 0666 still lets its contents be changed.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        struct stat before;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
        pex::TScoreRecord r = pex::scoreRecordFromBytes(old);
        r.Table.Slots[7].Places[0].MissCount = 3;
        QString error;
        {
            AsOrdinaryUser user;
            // Permission bits don't stop root, for one, so the folder is tried out first. Without
            // this check the save could put a new file in place of the old one and the inode
            // comparison would fail for no fault of the save.
            if (folderTakesNewFiles(folder))
                QSKIP("a read-only folder still takes new files for this user");
            error = errorOf([&] { pex::saveScoreFile(path, r); });
        }
        QCOMPARE(error, QString());
        QCOMPARE(fileBytes(path), pex::scoreRecordBytes(r));
        struct stat after;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
        // A replacement would be another file with its own inode; the same number shows that the
        // old file was written to.
        QCOMPARE(after.st_ino, before.st_ino);
        // In place, and without a lock file: the folder takes no new file.
        QCOMPARE(QDir(folder).entryList(QDir::Hidden | QDir::Files),
                 QStringList{ QStringLiteral("score.dat") });
    }

    // Another copy that holds the lock (half-way through its save; another open file of the lock
    // file locks out this one as another process would): a save waits for it, and when it never
    // ends, fails as a file locked by another process does, leaving the file as it was. Reading goes
    // on regardless. A lock of the folder itself, which anyone who may read it can take, holds
    // nothing up.
    void saveWhileAnotherHoldsTheLock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("score.dat"));
        const QByteArray old = pex::scoreRecordBytes(pex::defaultScoreRecord());
        writeBytes(path, old);
        const int folderLock = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folderLock >= 0);
        QVERIFY(::flock(folderLock, LOCK_EX) == 0);
        // This save writes the same bytes again, so the file still equals the old contents below.
        // It also leaves the lock file in the folder, which the next open relies on, since that
        // open doesn't create it.
        QCOMPARE(errorOf([&] { pex::saveScoreFile(path, pex::scoreRecordFromBytes(old)); }), QString());
        ::close(folderLock);
        const int other =
            ::open(QFile::encodeName(dir.filePath(QLatin1String(pex::LockFileName))).constData(),
                   O_RDWR | O_CLOEXEC);
        QVERIFY(other >= 0);
        // Zeroed start and length mean the whole file, and a zero process id is required for this
        // kind of lock.
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // The lock belongs to the open file description, not to the process. An ordinary F_SETLK
        // lock would not conflict with others taken by the same process, and the saves below would
        // go through.
        QVERIFY(::fcntl(other, F_OFD_SETLK, &fl) == 0);
        pex::TScoreRecord r = pex::defaultScoreRecord();
        r.Trailer = 9;
        QString saved, updated, load;
        pex::TScoreRecord loaded;
        {
            const pex::UseDataFiles files(pex::DataFiles{ dir.path(), std::chrono::milliseconds(150) });
            saved = errorOf([&] { pex::saveScoreFile(path, r); });
            // The callback changes nothing but returns true, which asks for a write, so the update
            // too must fail while the lock is held.
            updated =
                errorOf([&] { pex::updateScoreFile(path, [](pex::TScoreRecord &, bool) { return true; }); });
            load = errorOf([&] { pex::loadScoreFile(path, loaded); });
        }
        QCOMPARE(saved, QStringLiteral("File access denied: ") + path);
        QCOMPARE(updated, QStringLiteral("File access denied: ") + path);
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(load, QString());
        QCOMPARE(pex::scoreRecordBytes(loaded), old);

        // A lock released while the save waits: the save goes ahead.
        std::thread release([other] {
            // Closing the only descriptor of that open file releases its lock, so the save, begun
            // in the meantime, can get it after about 50 milliseconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::close(other);
        });
        const QString later = errorOf([&] { pex::saveScoreFile(path, r); });
        // The join comes before any comparison: a failed QCOMPARE returns from the function, and
        // destroying a thread that is still joinable ends the whole program.
        release.join();
        QCOMPARE(later, QString());
        QCOMPARE(fileBytes(path), pex::scoreRecordBytes(r));
    }

    // An update reads the file as it is now: its bytes (a short file's bytes, then zeros), or, when
    // there is nothing to read, zeros and fromFile false. Nothing is written unless asked.
    void updateReadsTheFileAfresh_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("fromFile");
        QByteArray distinct = pex::scoreRecordBytes(pex::defaultScoreRecord());
        // Two bytes are changed, the first of the trailer and the second of the first place's
        // count, so the record can't be mistaken for the default one.
        distinct[800] = 7;
        distinct[13] = 5;
        QTest::newRow("whole") << distinct << true;
        QTest::newRow("short") << distinct.left(803) << true;
        // Empty but not null: the file exists with no bytes. The null array in the next row means
        // no file is made. The two look alike in a comparison, so the test function asks isNull.
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("missing") << QByteArray() << false;
    }
    void updateReadsTheFileAfresh()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, fromFile);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("score.dat"));
        if (!file.isNull())
            writeBytes(path, file);
        const QString was = whatIsAt(path);
        QByteArray seen;
        // Starts with the wrong answer, so the case fails if the callback is never called.
        bool seenFromFile = !fromFile;
        pex::updateScoreFile(path, [&](pex::TScoreRecord &record, bool f) {
            seen = pex::scoreRecordBytes(record);
            seenFromFile = f;
            return false;
        });
        QCOMPARE(seenFromFile, fromFile);
        // Pads to 804 bytes with zeros: 803 bytes get one, an empty or missing file gets all 804.
        // A missing file is therefore offered to the callback as zeros, not as the default record.
        QCOMPARE(seen, file.leftJustified(804, '\0', true));
        QCOMPARE(whatIsAt(path), was);
    }

    void replaceKeepsRightsAndLinks()
    {
        const QString target = tmp.filePath("real.dat");
        const QString link = tmp.filePath("linked.dat");
        writeBytes(target, "old");
        // Differs from the 0644 that a new file gets under the common mask 022, so keeping 0640
        // shows that the rights were carried over from the old file.
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
        QVERIFY(QFile::link(target, link));
        // The path given is the link. Renaming a new file onto it would turn the link into a plain
        // file and leave the target with "old".
        pex::replaceFile(link, "new content");
        QCOMPARE(fileBytes(target), QByteArray("new content"));
        QVERIFY(QFileInfo(link).isSymLink());
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
        // A new file gets the usual rights of a new file.
        const mode_t mask = ::umask(022);
        pex::replaceFile(tmp.filePath("fresh.dat"), "x");
        ::umask(mask);
        QVERIFY(::stat(QFile::encodeName(tmp.filePath("fresh.dat")).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), 0644);
    }
};

// Runs the cases with a core application only, so no display is needed. The class is declared in a
// source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestScoreFile)
#include "tst_scorefile.moc"
