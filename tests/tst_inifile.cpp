// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The INI file: what a read finds, the bytes a write leaves, and writes that cannot be done.
#include "platform/files/cp1251.h"
#include "platform/files/inifile.h"
#include "platform/process/errors.h"
#include "support/filetools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using pex::IniFile;
namespace ini = pex::ini;

namespace
{

// A key as the program reads it at start-up: the file's bytes as readBytes() gives them, the value
// findValue() finds there, taken as text or parsed by parseInteger(), the default where any of it
// fails (a boolean is an integer with the default 0 or 1, true when not 0).
QString storedText(const IniFile &f, const char *section, const char *key, const QString &defaultValue)
{
    // A key that is present but empty gives an empty text, not the default: only a missing key
    // makes raw empty. The file is read anew on each call, so a test can change it between two
    // calls.
    const auto raw = ini::findValue(f.readBytes(), section, key);
    return raw ? pex::fromCp1251(*raw) : defaultValue;
}
int storedInteger(const IniFile &f, const char *section, const char *key, int defaultValue)
{
    const auto raw = ini::findValue(f.readBytes(), section, key);
    // Two different failures end in the same default: no such key, and a value that is no integer.
    // For example k=yes with default 5 gives 5, just as a missing k does.
    return raw ? ini::parseInteger(*raw).value_or(defaultValue) : defaultValue;
}
bool storedBool(const IniFile &f, const char *section, const char *key, bool defaultValue)
{
    // The default passes through the integer path as 1 or 0, so an unparsable value gives it back
    // unchanged. Negative numbers count as true: -3 differs from 0.
    return storedInteger(f, section, key, defaultValue ? 1 : 0) != 0;
}

// Limits the size of any file this process writes, as a full disk would: the write past the limit
// fails. (The signal that would end the process at that point is ignored.)
class FileSizeLimit
{
public:
    // The limit holds for the whole process and for the lifetime of the object, so tests keep it
    // in a narrow block and compare results after that block. Otherwise a test log that goes to a
    // file would be cut off too.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ kills the process. Once it is ignored, the write past the limit
        // returns an error instead, which is the path under test. The destructor puts back the
        // limit but not the signal's handling.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // The copy keeps the hard limit, and only the soft one is lowered. An unprivileged process
        // may raise its soft limit again up to the hard one, so the destructor can undo the change
        // without special rights.
        rlimit l = old_;
        l.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

// How many of this process's open files are the given file.
int openHandlesOn(const QString &path)
{
    // The links in /proc/self/fd hold resolved paths, so the path is resolved as well before the
    // comparison; a temporary folder reached through a symbolic link would otherwise never match.
    // For a file that does not exist the result is empty, which the loop treats as no match.
    const QString target = QFileInfo(path).canonicalFilePath();
    int n = 0;
    for (const QFileInfo &fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (!target.isEmpty() && fd.symLinkTarget() == target)
            ++n;
    return n;
}

// Every state a kill can leave while the update runs on a file that holds `file`: the system writes
// a page at a time and a killed process ends between pages, so a state follows each page-sized piece
// of each write (ascending, or descending for a back-to-front write), and the new length.
QList<QByteArray> statesDuring(QByteArray file, const pex::Patch &patch)
{
    // The untouched file is the first state: a kill may come before the first write.
    QList<QByteArray> states{ file };
    const qint64 page = patch.pageSize;
    for (const pex::PatchWrite &w : patch.writes) {
        QList<QPair<qint64, qint64>> pieces;
        // Pieces are cut at multiples of the page size counted from the start of the file, not
        // from the start of the write. With 8-byte pages, 12 bytes written at offset 5 give the
        // pieces 5 to 8, 8 to 16 and 16 to 17.
        for (qint64 at = w.offset; at < w.offset + w.bytes.size();) {
            const qint64 end = qMin(w.offset + w.bytes.size(), (at / page + 1) * page);
            pieces.append({ at, end });
            at = end;
        }
        // Only the order of the pieces changes; the bytes in each stay the same. The order matters
        // when a tail moves towards the end of the file: going upwards would overwrite old lines
        // before their new copy exists further on.
        if (w.backToFront)
            std::reverse(pieces.begin(), pieces.end());
        for (const auto &[from, to] : pieces) {
            // A piece may end past the present end of the file, and in a back-to-front write it
            // may even start past it. The gap reads as zero bytes, as it does on a real file, and
            // the range replaced below must exist first.
            if (file.size() < to)
                file.resize(to, '\0');
            // from and to are offsets in the file, so the offset of the write is subtracted to
            // find the piece within its bytes.
            file.replace(from, to - from, w.bytes.mid(from - w.offset, to - from));
            states.append(file);
        }
    }
    // The new length is set after all the writes, which cuts off what is left of a longer old
    // file. This state comes last in the list, and the kill test relies on that when it compares
    // states.last() with the finished file.
    file.resize(patch.length, '\0');
    states.append(file);
    return states;
}

// The position of a key in this array is also its position in the result of settingValues(). The
// kill test uses it to leave out the key being written, so each key it changes must be listed
// here; otherwise its index would lie past the end of the list.
const QByteArrayView SettingKeys[] = { "hard", "col", "pl1", "pl2", "nabor" };

// What each key of the settings reads in a file, "-" for a missing one.
QByteArrayList settingValues(QByteArrayView file)
{
    // A missing key and an empty one must stay distinct, or a line lost in a half-done update
    // would look like an emptied value. The mark "-" works as long as no test file stores exactly
    // that as a value.
    QByteArrayList out;
    for (QByteArrayView key : SettingKeys)
        out << ini::findValue(file, "sets", key).value_or(QByteArray("-"));
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot of the same name with _data exists, it
// fills a table first and the test runs once per row, fetching columns by name, so column names
// and types must agree between the two. Some tests call the functions in pex::ini on bytes in
// memory, while the others go through IniFile on a real file in a temporary folder of their own.
class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The section asked for is "sets" in each row. The column found tells an empty value from a
    // missing key; where it is false, value is a filler that the test does not look at.
    void findsValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("plain") << QByteArray("[sets]\r\nhard=1\r\n") << QByteArray("hard") << true
                               << QByteArray("1");
        QTest::newRow("no file bytes") << QByteArray() << QByteArray("hard") << false << QByteArray();
        QTest::newRow("other key") << QByteArray("[sets]\r\ncol=1\r\n") << QByteArray("hard") << false
                                   << QByteArray();
        // Both the section name and the key match without regard to case, while the value comes
        // back as written.
        QTest::newRow("names in any case")
            << QByteArray("[SeTs]\r\nHARD=1\r\n") << QByteArray("hard") << true << QByteArray("1");
        // Blanks and tabs are dropped in five places here: around the brackets, inside them,
        // before the key, around the equals sign and after the value.
        QTest::newRow("blanks around") << QByteArray("  [ sets ]  \r\n\t hard \t=  7 \t\r\n")
                                       << QByteArray("hard") << true << QByteArray("7");
        QTest::newRow("empty value") << QByteArray("[sets]\r\npl1=\r\n") << QByteArray("pl1") << true
                                     << QByteArray("");
        // Quotes protect blanks at the ends of a value: the blanks inside them stay when the
        // quotes go. The writing side depends on this for names that begin or end with a blank.
        QTest::newRow("double quotes")
            << QByteArray("[sets]\r\npl1=\" Ann \"\r\n") << QByteArray("pl1") << true << QByteArray(" Ann ");
        QTest::newRow("single quotes")
            << QByteArray("[sets]\r\npl1='Ann'\r\n") << QByteArray("pl1") << true << QByteArray("Ann");
        // Stripping is done once, not repeated: of two quotes at each end, the inner one stays and
        // belongs to the value.
        QTest::newRow("only one pair of quotes") << QByteArray("[sets]\r\npl1=\"\"Ann\"\"\r\n")
                                                 << QByteArray("pl1") << true << QByteArray("\"Ann\"");
        QTest::newRow("unmatched quotes stay")
            << QByteArray("[sets]\r\npl1=\"Ann'\r\n") << QByteArray("pl1") << true << QByteArray("\"Ann'");
        // A single quote character is both the first and the last byte of the value. It must not
        // count as a pair, so stripping needs at least two bytes.
        QTest::newRow("lone quote stays")
            << QByteArray("[sets]\r\npl1=\"\r\n") << QByteArray("pl1") << true << QByteArray("\"");
        // The line is split at its first equals sign, and later ones belong to the value.
        QTest::newRow("equals sign in value")
            << QByteArray("[sets]\r\npl1=a=b\r\n") << QByteArray("pl1") << true << QByteArray("a=b");
        QTest::newRow("comment line")
            << QByteArray("[sets]\r\n ;hard=1\r\n") << QByteArray("hard") << false << QByteArray();
        QTest::newRow("comment, then the key")
            << QByteArray("[sets]\r\n;hard=1\r\nhard=0\r\n") << QByteArray("hard") << true << QByteArray("0");
        QTest::newRow("before the first section")
            << QByteArray("hard=1\r\n[sets]\r\ncol=0\r\n") << QByteArray("hard") << false << QByteArray();
        QTest::newRow("in another section")
            << QByteArray("[other]\r\nhard=1\r\n[sets]\r\n") << QByteArray("hard") << false << QByteArray();
        // The duplicates differ in case, yet the first line wins. A write must therefore change
        // the first one too, which writesBytes_data() checks.
        QTest::newRow("first of duplicate keys") << QByteArray("[sets]\r\nnabor=2\r\nNABOR=3\r\n")
                                                 << QByteArray("nabor") << true << QByteArray("2");
        // The search ends with the first section called sets. A key in a second section of the
        // same name is not found, even though the first one lacks it.
        QTest::newRow("only the first section of the name")
            << QByteArray("[sets]\r\ncol=1\r\n[sets]\r\nhard=1\r\n") << QByteArray("hard") << false
            << QByteArray();
        QTest::newRow("line without equals sign")
            << QByteArray("[sets]\r\nhard\r\n") << QByteArray("hard") << false << QByteArray();
        QTest::newRow("LF endings") << QByteArray("[sets]\nhard=1\ncol=1\n") << QByteArray("col") << true
                                    << QByteArray("1");
        QTest::newRow("no ending on last line")
            << QByteArray("[sets]\r\npl1=Ann") << QByteArray("pl1") << true << QByteArray("Ann");
        // The bytes come back undecoded; turning them into text is left to the caller, as
        // storedText() does with fromCp1251().
        QTest::newRow("cyrillic bytes") << QByteArray("[sets]\r\npl1=\xC8\xE2\xE0\xED\r\n")
                                        << QByteArray("pl1") << true << QByteArray("\xC8\xE2\xE0\xED");
        // This row and the next fix the bound from both sides: 3000 bytes are cut down to 2047,
        // and a value of exactly 2047 bytes comes back whole.
        QTest::newRow("cut at 2047") << QByteArray("[sets]\r\npl1=") + QByteArray(3000, 'x') + "\r\n"
                                     << QByteArray("pl1") << true << QByteArray(2047, 'x');
        QTest::newRow("2047 whole") << QByteArray("[sets]\r\npl1=") + QByteArray(2047, 'y') + "\r\n"
                                    << QByteArray("pl1") << true << QByteArray(2047, 'y');
    }

    void findsValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, key);
        QFETCH(bool, found);
        QFETCH(QByteArray, value);
        const auto got = ini::findValue(file, "sets", key);
        QCOMPARE(got.has_value(), found);
        // The value may be dereferenced only where a key was found. The comparison above returns
        // from the test on a mismatch, so found and got agree here.
        if (found)
            QCOMPARE(*got, value);
    }

