// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the bitmap reader: pixels, row order and padding of 24-bit pictures, and a table of
// hostile headers that it must refuse without undefined behaviour or a read out of bounds.
#include "platform/media/dib.h"
#include "support/riffbytes.h"

#include <QtEndian>
#include <QtTest>

#include <climits>

// Any undefined behaviour ends the test in a build with UBSan, instead of a line in the log.
extern "C" const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace
{

// The 40 bytes of an information header as the game's pictures carry it, with any field as given.
QByteArray header(qint32 width, qint32 height, quint16 bits = 24, quint32 compression = 0, quint32 size = 40)
{
    return le32(size) + le32(quint32(width)) + le32(quint32(height)) + le16(1) + le16(bits) +
           le32(compression) + le32(0) + le32(3780) + le32(3780) + le32(0) + le32(0);
}

qsizetype stride(int width)
{
    return (qsizetype(width) * 3 + 3) & ~qsizetype(3);
}

// Rows of a w x h picture whose pixel (x, y) of stored row y is red x, green y, blue 7, with the
// padding bytes set to 0xEE so that a reader taking them for pixels shows.
QByteArray rows(int width, int height)
{
    QByteArray out(stride(width) * height, '\xee');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char *p = out.data() + stride(width) * y + 3 * x;
            p[0] = 7;
            p[1] = char(y);
            p[2] = char(x);
        }
    return out;
}

} // namespace

class TestDib : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsPixels_data();
    void readsPixels();
    void refusesHostileHeaders_data();
    void refusesHostileHeaders();
};

void TestDib::readsPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<quint32>("headerSize");
    QTest::newRow("bottom-up, rows padded") << 7 << 3 << 40u;
    QTest::newRow("top-down, rows padded") << 7 << -3 << 40u;
    QTest::newRow("no padding") << 4 << 2 << 40u;
    QTest::newRow("one pixel") << 1 << 1 << 40u;
    QTest::newRow("a longer header: rows start after it") << 5 << 4 << 108u;
    QTest::newRow("the largest side") << 4096 << 2 << 40u;
}

void TestDib::readsPixels()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(quint32, headerSize);
    const int n = qAbs(height);
    const QByteArray bytes = header(width, height, 24, 0, headerSize) + QByteArray(headerSize - 40, '\x55') +
                             rows(width, n) + "tail";
    const QImage img = pex::dib::decode(bytes);
    QCOMPARE(img.size(), QSize(width, n));
    for (int y = 0; y < n; ++y) {
        const int stored = height > 0 ? n - 1 - y : y; // positive heights are stored bottom-up
        for (int x = 0; x < width; ++x)
            QCOMPARE(img.pixel(x, y), qRgb(x & 0xff, stored, 7));
    }
}

void TestDib::refusesHostileHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray some = rows(4, 4);
    QTest::newRow("no bytes") << QByteArray();
    QTest::newRow("shorter than a header") << header(4, 4).left(39);
    QTest::newRow("height INT_MIN") << header(4, INT_MIN) + some;
    QTest::newRow("height INT_MIN, one column") << header(1, INT_MIN) + some;
    QTest::newRow("width INT_MIN") << header(INT_MIN, 4) + some;
    QTest::newRow("zero width") << header(0, 4) + some;
    QTest::newRow("negative width") << header(-4, 4) + some;
    QTest::newRow("zero height") << header(4, 0) + some;
    QTest::newRow("width above 4096") << header(4097, 1) + rows(4097, 1);
    QTest::newRow("height above 4096") << header(1, 4097) + rows(1, 4097);
    QTest::newRow("top-down height above 4096") << header(1, -4097) + rows(1, 4097);
    QTest::newRow("huge width and height") << header(INT_MAX, INT_MAX) + some;
    QTest::newRow("header size 0") << header(4, 4, 24, 0, 0) + some;
    QTest::newRow("header size 2^32 - 1") << header(4, 4, 24, 0, 0xffffffff) + some;
    QTest::newRow("header size past the end") << header(4, 4, 24, 0, 4000) + some;
    QTest::newRow("last row one byte short") << header(4, 4) + some.chopped(1);
    QTest::newRow("one row missing") << header(5, 3) + rows(5, 2);
    QTest::newRow("no rows") << header(4, 4);
    QTest::newRow("8 bits per pixel") << header(4, 4, 8) + some;
    QTest::newRow("32 bits per pixel") << header(4, 4, 32) + some + some;
    QTest::newRow("compressed") << header(4, 4, 24, 1) + some;
}

void TestDib::refusesHostileHeaders()
{
    QFETCH(QByteArray, bytes);
    // A copy of exactly that size, so that a read past the end shows under AddressSanitizer.
    const QByteArray exact(bytes.constData(), bytes.size());
    QVERIFY(pex::dib::decode(exact).isNull());
}

QTEST_MAIN(TestDib)
#include "tst_dib.moc"
