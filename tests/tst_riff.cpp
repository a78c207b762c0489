// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the RIFF chunk walker and the bounded little-endian fields under every media reader:
// chunks in order, pad bytes, chunks cut short, sizes near 2^32, lists, and fields past the end.
#include "platform/media/lebytes.h"
#include "platform/media/riff.h"
#include "support/riffbytes.h"

#include <QtEndian>
#include <QtTest>

#include <climits>

// Any undefined behaviour ends the test in a build with UBSan, instead of a line in the log.
extern "C" const char *__ubsan_default_options()
{
    // The sanitizer runtime looks this function up by its exact C name, so it needs `extern "C"`
    // and is called by nothing here.
    return "halt_on_error=1:print_stacktrace=1";
}

using namespace pex;

namespace
{

// The chunks of a body as "id:declared:data" lines, "!" marking one cut short.
QStringList walk(const QByteArray &body)
{
    // A copy of exactly that size, so that a read past the end shows under AddressSanitizer.
    const QByteArray exact(body.constData(), body.size());
    // `declared` comes from the chunk's header and `data` holds the bytes present, so a cut chunk
    // shows both: size 100 with 8 bytes left prints as "long:100:12345678!".
    QStringList out;
    for (riff::Chunks chunks(exact); const auto c = chunks.next();)
        out << QStringLiteral("%1:%2:%3%4")
                   .arg(QString::fromLatin1(c->id.toByteArray()))
                   .arg(c->declared)
                   .arg(QString::fromLatin1(c->data.toByteArray()))
                   .arg(c->complete() ? "" : "!");
    return out;
}

} // namespace

// Qt Test runs the private slots in order; a slot ending in `_data` fills the table for the slot
// of the same name, which then runs once per row.
class TestRiff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void walksChunks_data();
    void walksChunks();
    void listsHoldChunks();
    void formBody_data();
    void formBody();
    void fieldsStayInside();
};

void TestRiff::walksChunks_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("chunks");
    QTest::newRow("nothing") << QByteArray() << QStringList();
    // The length is given because the literal holds zero bytes. Seven bytes are one short of a
    // header: four of id, four of size.
    QTest::newRow("less than a header") << QByteArray("abcd\x01\0\0", 7) << QStringList();
    QTest::newRow("two chunks") << chunk("abcd", "xy") + chunk("efgh", "")
                                << QStringList{ "abcd:2:xy", "efgh:0:" };
    // The data ends at offset 11, the pad byte takes 11, and the next header starts at 12. Without
    // the skip, every later id would be read one byte early.
    QTest::newRow("an odd size skips its pad byte")
        << chunk("odd ", "xyz") + chunk("next", "12") << QStringList{ "odd :3:xyz", "next:2:12" };
    // Built by hand, since `chunk()` adds the pad byte. All 3 declared bytes are there, so no "!"
    // is expected.
    QTest::newRow("a last odd chunk without its pad byte")
        << chunk("next", "12") + "odd " + le32(3) + "xyz" << QStringList{ "next:2:12", "odd :3:xyz" };
    QTest::newRow("a chunk past the end comes cut, and last")
        << chunk("abcd", "xy") + "long" + le32(100) + "12345678"
        << QStringList{ "abcd:2:xy", "long:100:12345678!" };
    // Adding a header or pad byte to this size in 32 bits would wrap to a small number and make
    // the chunk seem to fit.
    QTest::newRow("a size of 2^32 - 1")
        << QByteArray("huge") + le32(0xffffffff) + "abc" << QStringList{ "huge:4294967295:abc!" };
    // Read as a signed 32-bit number this size would be negative. The well-formed chunk behind it
    // counts as data of the cut one, not as a chunk of its own.
    QTest::newRow("a size of 2^31") << QByteArray("half") + le32(0x80000000) + chunk("abcd", "xy")
                                    << QStringList{ "half:2147483648:" +
                                                    QString::fromLatin1(chunk("abcd", "xy")) + "!" };
    QTest::newRow("an odd size whose pad byte ends the body")
        << chunk("odd ", "x") << QStringList{ "odd :1:x" };
    QTest::newRow("trailing bytes too few for a header")
        << chunk("abcd", "xy") + "tail" << QStringList{ "abcd:2:xy" };
}

void TestRiff::walksChunks()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, chunks);
    QCOMPARE(walk(body), chunks);
}