    // For texts that are no integer the value column is a filler, since the test compares values
    // only where isInteger is true.
    void parsesIntegers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isInteger");
        QTest::addColumn<int>("value");
        QTest::newRow("0") << QByteArray("0") << true << 0;
        QTest::newRow("7") << QByteArray("7") << true << 7;
        QTest::newRow("-3") << QByteArray("-3") << true << -3;
        QTest::newRow("+4") << QByteArray("+4") << true << 4;
        QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
        QTest::newRow("0x1") << QByteArray("0x1") << true << 1;
        QTest::newRow("0X1f") << QByteArray("0X1f") << true << 31;
        // Hexadecimal digits are taken as a 32-bit pattern, so eight F digits give -1 and not an
        // overflow. The next row needs 33 bits and is refused.
        QTest::newRow("0xFFFFFFFF") << QByteArray("0xFFFFFFFF") << true << -1;
        QTest::newRow("0x100000000") << QByteArray("0x100000000") << false << 0;
        QTest::newRow("0x is two characters") << QByteArray("0x") << false << 0;
        QTest::newRow("0xg") << QByteArray("0xg") << false << 0;
        QTest::newRow("x1") << QByteArray("x1") << false << 0;
        QTest::newRow("empty") << QByteArray("") << false << 0;
        QTest::newRow("sign alone") << QByteArray("-") << false << 0;
        QTest::newRow("yes") << QByteArray("yes") << false << 0;
        // The whole text must be a number. A valid beginning is not enough, so 12abc is refused
        // rather than read as 12.
        QTest::newRow("12abc") << QByteArray("12abc") << false << 0;
        QTest::newRow("1.5") << QByteArray("1.5") << false << 0;
        QTest::newRow("inner blank") << QByteArray("1 2") << false << 0;
        // The next four rows sit on both edges of a 32-bit int: 2147483647 and -2147483648 are
        // taken, and one step further either way is refused.
        QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
        QTest::newRow("too large") << QByteArray("2147483648") << false << 0;
        // The literal 2147483648 does not fit an int, and a minus sign is applied only after the
        // literal has its type. The smallest value is therefore built as -2147483647 - 1.
        QTest::newRow("smallest") << QByteArray("-2147483648") << true << int(-2147483647 - 1);
        QTest::newRow("too small") << QByteArray("-2147483649") << false << 0;
        // Forty digits overflow a 64-bit sum as well, so a range check made only after adding up
        // the digits could be fooled by wrapping. The text must still be refused.
        QTest::newRow("very long") << QByteArray(40, '9') << false << 0;
    }

    void parsesIntegers()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isInteger);
        QFETCH(int, value);
        const auto got = ini::parseInteger(text);
        QCOMPARE(got.has_value(), isInteger);
        if (isInteger)
            QCOMPARE(*got, value);
    }

    // The expected bytes cover the whole file, line endings included, so an unwanted change to any
    // other line fails the row as well.
    void writesBytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        // Empty input has no line ending to follow, and the lines are then written with CR LF.
        QTest::newRow("new file") << QByteArray() << QByteArray("hard") << QByteArray("1")
                                  << QByteArray("[sets]\r\nhard=1\r\n");
        QTest::newRow("replaced in place")
            << QByteArray("[sets]\r\nhard=0\r\ncol=1\r\n") << QByteArray("hard") << QByteArray("1")
            << QByteArray("[sets]\r\nhard=1\r\ncol=1\r\n");
        QTest::newRow("replaced line keeps its LF")
            << QByteArray("[sets]\nhard=0\ncol=1\n") << QByteArray("hard") << QByteArray("1")
            << QByteArray("[sets]\nhard=1\ncol=1\n");
        // Replacing a line adds no ending where there was none; compare the row further down where
        // a new key follows such a line and an ending must be put in first.
        QTest::newRow("replaced last line without ending")
            << QByteArray("[sets]\r\nhard=0") << QByteArray("hard") << QByteArray("1")
            << QByteArray("[sets]\r\nhard=1");
        // The replaced line is rebuilt from the key as the file spells it, an equals sign and the
        // new value. The header above it is not touched.
        QTest::newRow("key keeps its spelling, blanks go")
            << QByteArray("[SETS]\r\n  HARD = 7 \r\n") << QByteArray("hard") << QByteArray("1")
            << QByteArray("[SETS]\r\nHARD=1\r\n");
        // The first duplicate must change because findValue() reads that one; changing the second
        // would leave the old value 2 in force.
        QTest::newRow("first of duplicates replaced")
            << QByteArray("[sets]\r\nnabor=2\r\nnabor=3\r\n") << QByteArray("nabor") << QByteArray("4")
            << QByteArray("[sets]\r\nnabor=4\r\nnabor=3\r\n");
        // The new line goes straight after hard=1, ahead of the blank line and the comment that
        // lead into the next section. The col in [other] is a different key and keeps its 5.
        QTest::newRow("new key after the section's last key")
            << QByteArray("; top\r\n[sets]\r\nhard=1\r\n\r\n; next\r\n[other]\r\ncol=5\r\n")
            << QByteArray("col") << QByteArray("1")
            << QByteArray("; top\r\n[sets]\r\nhard=1\r\ncol=1\r\n\r\n; next\r\n[other]\r\ncol=5\r\n");
        QTest::newRow("new key in empty section")
            << QByteArray("[sets]\r\n\r\n[x]\r\n") << QByteArray("pl1") << QByteArray("Ann")
            << QByteArray("[sets]\r\npl1=Ann\r\n\r\n[x]\r\n");
        // The new line ends in CR LF although the line just before it ends in LF: the ending is
        // chosen for the file, not copied from the neighbour.
        QTest::newRow("new key after unknown key with LF")
            << QByteArray("[sets]\r\ncolour=blue\n[x]\r\n") << QByteArray("hard") << QByteArray("1")
            << QByteArray("[sets]\r\ncolour=blue\nhard=1\r\n[x]\r\n");
        // Without the ending put in after hard=1, the new key would run into its value and read as
        // hard=1col=0.
        QTest::newRow("new key after last line without ending")
            << QByteArray("[sets]\r\nhard=1") << QByteArray("col") << QByteArray("0")
            << QByteArray("[sets]\r\nhard=1\r\ncol=0\r\n");
        // The section holds no real key, so the new line goes right below the header, ahead of the
        // comment.
        QTest::newRow("commented key is not the key")
            << QByteArray("[sets]\r\n;hard=1\r\n") << QByteArray("hard") << QByteArray("0")
            << QByteArray("[sets]\r\nhard=0\r\n;hard=1\r\n");
        QTest::newRow("new section at the end")
            << QByteArray("[other]\r\na=1\r\n") << QByteArray("hard") << QByteArray("1")
            << QByteArray("[other]\r\na=1\r\n[sets]\r\nhard=1\r\n");
        QTest::newRow("new section after a line without ending")
            << QByteArray("; note") << QByteArray("hard") << QByteArray("1")
            << QByteArray("; note\r\n[sets]\r\nhard=1\r\n");
        // A line sets=1 is a key outside any section and not a header, so a section must still be
        // added.
        QTest::newRow("section only in name of another key")
            << QByteArray("sets=1\r\n") << QByteArray("hard") << QByteArray("1")
            << QByteArray("sets=1\r\n[sets]\r\nhard=1\r\n");
        QTest::newRow("empty value") << QByteArray("[sets]\r\npl1=Ann\r\n") << QByteArray("pl1")
                                     << QByteArray() << QByteArray("[sets]\r\npl1=\r\n");
        // A line added takes the file's own line ending: LF in a file of LF lines.
        QTest::newRow("new key in a file of LF lines")
            << QByteArray("[sets]\nhard=1\n[x]\n") << QByteArray("col") << QByteArray("0")
            << QByteArray("[sets]\nhard=1\ncol=0\n[x]\n");
        QTest::newRow("new key after an LF file's last line without ending")
            << QByteArray("[sets]\nhard=1") << QByteArray("col") << QByteArray("0")
            << QByteArray("[sets]\nhard=1\ncol=0\n");
        QTest::newRow("new section in a file of LF lines")
            << QByteArray("; note\n[other]\na=1\n") << QByteArray("hard") << QByteArray("1")
            << QByteArray("; note\n[other]\na=1\n[sets]\nhard=1\n");
        QTest::newRow("new section after an LF file's line without ending")
            << QByteArray("; note\n; more") << QByteArray("hard") << QByteArray("1")
            << QByteArray("; note\n; more\n[sets]\nhard=1\n");
    }

    void writesBytes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        QCOMPARE(ini::withValue(file, "sets", key, value), after);
    }

    // line is what must stand in the file, and readBack is what a later read gives. They describe
    // the same name except where it cannot be stored exactly, as with characters outside the code
    // page or line breaks.
    void namesSurviveTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << QStringLiteral("Ann") << QByteArray("pl1=Ann") << QStringLiteral("Ann");
        QTest::newRow("cyrillic") << QStringLiteral("Иван") << QByteArray("pl1=\xC8\xE2\xE0\xED")
                                  << QStringLiteral("Иван");
        // Each character that the code page lacks becomes one question mark, so the two last
        // characters give two. The loss is final: reading gives the question marks back.
        QTest::newRow("not in the code page")
            << QStringLiteral("Zoë☺") << QByteArray("pl1=Zo??") << QStringLiteral("Zo??");
        // A read trims blanks around a value, so a name with a blank at either end is written in
        // double quotes, which findValue() removes again.
        QTest::newRow("leading blank")
            << QStringLiteral(" Ann") << QByteArray("pl1=\" Ann\"") << QStringLiteral(" Ann");
        QTest::newRow("trailing blank")
            << QStringLiteral("Ann ") << QByteArray("pl1=\"Ann \"") << QStringLiteral("Ann ");
        // A name that is itself in quotes gets a second pair around it. Without it, the read would
        // strip the name's own quotes and give Ann.
        QTest::newRow("in quotes") << QStringLiteral("'Ann'") << QByteArray("pl1=\"'Ann'\"")
                                   << QStringLiteral("'Ann'");
        // One quote at the start is no matching pair, so the read leaves it alone and the name
        // needs no quotes around it.
        QTest::newRow("one quote") << QStringLiteral("\"Ann") << QByteArray("pl1=\"Ann")
                                   << QStringLiteral("\"Ann");
        QTest::newRow("semicolon, brackets, equals")
            << QStringLiteral(";[a]=b") << QByteArray("pl1=;[a]=b") << QStringLiteral(";[a]=b");
        // CR and LF become one blank each, hence two blanks. Written as they are, they would end
        // the line, and the rest of the name would stand in the file as a setting of its own.
        QTest::newRow("line breaks become blanks")
            << QStringLiteral("a\r\nhard=1") << QByteArray("pl1=a  hard=1") << QStringLiteral("a  hard=1");
        QTest::newRow("empty") << QString() << QByteArray("pl1=") << QString();
    }

    void namesSurviveTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        QFETCH(QString, readBack);
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        f.writeString(QStringLiteral("sets"), QStringLiteral("pl1"), name);
        QCOMPARE(fileBytes(f.fileName()), QByteArray("[sets]\r\n") + line + "\r\n");
        QCOMPARE(storedText(f, "sets", "pl1", QStringLiteral("Player1")), readBack);
        // The name with a line break contains hard=1. This check shows that no name could slip a
        // second key into the section.
        QCOMPARE(storedText(f, "sets", "hard", QStringLiteral("none")), QStringLiteral("none"));
    }

    // asFalse and asTrue are the results with the defaults false and true. Where they differ, the
    // default came through; where they agree, the file decided.
    void readsIntegersAndBooleans_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("integer"); // default 5
        QTest::addColumn<bool>("asFalse");
        QTest::addColumn<bool>("asTrue");
        QTest::newRow("missing") << QByteArray("[sets]\r\n") << 5 << false << true;
        QTest::newRow("0") << QByteArray("[sets]\r\nk=0\r\n") << 0 << false << false;
        // The stored 5 equals the integer default, so that column cannot tell a read from a
        // fallback. The booleans can: both are true, whatever their default.
        QTest::newRow("5") << QByteArray("[sets]\r\nk=5\r\n") << 5 << true << true;
        QTest::newRow("-3") << QByteArray("[sets]\r\nk=-3\r\n") << -3 << true << true;
        // findValue() takes off the quotes before parseInteger() sees the text, so a quoted number
        // still counts as a number.
        QTest::newRow("0x1 in quotes") << QByteArray("[sets]\r\nk=\"0x1\"\r\n") << 1 << true << true;
        QTest::newRow("yes") << QByteArray("[sets]\r\nk=yes\r\n") << 5 << false << true;
        QTest::newRow("empty") << QByteArray("[sets]\r\nk=\r\n") << 5 << false << true;
    }

    void readsIntegersAndBooleans()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, integer);
        QFETCH(bool, asFalse);
        QFETCH(bool, asTrue);
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        writeBytes(f.fileName(), file);
        QCOMPARE(storedInteger(f, "sets", "k", 5), integer);
        QCOMPARE(storedBool(f, "sets", "k", false), asFalse);
        QCOMPARE(storedBool(f, "sets", "k", true), asTrue);
    }

    void writesNumbersAndKeepsTheRest()
    {
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        // The section and key differ in case from the names used for writing, an unknown key ends
        // in LF, and [other] has a nabor of its own. All of this must survive the four writes.
        const QByteArray before = "; Pexilon\r\n[window]\r\nleft=10\r\n\r\n[Sets]\r\n; how hard\r\nHard=0\r\n"
                                  "colour=blue\n\r\n[other]\r\nnabor=3\r\n";
        writeBytes(f.fileName(), before);
        f.writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1);
        f.writeBool(QStringLiteral("sets"), QStringLiteral("col"), true);
        f.writeInteger(QStringLiteral("sets"), QStringLiteral("nabor"), -3);
        // The first write of col added its line after colour=blue, and nabor then went below it.
        // This one finds col present and replaces it where it stands, so the order stays col,
        // nabor.
        f.writeBool(QStringLiteral("sets"), QStringLiteral("col"), false);
        QCOMPARE(fileBytes(f.fileName()),
                 QByteArray("; Pexilon\r\n[window]\r\nleft=10\r\n\r\n[Sets]\r\n; how hard\r\nHard=1\r\n"
                            "colour=blue\ncol=0\r\nnabor=-3\r\n\r\n[other]\r\nnabor=3\r\n"));
        QCOMPARE(storedInteger(f, "SETS", "NABOR", 0), -3);
    }

    // A file written by hand with LF lines (on Linux, the usual) stays one: every line the program
    // adds ends in LF as well, and one of CR LF lines stays CR LF.
    void addedLinesTakeTheFilesLineEnding_data()
    {
        QTest::addColumn<QByteArray>("ending");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
    }
    void addedLinesTakeTheFilesLineEnding()
    {
        QFETCH(QByteArray, ending);
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        writeBytes(f.fileName(), "; mine" + ending + "[other]" + ending + "a=1" + ending);
        f.writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1);
        f.writeString(QStringLiteral("sets"), QStringLiteral("pl1"), QStringLiteral("Ann"));
        // The first write adds the section, the second adds a line below hard, and this one
        // replaces a line. In each case the file's ending must be kept.
        f.writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 0);
        // Each bar is replaced by the ending of the row, so one expected text serves both rows. No
        // other bar may appear in it.
        QCOMPARE(fileBytes(f.fileName()),
                 QByteArray("; mine|[other]|a=1|[sets]|hard=0|pl1=Ann|").replace('|', ending));
    }

    void releasesTheFileAfterEachCall()
    {
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        f.writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1);
        // A handle left open would still refer to the old file after another program put a new one
        // in its place.
        QCOMPARE(openHandlesOn(f.fileName()), 0);
        QCOMPARE(storedInteger(f, "sets", "hard", 0), 1);
        QCOMPARE(openHandlesOn(f.fileName()), 0);
        // Another program may replace the file between two calls; the next read sees the new file.
        writeBytes(f.fileName(), "[sets]\r\nhard=0\r\n");
        // The default is the opposite of the stored value, so a read that failed would give 1 and
        // be noticed. The first read in this test does the same with 0 and 1.
        QCOMPARE(storedInteger(f, "sets", "hard", 1), 0);
        // Nothing but the file and the lock file that saves take.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({ QLatin1String(pex::LockFileName), QStringLiteral("data.ini") }));
    }

    void failedWritesRaiseAndKeepTheFile_data()
    {
        // The text selects the set-up steps in the test, which compares it literally and by the
        // prefix "read-only". A new row needs a matching branch there.
        QTest::addColumn<QString>("how");
        QTest::newRow("data.ini is a folder") << QStringLiteral("folder");
        QTest::newRow("folder path runs through a file") << QStringLiteral("under file");
        QTest::newRow("read-only folder, no file") << QStringLiteral("read-only folder");
        QTest::newRow("read-only folder and file") << QStringLiteral("read-only file");
    }

    void failedWritesRaiseAndKeepTheFile()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        QString folder = dir.path();
        if (how == QLatin1String("under file")) {
            writeBytes(dir.filePath(QStringLiteral("file")), "x");
            // The parent of this folder is an ordinary file, so the folder can neither exist nor
            // be created.
            folder = dir.filePath(QStringLiteral("file/sub"));
        }
        const QString path = folder + QStringLiteral("/data.ini");
        const QByteArray before = "[sets]\r\nhard=0\r\n";
        if (how == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        if (how == QLatin1String("read-only file")) {
            writeBytes(path, before);
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        // The folder loses its write permission only after the file has been put there, since
        // creating a file needs that permission.
        if (how.startsWith(QLatin1String("read-only")))
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);

        const IniFile f(path);
        AsOrdinaryUser user;
        // Permission bits do not stop every user; root, for one, may write regardless. The write
        // would then succeed and the expected error would not come, so the row is skipped.
        if (how.startsWith(QLatin1String("read-only")) && folderTakesNewFiles(folder))
            QSKIP("a read-only folder still takes new files for this user");
        QCOMPARE(errorOf([&] { f.writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1); }),
                 QStringLiteral("Unable to write to ") + path);
        // A failed write must not disturb reading. The read-only file still gives its stored 0; in
        // the other rows there is no file to read, and the default 9 comes back.
        QCOMPARE(storedInteger(f, "sets", "hard", 9), how == QLatin1String("read-only file") ? 0 : 9);
        if (how == QLatin1String("read-only file"))
            QCOMPARE(fileBytes(path), before);
        else
            QVERIFY(!QFileInfo(path).isFile());
    }

    // One bound for reading and writing: a write may fill the file up to pex::MaxFileBytes, which
    // the reader still takes whole, and not one byte further.
    void writesStayWithinTheReadersBound()
    {
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        const QByteArray head = "[sets]\r\n;";
        // The file is made exactly 100 bytes shorter than the bound: head, filler and the two
        // bytes of the line ending add up to MaxFileBytes - 100. The filler is one long comment,
        // so the section has no key yet.
        const QByteArray file =
            head + QByteArray(int(pex::MaxFileBytes) - int(head.size()) - 2 - 100, 'x') + "\r\n";
        writeBytes(f.fileName(), file);
        // Of the 100 free bytes, the new line needs 6 for pl1= and its ending, which leaves 94 for
        // the name. The letters take one byte each and need no quotes.
        const int room = int(pex::MaxFileBytes - file.size()) - int(sizeof "pl1=\r\n" - 1);
        QCOMPARE(errorOf([&] {
                     f.writeString(QStringLiteral("sets"), QStringLiteral("pl1"),
                                   QString(room, QLatin1Char('a')));
                 }),
                 QString());
        QCOMPARE(fileBytes(f.fileName()).size(), pex::MaxFileBytes);
        QCOMPARE(storedText(f, "sets", "pl1", QStringLiteral("none")), QString(room, QLatin1Char('a')));
        const QByteArray full = fileBytes(f.fileName());
        // The line now exists and is replaced by one that is a single byte longer, which would
        // take the file to MaxFileBytes + 1.
        QCOMPARE(errorOf([&] {
                     f.writeString(QStringLiteral("sets"), QStringLiteral("pl1"),
                                   QString(room + 1, QLatin1Char('a')));
                 }),
                 QStringLiteral("Unable to write to ") + f.fileName());
        QCOMPARE(fileBytes(f.fileName()), full);
        QCOMPARE(storedText(f, "sets", "pl1", QStringLiteral("none")), QString(room, QLatin1Char('a')));
    }

    void failedWriteLeavesTheOldFileWhole()
    {
        // A write that breaks off, as on a full disk, leaves the old file as it was and no other file.
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        const QByteArray before = "[sets]\r\npl1=Ann\r\n";
        writeBytes(f.fileName(), before);
        QString error;
        {
            // The new file would have 17 bytes. With room for 8, a write can put down the header
            // line and then breaks off, so the failure comes in the middle and not at the start.
            FileSizeLimit limit(8);
            error = errorOf(
                [&] { f.writeString(QStringLiteral("sets"), QStringLiteral("pl1"), QStringLiteral("Bob")); });
        }
        QCOMPARE(error, QStringLiteral("Unable to write to ") + f.fileName());
        QCOMPARE(fileBytes(f.fileName()), before);
        // A half-written new file left behind would show up in this list, as hidden files are
        // included.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({ QLatin1String(pex::LockFileName), QStringLiteral("data.ini") }));
    }

    void readOnlyFolderIsWrittenInPlace()
    {
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        writeBytes(f.fileName(), "[sets]\r\nhard=0\r\n");
        // The file may be written by any user while the folder takes no new entries, so changing
        // the existing file is the way left open.
        QVERIFY(::chmod(QFile::encodeName(f.fileName()).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);
        AsOrdinaryUser user;
        if (folderTakesNewFiles(dir.path()))
            QSKIP("a read-only folder still takes new files for this user");
        f.writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1);
        // The first write keeps the length of the file; this one adds a line, so growing in place
        // is covered too.
        f.writeString(QStringLiteral("sets"), QStringLiteral("pl1"), QStringLiteral("Ann"));
        QCOMPARE(fileBytes(f.fileName()), QByteArray("[sets]\r\nhard=1\r\npl1=Ann\r\n"));
    }

    void valueAlreadyThereNeedsNoWrite()
    {
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        const QByteArray before = "[sets]\r\nhard=1\r\n";
        writeBytes(f.fileName(), before);
        QString same, changed;
        {
            FileSizeLimit limit(4); // no file can be written whole now
            // The whole file has 16 bytes and cannot be written within 4. No error here means that
            // no write was tried.
            same = errorOf([&] { f.writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 1); });
            // This is the counter-check: under the same limit a real change does fail, so the
            // success above is not due to a limit without effect.
            changed = errorOf([&] { f.writeInteger(QStringLiteral("sets"), QStringLiteral("hard"), 0); });
        }
        QCOMPARE(same, QString());
        QCOMPARE(changed, QStringLiteral("Unable to write to ") + f.fileName());
        QCOMPARE(fileBytes(f.fileName()), before);
    }

    // A kill at any moment of an in-place update leaves a file that is not empty and in which every
    // key but the one being written reads as before; once done, the file is what withValue() makes.
    void inPlaceUpdateSurvivesAKillAnywhere_data()
    {
        QTest::addColumn<QByteArray>("file");
        // At 1500 bytes a name stays below the 2047 where findValue() cuts, so the comparison sees
        // all of it, yet two of them bring the file close to a 4096-byte page.
        const QByteArray longName(1500, 'L');
        QTest::newRow("all keys") << QByteArray(
            "[sets]\r\nhard=1\r\ncol=0\r\npl1=Ann\r\npl2=Bob\r\nnabor=3\r\n");
        QTest::newRow("LF, other order") << QByteArray("[sets]\nnabor=3\npl2=Bob\ncol=1\npl1=Ann\nhard=0\n");
        QTest::newRow("no ending on the last line") << QByteArray("[sets]\r\npl1=Ann\r\npl2=Bob\r\nnabor=2");
        QTest::newRow("comments and blank lines")
            << QByteArray("; Pexilon\r\n[sets]\r\n; who\r\npl1=Ann\r\n\r\nnabor=4\r\n\r\n; end\r\n");
        QTest::newRow("another section first")
            << QByteArray("[window]\r\nleft=10\r\n[sets]\r\npl2=Bob\r\ncol=1\r\npl1=Ann\r\n");
        QTest::newRow("some keys missing") << QByteArray("[sets]\r\ncol=1\r\n");
        QTest::newRow("no section") << QByteArray("; nothing yet\r\n");
        // The x at the end makes the second name differ from the first, so the two cannot be
        // mistaken for each other. The file has 3045 bytes; a pl1 of 3000 bytes grows it to 4545,
        // past one page of 4096.
        QTest::newRow("long names") << "[sets]\r\nhard=1\r\npl1=" + longName +
                                           "\r\ncol=1\r\npl2=" + longName + "x\r\nnabor=2\r\n";
        QTest::newRow("long names, no ending")
            << "[sets]\r\npl1=" + longName + "\r\npl2=" + longName + "\r\nhard=1";
    }
    void inPlaceUpdateSurvivesAKillAnywhere()
    {
        QFETCH(QByteArray, file);
        // The list holds longer, shorter and empty values. Of the two values for hard, one may
        // equal what the file has, and for a key the file lacks the change adds a line.
        const QList<QPair<QByteArray, QByteArray>> changes{
            { "hard", "0" },
            { "hard", "1" },
            { "col", "1" },
            { "pl1", "" },
            { "pl1", "A" },
            { "pl1", "Annabel" },
            { "pl1", QByteArray(3000, 'N') },
            { "pl2", "Bo" },
            { "pl2", "Boris Godunov" },
            { "nabor", "-3" },
        };
        int checked = 0;
        // Pages of 8 and 16 bytes are no longer than a typical line, so cuts fall inside names and
        // line endings that a 4096-byte page would not reach in files this small.
        for (const qint64 page : { 8, 16, 64, 4096 }) {
            for (const auto &[key, value] : changes) {
                const QByteArray updated = ini::withValue(file, "sets", key, value);
                const pex::Patch patch = ini::inPlacePatch(file, updated, page);
                const QList<QByteArray> states = statesDuring(file, patch);
                // Without this check a patch that changed nothing would pass, since the other keys
                // would read as before in each state.
                QCOMPARE(states.last(), updated);
                const QByteArrayList before = settingValues(file);
                // The subtraction turns the pointer found into an index. It names the key being
                // changed, which is left out of the comparison below.
                const qsizetype written =
                    std::find(std::begin(SettingKeys), std::end(SettingKeys), key) - SettingKeys;
                for (const QByteArray &state : states) {
                    QVERIFY2(!state.isEmpty(), key.constData());
                    QByteArrayList now = settingValues(state);
                    QByteArrayList expected = before;
                    // The key being written may read as old, new or partly written at the moment
                    // of a kill, so it is dropped from both lists. The remaining four must match
                    // the values before the update.
                    now.removeAt(written);
                    expected.removeAt(written);
                    if (now != expected)
                        QFAIL(
                            qPrintable(QStringLiteral("page %1, %2=%3: after a kill the file reads\n%4")
                                           .arg(page)
                                           .arg(QString::fromLatin1(key), QString::fromLatin1(value.left(20)),
                                                QString::fromLatin1(state.left(400)))));
                    ++checked;
                }
            }
        }
        // Guards against a test that passes because its loops compared nothing.
        QVERIFY(checked > 0);
    }

    // Where the folder takes no new file, the file is updated in place to the same bytes the new-file
    // way gives, also across pages; it keeps its inode and no other file appears.
    void inPlaceUpdateInAFolderThatRefusesNewFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("key");
        // Qt Test stores a bare literal in a row as a QString, which fits this column; the byte
        // columns need an explicit QByteArray.
        QTest::addColumn<QString>("value");
        const QByteArray base = "[sets]\r\nhard=0\r\npl1=Ann\r\npl2=Bob\r\nnabor=1\r\n";
        QTest::newRow("same length") << base << QByteArray("hard") << "1";
        QTest::newRow("longer name") << base << QByteArray("pl1") << "Annabel";
        QTest::newRow("shorter name") << base << QByteArray("pl1") << "A";
        QTest::newRow("empty name") << base << QByteArray("pl2") << "";
        QTest::newRow("new key") << base << QByteArray("col") << "1";
        QTest::newRow("no ending, shorter")
            << QByteArray("[sets]\r\npl1=Annabel\r\nnabor=1") << QByteArray("pl1") << "Ann";
        // The file has 5028 bytes and so spans two pages of 4096. The name grows by 100 bytes, so
        // pl2 and hard all have to move up across the page boundary.
        QTest::newRow("across pages, longer") << "[sets]\r\npl1=" + QByteArray(3000, 'a') +
                                                     "\r\npl2=" + QByteArray(2000, 'b') + "\r\nhard=1\r\n"
                                              << QByteArray("pl1") << QString(3100, QLatin1Char('c'));
        // Here the file shrinks by 2997 bytes to 2031, so what follows the name moves down and the
        // old tail must be cut off.
        QTest::newRow("across pages, shorter") << "[sets]\r\npl1=" + QByteArray(3000, 'a') +
                                                      "\r\npl2=" + QByteArray(2000, 'b') + "\r\nhard=1\r\n"
                                               << QByteArray("pl1") << "Ann";
    }
    void inPlaceUpdateInAFolderThatRefusesNewFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        writeBytes(f.fileName(), file);
        QVERIFY(::chmod(QFile::encodeName(f.fileName()).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);
        struct stat before;
        QVERIFY(::stat(QFile::encodeName(f.fileName()).constData(), &before) == 0);
        {
            // The block ends the change of user before the results are read and compared.
            AsOrdinaryUser user;
            if (folderTakesNewFiles(dir.path()))
                QSKIP("a read-only folder still takes new files for this user");
            f.writeString(QStringLiteral("sets"), QString::fromLatin1(key), value);
        }
        // The expected bytes come from withValue(), which neither quotes nor recodes. That fits
        // because the rows hold plain ASCII values without blanks or quotes at their ends.
        QCOMPARE(fileBytes(f.fileName()), ini::withValue(file, "sets", key, value.toLatin1()));
        struct stat after;
        QVERIFY(::stat(QFile::encodeName(f.fileName()).constData(), &after) == 0);
        // A new file renamed over the old one would have another inode, so an equal number shows
        // that the existing file itself was written.
        QCOMPARE(after.st_ino, before.st_ino);
        // Unlike in a writable folder, no lock file is expected here, since the folder refuses
        // that one too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{ QStringLiteral("data.ini") });
    }

    // A write in place that would need more room than the file may take fails before it writes
    // anything: a limit met half-way would leave the lines after the change shifted by half.
    void inPlaceUpdateWithoutRoomLeavesTheFile()
    {
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        const QByteArray before = "[sets]\r\npl1=Ann\r\nnabor=2\r\n";
        writeBytes(f.fileName(), before);
        QVERIFY(::chmod(QFile::encodeName(f.fileName()).constData(), 0666) == 0);
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);
        QString error;
        {
            AsOrdinaryUser user;
            if (folderTakesNewFiles(dir.path()))
                QSKIP("a read-only folder still takes new files for this user");
            // The file has 26 bytes and Annabel is four bytes longer than Ann, so 30 are needed
            // and 29 allowed. Being one byte short is the hardest case: nearly all of the update
            // could be written before the limit is met.
            FileSizeLimit limit(before.size() + 3);
            error = errorOf([&] {
                f.writeString(QStringLiteral("sets"), QStringLiteral("pl1"), QStringLiteral("Annabel"));
            });
        }
        QCOMPARE(error, QStringLiteral("Unable to write to ") + f.fileName());
        QCOMPARE(fileBytes(f.fileName()), before);
    }

    void unreadableFileGivesDefaults()
    {
        QTemporaryDir dir;
        const IniFile f(dir.filePath(QStringLiteral("data.ini")));
        // A folder at the file's path exists but cannot be read as a file. Reading then falls back
        // to the defaults without an error, while a write to the same path raises one, as the
        // failed-write test checks.
        QVERIFY(QDir().mkdir(f.fileName()));
        QCOMPARE(storedInteger(f, "sets", "hard", 3), 3);
        QCOMPARE(storedText(f, "sets", "pl1", QStringLiteral("Player1")), QStringLiteral("Player1"));
    }
};

// Provides a main() with a core application and no graphical part, so no display is needed.
// Q_OBJECT stands in a .cpp file here, so the moc output must be included after the class for its
// meta-object to be built.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