void TestRiff::listsHoldChunks()
{
    const QByteArray inner = chunk("abcd", "xy") + chunk("efgh", "z");
    // In order: a real list, one with 2 bytes where the type needs 4, an empty one, and one with
    // the right type and contents but another id.
    const QByteArray body = chunk("LIST", "rec " + inner) + chunk("LIST", "ab") + chunk("LIST", "") +
                            chunk("LISU", "rec " + inner);
    riff::Chunks chunks(body);
    const auto list = chunks.next();
    QVERIFY(list && list->isList("rec ") && !list->isList("movi"));
    QCOMPARE(walk(list->listBody().toByteArray()), (QStringList{ "abcd:2:xy", "efgh:1:z" }));
    // Lists too short to hold a list type are no lists and have no chunks.
    const auto shortList = chunks.next();
    // Comparing only the bytes present, or filling up with zeros, would wrongly match here.
    QVERIFY(shortList && shortList->is("LIST") && !shortList->isList("ab\0\0"));
    QVERIFY(shortList->listBody().isEmpty());
    const auto emptyList = chunks.next();
    QVERIFY(emptyList && !emptyList->isList("rec ") && emptyList->listBody().isEmpty());
    const auto notAList = chunks.next();
    QVERIFY(notAList && !notAList->isList("rec "));
    // The short and empty lists neither stopped the walk early nor added chunks to it.
    QVERIFY(!chunks.next());
}

void TestRiff::formBody_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("isForm");
    QTest::addColumn<QByteArray>("body"); // null: none
    // Ten bytes: 8 of header and 2 of data. The RIFF size also counts the 4 bytes of form type,
    // hence `4 + 10` below.
    const QByteArray chunks = chunk("abcd", "xy");
    QTest::newRow("a wave") << "RIFF" + le32(4 + 10) + "WAVE" + chunks << true << chunks;
    QTest::newRow("another form") << "RIFF" + le32(4 + 10) + "AVI " + chunks << false << QByteArray();
    QTest::newRow("not RIFF") << "RIFX" + le32(4 + 10) + "WAVE" + chunks << false << QByteArray();
    QTest::newRow("no bytes") << QByteArray() << false << QByteArray();
    // Eleven bytes, one short of the 12 that the id, size and form type take.
    QTest::newRow("header cut") << QByteArray("RIFF\x0e\0\0\0WAV", 11) << false << QByteArray();
    QTest::newRow("a size past the end: what is there")
        << "RIFF" + le32(0xffffffff) + "WAVE" + chunks << true << chunks;
    // Of the 8 bytes declared, the form type takes 4, which leaves only "abcd", the id of the
    // chunk.
    QTest::newRow("a size short of the end: up to it")
        << "RIFF" + le32(4 + 4) + "WAVE" + chunks << true << chunks.left(4);
    // `QByteArray("")` is empty but not null: the form is recognised and its body holds nothing. A
    // size below 4 must not turn into a negative length.
    QTest::newRow("a size of 0: nothing") << "RIFF" + le32(0) + "WAVE" + chunks << true << QByteArray("");
    QTest::newRow("a size of 4: nothing") << "RIFF" + le32(4) + "WAVE" + chunks << true << QByteArray("");
}

void TestRiff::formBody()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, isForm);
    QFETCH(QByteArray, body);
    const QByteArray exact(file.constData(), file.size());
    QCOMPARE(riff::isForm(exact, "WAVE"), isForm);
    const auto read = riff::formBody(exact, "WAVE");
    // Checked apart from the contents, because `QCOMPARE` takes a null and an empty `QByteArray`
    // as equal.
    QCOMPARE(bool(read), !body.isNull());
    if (read)
        QCOMPARE(read->toByteArray(), body);
}

void TestRiff::fieldsStayInside()
{
    const QByteArray b("\x01\x02\x03\x04\x05\xff\xff\xff\x80", 9);
    QCOMPARE(le::u16(b, 0), quint16(0x0201));
    QCOMPARE(le::u32(b, 0), 0x04030201u);
    // Offset 5 is the last at which four bytes fit in nine. The final 0x80 sets the top bit, so
    // `s32` gives a negative number for the same bytes.
    QCOMPARE(le::u32(b, 5), 0x80ffffffu);
    QCOMPARE(le::s32(b, 5), qint32(0x80ffffff));
    QCOMPARE(le::u16(b, 7), quint16(0x80ff));
    // Past either end: 0, and no read.
    QCOMPARE(le::u16(b, 8), quint16(0));
    QCOMPARE(le::u32(b, 6), 0u);
    QCOMPARE(le::s32(b, 9), 0);
    QCOMPARE(le::u32(b, -1), 0u);
    // Here offset plus width would overflow, so a check written as `at + 4 <= size` could not be
    // relied on.
    QCOMPARE(le::u32(b, std::numeric_limits<qsizetype>::max()), 0u);
    QCOMPARE(le::u32(b, std::numeric_limits<qsizetype>::min()), 0u);
    QCOMPARE(le::u32(QByteArrayView(), 0), 0u);
    QVERIFY(le::isFourcc("RIFF", 0, "RIFF"));
    QVERIFY(!le::isFourcc("RIF", 0, "RIFF"));
    // "RIFF" starts at offset 1; from 2 only three bytes are left.
    QVERIFY(!le::isFourcc("xRIFF", 2, "RIFF"));
    QVERIFY(!le::fits(b, 1, std::numeric_limits<qsizetype>::max()));
    QVERIFY(!le::fits(b, 0, -1));
}

// Makes `main()`. The moc output is included below because a class with `Q_OBJECT` is defined in
// this .cpp.
QTEST_MAIN(TestRiff)
#include "tst_riff.moc"
