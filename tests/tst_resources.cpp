// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The resource store and the media in it: names, sizes and stored layouts, the faces' frame,
// the end pictures' text box, the sounds' and the clip's headers, the icon, glyphs and fonts.
#include "platform/media/avi.h"
#include "platform/media/lebytes.h"
#include "platform/media/resources.h"
#include "platform/media/riff.h"
#include "platform/process/errors.h"
#include "platform/widgets/controls.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace pex;
using pex::le::u16;
using pex::le::u32;

namespace
{

// The frame colour of the small pictures. qRgb sets alpha to 255, as QImage::pixel does for an
// RGB32 image, so the two can be compared directly.
const QRgb kAqua = qRgb(0, 255, 255);

// The four characters at `at`, for comparing with a RIFF id. mid() cuts short at the end of the
// data, so an offset that is too large gives a shorter string and a failed comparison, not a read
// past the buffer.
QByteArray cc(const QByteArray &b, qsizetype at)
{
    return b.mid(at, 4);
}

// Names run from 1 without zero padding: 'A' gives A1, A2 and so on to A20.
QStringList faceNames(QChar letter)
{
    QStringList out;
    for (int n = 1; n <= 20; ++n)
        out << QStringLiteral("%1%2").arg(letter).arg(n);
    return out;
}

// Tells letter pixels from the ground and from grey or white. (150, 200, 255) passes, since 255 >
// 150 + 20; white fails, since 255 is not above 275, and black fails on its blue alone.
bool lightBlue(QRgb c)
{
    return qBlue(c) >= 200 && qGreen(c) >= 150 && qBlue(c) > qRed(c) + 20;
}

// One chunk of a RIFF file: its id, where its data starts and how long it is.
struct Chunk {
    QByteArray id;
    // An offset from the start of the whole file, not of the range walked, so it can be passed
    // straight to u32(), u16() and cc().
    qsizetype data;
    // The length the chunk header declares, without any padding byte. It is not checked against
    // the file here; wave() does that itself before it reads samples.
    quint32 size;
};

// The chunks inside [from, to), each padded to an even length as RIFF requires.
QList<Chunk> chunks(const QByteArray &b, qsizetype from, qsizetype to)
{
    // The walk covers [from, to) of `b`. For a LIST chunk a caller passes data + 4 as `from`, to
    // step over the list type, and data + size as `to`, because the declared size counts those
    // four bytes.
    QList<Chunk> out;
    to = qMin(to, b.size());
    // sliced() requires a range inside the view. With an empty `b` and from = 12, `to` has just
    // become 0, so the result is an empty list and the caller's count check fails cleanly.
    if (from < 0 || from > to)
        return out;
    // The walker's data views point into `b` itself, which is why subtracting b.constData() turns
    // them into file offsets. `b` has to stay alive and unchanged during the walk.
    for (riff::Chunks walk(QByteArrayView(b).sliced(from, to - from)); const auto c = walk.next();)
        out << Chunk{ c->id.toByteArray(), c->data.data() - b.constData(), c->declared };
    return out;
}

// The pixel (x, y) of a picture of 24-bit rows stored at `at`, bottom-up, read from the bytes as
// they are stored: what the reader must give for it.
QRgb storedPixel(const QByteArray &b, qsizetype at, int width, int height, int x, int y)
{
    // Rows are padded to a multiple of four bytes: 34 pixels take 102 bytes and are stored in 104,
    // while 60 pixels take exactly 180.
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    // Row 0 is the top of the picture and therefore the last one stored. For a 34 x 34 picture at
    // offset 40, pixel (0, 33) is at 40 and pixel (0, 0) at 40 + 104 * 33 = 3472. The caller must
    // make sure that the rows lie inside `b`.
    const qsizetype p = at + stride * (height - 1 - y) + 3 * x;
    // The stored order is blue, green, red. The uchar casts keep bytes above 127 from becoming
    // negative where char is signed.
    return qRgb(uchar(b[p + 2]), uchar(b[p + 1]), uchar(b[p]));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot it is named after. fontStandsIn() registers the bundled fonts in this process, so the
// test that needs them absent at the start runs in a child process instead.
class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bitmap_data();
    void bitmap();
    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
    void missingBitmapRaisesItsName();
    void everyPixelAsStored_data();
    void everyPixelAsStored();
    void everyClipFrameAsStored();
    void facesOfOneSetDiffer_data();
    void facesOfOneSetDiffer();
    void endPicture_data();
    void endPicture();
    void wave_data();
    void wave();
    void clip();
    void mainIcon();
    void windowIconAsTheIconFiles_data();
    void windowIconAsTheIconFiles();
    void windowIconEverySizeFromTheStart();
    void iconPicturesAsQtReadsThem_data();
    void iconPicturesAsQtReadsThem();
    void glyph_data();
    void glyph();
    void fontStandsIn_data();
    void fontStandsIn();
    void facesRegisteredAsWidgetsNeedThem();
};

void TestResources::bitmap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stored");
    // The stored size is the 40-byte header plus the padded rows: 40 + 104 * 34 = 3576 for a face,
    // and 40 + 1020 * 226 = 230560 for an end picture.
    for (QChar letter : QStringLiteral("ABCDE"))
        for (const QString &name : faceNames(letter))
            QTest::newRow(qPrintable(name)) << name << 34 << 34 << 3576;
    QTest::newRow("NULL") << "NULL" << 34 << 34 << 3576;
    QTest::newRow("END") << "END" << 340 << 226 << 230560;
    QTest::newRow("END2") << "END2" << 340 << 226 << 230560;
}

void TestResources::bitmap()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stored);

    const QByteArray b = res::bytes(QStringLiteral("bitmap"), name);
    // A failed QCOMPARE leaves the function, so the reads at fixed offsets below run only on data
    // of the expected length.
    QCOMPARE(b.size(), stored);
    // The same rounding as in storedPixel(), written out here to check the image size field of the
    // header.
    const quint32 stride = (width * 3 + 3) & ~3;
    QCOMPARE(u32(b, 0), 40u); // header size
    QCOMPARE(qint32(u32(b, 4)), width);
    QCOMPARE(qint32(u32(b, 8)), height);   // positive: rows bottom-up
    QCOMPARE(u16(b, 12), quint16(1));      // planes
    QCOMPARE(u16(b, 14), quint16(24));     // bits per pixel
    QCOMPARE(u32(b, 16), 0u);              // no compression
    QCOMPARE(u32(b, 20), stride * height); // image size
    // The horizontal and then the vertical resolution in pixels per metre; 3780 is about 96 per
    // inch.
    QCOMPARE(u32(b, 24), 3780u);
    QCOMPARE(u32(b, 28), 3780u);
    QCOMPARE(u32(b, 32), 0u); // no colour table
    QCOMPARE(u32(b, 36), 0u);

    const QImage img = res::bitmap(name);
    QCOMPARE(img.size(), QSize(width, height));
    // The first stored row is the bottom one.
    QCOMPARE(img.pixel(0, height - 1), qRgb(uchar(b[42]), uchar(b[41]), uchar(b[40])));

    // Width 34 picks out the faces and NULL; the end pictures have no frame. One index walks the
    // four edges together, so the frame is checked one pixel thick all the way round.
    if (width == 34) {
        for (int i = 0; i < 34; ++i) {
            QCOMPARE(img.pixel(i, 0), kAqua);
            QCOMPARE(img.pixel(i, 33), kAqua);
            QCOMPARE(img.pixel(0, i), kAqua);
            QCOMPARE(img.pixel(33, i), kAqua);
        }
    }
}

void TestResources::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("null") << "null"
                          << "NULL";
    QTest::newRow("a1") << "a1"
                        << "A1";
    QTest::newRow("e20") << "e20"
                         << "E20";
    QTest::newRow("End2") << "End2"
                          << "END2";
}

void TestResources::lookupIgnoresCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, stored);
    // Both ways into the store are compared, the decoded picture here and the raw bytes next, so
    // the two lookups have to treat case alike.
    QCOMPARE(res::bitmap(asked), res::bitmap(stored));
    QCOMPARE(res::bytes(QStringLiteral("bitmap"), asked), res::bytes(QStringLiteral("bitmap"), stored));
}

void TestResources::missingBitmapRaisesItsName()
{
    // Stays empty if nothing is raised, so the comparison at the end fails for a missing exception
    // as well as for a wrong text.
    QString text;
    try {
        res::bitmap(QStringLiteral("X9"));
    } catch (const Error &e) {
        text = e.text();
    }
    QCOMPARE(text, QStringLiteral("Resource X9 not found"));
}

void TestResources::everyPixelAsStored_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = res::names(QStringLiteral("bitmap"));
    // Five letters of twenty faces make 100, and NULL, END and END2 make 103. The rows come from
    // the store's own list, so a new picture is tested without being named here, but this count
    // has to change with it.
    QCOMPARE(names.size(), 103);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestResources::everyPixelAsStored()
{
    QFETCH(QString, name);
    const QByteArray b = res::bytes(QStringLiteral("bitmap"), name);
    // The size is taken from the stored header rather than from a table, so this works for any
    // name in the list; bitmap() checks those header fields against fixed numbers.
    const int width = int(u32(b, 4)), height = int(u32(b, 8));
    const QImage img = res::bitmap(name);
    QCOMPARE(img.size(), QSize(width, height));
    // RGB32 has no alpha of its own and pixel() reports it as 255, which is what storedPixel()
    // returns through qRgb(). A format with alpha could differ in that byte alone.
    QCOMPARE(img.format(), QImage::Format_RGB32);
    // END has 340 * 226 = 76840 pixels, so the message is built only for a mismatch, and the first
    // mismatch ends the test for that picture.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (img.pixel(x, y) != storedPixel(b, 40, width, height, x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is not as stored").arg(x).arg(y)));
}

void TestResources::everyClipFrameAsStored()
{
    const QByteArray b = res::bytes(QStringLiteral("avi"), QStringLiteral("scelet"));
    // The reader's result is tested before use, because it can come back without a clip.
    const auto clip = readAvi(b);
    QVERIFY(clip);
    QCOMPARE(clip->frames.size(), 10);
    // The frames are the ten chunks of the movie list, in order.
    const QList<Chunk> top = chunks(b, 12, b.size());
    // The size test comes first so that top[1] is not touched when the list is too short.
    QVERIFY(top.size() >= 2 && cc(b, top[1].data) == "movi");
    const QList<Chunk> stored = chunks(b, top[1].data + 4, top[1].data + top[1].size);
    QCOMPARE(stored.size(), 10);
    for (int i = 0; i < 10; ++i) {
        // No 40 is added here, unlike for the bitmaps: a frame chunk holds just the pixel rows,
        // and the header that describes them is in the clip's strf chunk.
        const qsizetype at = stored[i].data;
        const QImage &frame = clip->frames[i];
        QCOMPARE(frame.size(), QSize(60, 115));
        QCOMPARE(frame.format(), QImage::Format_RGB32);
        for (int y = 0; y < 115; ++y)
            for (int x = 0; x < 60; ++x)
                if (frame.pixel(x, y) != storedPixel(b, at, 60, 115, x, y))
                    QFAIL(qPrintable(
                        QStringLiteral("frame %1: pixel %2,%3 is not as stored").arg(i).arg(x).arg(y)));
    }
}

void TestResources::facesOfOneSetDiffer_data()
{
    QTest::addColumn<QChar>("letter");
    for (QChar letter : QStringLiteral("ABCDE"))
        QTest::newRow(QByteArray(1, char(letter.unicode())).constData()) << letter;
}

void TestResources::facesOfOneSetDiffer()
{
    QFETCH(QChar, letter);
    const QStringList names = faceNames(letter);
    // Every pair within one letter is compared once: j starts after i, which gives 20 * 19 / 2 =
    // 190 pairs. Faces of different letters are not compared with each other.
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            QVERIFY2(res::bitmap(names[i]) != res::bitmap(names[j]),
                     qPrintable(names[i] + " looks exactly like " + names[j]));
}

void TestResources::endPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("top");
    // The value is the first row of the text box, which has the same size and the same left edge
    // in both pictures.
    QTest::newRow("END") << "END" << 66;
    QTest::newRow("END2") << "END2" << 19;
}

void TestResources::endPicture()
{
    QFETCH(QString, name);
    QFETCH(int, top);
    // A QRect made from two points includes both corners, so the box is 252 wide and 81 high:
    // columns 46 to 297 and, for END, rows 66 to 146.
    const QRect box(QPoint(46, top), QPoint(297, top + 80));
    const QImage img = res::bitmap(name);
    int inside = 0, upper = 0, lower = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (!box.contains(x, y)) {
                // Outside the box the ground has to be exactly black, so a single stray pixel of
                // the lettering fails the test.
                QVERIFY2(c == qRgb(0, 0, 0), qPrintable(QStringLiteral("not black at %1,%2").arg(x).arg(y)));
            } else if (lightBlue(c)) {
                ++inside;
                (y < box.center().y() ? upper : lower)++;
            }
        }
    // Two lines of letters: both halves of the box carry plenty of light blue.
    QVERIFY2(upper > 800 && lower > 800, qPrintable(QStringLiteral("%1 / %2").arg(upper).arg(lower)));
    // Letters must leave most of the box free. Half its area is 252 * 81 / 2 = 10206 pixels, so a
    // box filled with light blue fails although it passes the check above.
    QVERIFY(inside < box.width() * box.height() / 2);
}

void TestResources::wave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("samples");
    // With one byte per sample the sample count is also the size of the data chunk. At 11025
    // samples per second, 1585 last about 0.14 seconds.
    QTest::newRow("CLICK") << "CLICK" << 1585;
    QTest::newRow("TADA") << "TADA" << 5089;
    QTest::newRow("FAIL") << "FAIL" << 7498;
}

void TestResources::wave()
{
    QFETCH(QString, name);
    QFETCH(int, samples);
    const QByteArray b = res::bytes(QStringLiteral("wave"), name);
    // The smallest header is 44 bytes: 12 for RIFF and WAVE, 8 + 16 for the format chunk and 8 for
    // the header of the data chunk. Checking it first keeps the fixed offsets below inside the
    // file.
    QVERIFY(b.size() >= 44);
    QCOMPARE(cc(b, 0), QByteArray("RIFF"));
    // The RIFF size leaves out the id and the size field itself, hence the 8.
    QCOMPARE(qsizetype(u32(b, 4)), b.size() - 8);
    QCOMPARE(cc(b, 8), QByteArray("WAVE"));
    QCOMPARE(cc(b, 12), QByteArray("fmt "));
    QCOMPARE(u32(b, 16), 16u);
    QCOMPARE(u16(b, 20), quint16(1)); // PCM
    QCOMPARE(u16(b, 22), quint16(1)); // mono
    QCOMPARE(u32(b, 24), 11025u);     // samples per second
    QCOMPARE(u32(b, 28), 11025u);     // bytes per second
    QCOMPARE(u16(b, 32), quint16(1)); // block alignment
    QCOMPARE(u16(b, 34), quint16(8)); // bits per sample

    const QList<Chunk> list = chunks(b, 12, b.size());
    // The data chunk is searched for by id rather than taken from a fixed place, so other chunks
    // may stand between it and the format chunk.
    const auto data = std::find_if(list.begin(), list.end(), [](const Chunk &c) { return c.id == "data"; });
    QVERIFY(data != list.end());
    QCOMPARE(int(data->size), samples);
    // The declared size must fit in the file before the raw pointer below is used to read that
    // many bytes.
    QVERIFY(data->data + data->size <= b.size());

    // Audible, never clipped, and starting and ending at rest so that there is no pop.
    const auto *s = reinterpret_cast<const uchar *>(b.constData() + data->data);
    int loudest = 0;
    for (int i = 0; i < samples; ++i) {
        // 0 and 255 are the ends of the range, and a sample on either one counts as clipped.
        QVERIFY2(s[i] >= 1 && s[i] <= 254, qPrintable(QStringLiteral("sample %1 is %2").arg(i).arg(s[i])));
        loudest = qMax(loudest, qAbs(s[i] - 128));
    }
    // At least half of the full swing of 128. The start may be up to 8 away from silence, while
    // the end is held to 2.
    QVERIFY(loudest >= 64);
    QVERIFY(qAbs(s[0] - 128) <= 8);
    QVERIFY(qAbs(s[samples - 1] - 128) <= 2);
}

void TestResources::clip()
{
    const QByteArray b = res::bytes(QStringLiteral("avi"), QStringLiteral("scelet"));
    QVERIFY(b.size() > 12);
    QCOMPARE(cc(b, 0), QByteArray("RIFF"));
    QCOMPARE(qsizetype(u32(b, 4)), b.size() - 8);
    QCOMPARE(cc(b, 8), QByteArray("AVI "));

    const QList<Chunk> top = chunks(b, 12, b.size());
    // The count is exact, so the indexing below is valid and an extra top-level chunk fails the
    // test. The order of header list, movie list and index matters, because later checks use the
    // positions.
    QCOMPARE(top.size(), 3);
    QCOMPARE(top[0].id, QByteArray("LIST"));
    QCOMPARE(cc(b, top[0].data), QByteArray("hdrl"));
    QCOMPARE(top[1].id, QByteArray("LIST"));
    QCOMPARE(cc(b, top[1].data), QByteArray("movi"));
    QCOMPARE(top[2].id, QByteArray("idx1"));

    const QList<Chunk> hdrl = chunks(b, top[0].data + 4, top[0].data + top[0].size);
    QCOMPARE(hdrl.size(), 2);
    QCOMPARE(hdrl[0].id, QByteArray("avih"));
    const qsizetype avih = hdrl[0].data;
    // 160000 microseconds per frame is 6.25 frames per second, the same speed as rate / scale =
    // 625 / 100 in the stream header. The two must be changed together.
    QCOMPARE(u32(b, avih + 0), 160000u); // microseconds per frame
    QCOMPARE(u32(b, avih + 12), 0x10u);  // has an index
    QCOMPARE(u32(b, avih + 16), 10u);    // frames
    QCOMPARE(u32(b, avih + 24), 1u);     // streams
    QCOMPARE(u32(b, avih + 32), 60u);
    QCOMPARE(u32(b, avih + 36), 115u);

    QCOMPARE(hdrl[1].id, QByteArray("LIST"));
    QCOMPARE(cc(b, hdrl[1].data), QByteArray("strl"));
    const QList<Chunk> strl = chunks(b, hdrl[1].data + 4, hdrl[1].data + hdrl[1].size);
    QCOMPARE(strl.size(), 2);
    QCOMPARE(strl[0].id, QByteArray("strh"));
    const qsizetype strh = strl[0].data;
    QCOMPARE(cc(b, strh), QByteArray("vids"));
    QCOMPARE(u32(b, strh + 4), 0u);    // no compression handler
    QCOMPARE(u32(b, strh + 20), 100u); // scale
    QCOMPARE(u32(b, strh + 24), 625u); // rate: 6.25 frames per second
    QCOMPARE(u32(b, strh + 32), 10u);  // length
    QCOMPARE(strl[1].id, QByteArray("strf"));
    const qsizetype strf = strl[1].data;
    QCOMPARE(u32(b, strf + 0), 40u);
    QCOMPARE(u32(b, strf + 4), 60u);
    QCOMPARE(u32(b, strf + 8), 115u);
    QCOMPARE(u16(b, strf + 14), quint16(24));
    QCOMPARE(u32(b, strf + 16), 0u);
    // One frame of 60 x 115 pixels: 180 bytes a row, no padding needed, times 115 rows.
    QCOMPARE(u32(b, strf + 20), 20700u);

    const qsizetype movi = top[1].data; // the 'movi' fourcc, which index offsets count from
    const QList<Chunk> frames = chunks(b, movi + 4, movi + top[1].size);
    QCOMPARE(frames.size(), 10);
    for (const Chunk &f : frames) {
        QCOMPARE(f.id, QByteArray("00db"));
        QCOMPARE(f.size, 20700u);
    }
    // The player keys out the first frame's top-left pixel: the background is pure black.
    // Rows are bottom-up, so the top row is the last one stored.
    QCOMPARE(b.mid(frames[0].data + 114 * 180, 3), QByteArray(3, '\0'));
    // Two frames half the clip apart must differ, so ten copies of one picture do not pass.
    QVERIFY(b.mid(frames[0].data, 20700) != b.mid(frames[5].data, 20700));

    // Ten index entries of 16 bytes: id, flags, offset and size.
    QCOMPARE(top[2].size, 160u);
    for (int i = 0; i < 10; ++i) {
        const qsizetype e = top[2].data + i * 16;
        QCOMPARE(cc(b, e), QByteArray("00db"));
        QCOMPARE(u32(b, e + 4), 0x10u); // key frame
        // An entry's offset points at the frame's chunk header, 8 bytes before its data, and
        // counts from the 'movi' fourcc. The first frame gives 4, and the second 4 + 8 + 20700 =
        // 20712.
        QCOMPARE(qsizetype(u32(b, e + 8)), frames[i].data - 8 - movi);
        QCOMPARE(u32(b, e + 12), 20700u);
    }
}

void TestResources::mainIcon()
{
    const QByteArray b = res::bytes(QStringLiteral("icon"), QStringLiteral("MAINICON"));
    // 6 bytes of icon header and 16 for its one directory entry make 22; the 40 after them are the
    // bitmap header read below.
    QVERIFY(b.size() >= 22 + 40);
    QCOMPARE(u16(b, 2), quint16(1)); // an icon
    QCOMPARE(u16(b, 4), quint16(1)); // one image
    QCOMPARE(uchar(b[6]), uchar(32));
    QCOMPARE(uchar(b[7]), uchar(32));
    QCOMPARE(u32(b, 14), 2216u); // 40 + 1024 colour table + 1024 pixels + 128 mask
    // The directory entry says where the picture starts, so the header is read from there and not
    // from an assumed offset 22.
    const qsizetype dib = u32(b, 18);
    QCOMPARE(u32(b, dib + 4), 32u);
    QCOMPARE(u32(b, dib + 8), 64u); // colour rows and mask rows
    QCOMPARE(u16(b, dib + 14), quint16(8));

    // The second half reads the same icon by its resource path through Qt, which shows that the
    // stored bytes also decode and that the mask becomes alpha.
    QImageReader reader(QStringLiteral(":/icon/MAINICON.ico"));
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(32, 32));
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0); // the mask clears the corners
    QCOMPARE(qAlpha(img.pixel(16, 16)), 255);
}

// The icon a window gives the window system: every file installed into the icon theme, pixel for
// pixel (from the numbers compiled in when the program was built).
void TestResources::windowIconAsTheIconFiles_data()
{
    QTest::addColumn<int>("side");
    // `%1` stands twice in the pattern and one arg() replaces both, giving 16x16 and so on. The
    // list has to agree with the count of 7 in the test and with the list in
    // windowIconEverySizeFromTheStart().
    for (int side : { 16, 24, 32, 48, 64, 128, 256 })
        QTest::newRow(qPrintable(QStringLiteral("%1x%1").arg(side))) << side;
}

void TestResources::windowIconAsTheIconFiles()
{
    QFETCH(int, side);
    const QIcon icon = res::mainIcon();
    QCOMPARE(icon.availableSizes().size(), 7);
    // An exact size must be on offer, otherwise QIcon could scale a larger picture and the pixel
    // comparison would be made with the scaled one.
    QVERIFY(icon.availableSizes().contains(QSize(side, side)));
    // What X11's icon property gets: the pixmap as non-premultiplied ARGB.
    const QImage given = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // The file is read from the source tree at run time, so the test needs that folder to be
    // present where it was at build time.
    const QString path = QStringLiteral(PEXILON_SOURCE_DIR "/dist/icons/%1x%1.png").arg(side);
    const QImage file = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!file.isNull(), qPrintable(path));
    QCOMPARE(given.size(), file.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // A fully transparent pixel means the same whatever colour the file gives it.
            const QRgb want = qAlpha(file.pixel(x, y)) ? file.pixel(x, y) : 0;
            if (given.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2: %3, the file %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(given.pixel(x, y), 8, 16)
                                     .arg(want, 8, 16)));
        }
}

// A window has every size of the icon before it shows, at its first frame and after.
void TestResources::windowIconEverySizeFromTheStart()
{
    auto sides = [](const QWidget &w) {
        QList<int> out;
        for (QSize size : w.windowIcon().availableSizes())
            out << size.width();
        // Sorted so that the comparison does not depend on the order in which the icon lists its
        // sizes.
        std::sort(out.begin(), out.end());
        return out;
    };
    QWidget window;
    bool painted = false;
    QList<int> atFirstPaint;
    // A local class cannot carry Q_OBJECT, and none is needed here: overriding the virtual
    // eventFilter() is enough.
    struct Watch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                onPaint();
            // Returning false passes the event on, so the window still paints as usual.
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        // The filter runs before the window handles the paint event, so the sizes are those
        // present as the first frame is about to be drawn. Later paints leave the recorded list
        // alone.
        if (!painted)
            atFirstPaint = sides(window);
        painted = true;
    };
    // The filter goes in before show(), otherwise the first paint could be missed.
    window.installEventFilter(&watch);
    res::giveWindowIcon(&window);
    const QList<int> all{ 16, 24, 32, 48, 64, 128, 256 };
    QCOMPARE(sides(window), all);
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Being exposed does not promise that the paint event has already been delivered, so this
    // keeps processing events until it has.
    QTRY_VERIFY(painted);
    QCOMPARE(atFirstPaint, all);
    QCOMPARE(sides(window), all);
}

void TestResources::iconPicturesAsQtReadsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("side");
    QTest::newRow("MAINICON") << "MAINICON" << 32;
    QTest::newRow("MAINICON@2x") << "MAINICON@2x" << 64;
}

// Each icon resource as the desktop's readers take it (Qt's ICO plugin): one picture of its size,
// the mask's corners clear and the middle opaque.
void TestResources::iconPicturesAsQtReadsThem()
{
    QFETCH(QString, name);
    QFETCH(int, side);
    // Naming the "ico" format selects Qt's ICO handler instead of leaving the choice to the file's
    // extension or content.
    QImageReader reader(QStringLiteral(":/icon/%1.ico").arg(name), "ico");
    QCOMPARE(reader.imageCount(), 1);
    // Converting a null image gives a null image, so the check on the next line still catches a
    // failed read.
    const QImage qt = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!qt.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(qt.size(), QSize(side, side));
    int transparent = 0, opaque = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Each comparison adds 0 or 1. Pixels with partial alpha land in neither count, so the
            // two need not add up to side * side.
            transparent += qAlpha(qt.pixel(x, y)) == 0;
            opaque += qAlpha(qt.pixel(x, y)) == 255;
        }
    QVERIFY(transparent > 0);
    QVERIFY(opaque > side * side / 2);
    QCOMPARE(qAlpha(qt.pixel(0, 0)), 0);
    // An unknown icon yields empty bytes, while res::bitmap() raises an Error for an unknown name.
    QVERIFY(res::bytes(QStringLiteral("icon"), QStringLiteral("NOSUCHICON")).isEmpty());
}

void TestResources::glyph_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : { "restart", "help", "authors", "preview", "exit", "records", "play", "finish" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestResources::glyph()
{
    QFETCH(QString, name);
    const QPixmap pm = res::glyph(name);
    QCOMPARE(pm.size(), QSize(16, 16));
    // Something is drawn on a see-through ground.
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            opaque += qAlpha(img.pixel(x, y)) > 128;
    // Of 256 pixels, 21 to 255 must be more than half opaque: an empty picture and a completely
    // filled square both fail.
    QVERIFY(opaque > 20 && opaque < 256);
}

void TestResources::fontStandsIn_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("family");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << "Liberation Sans";
    QTest::newRow("MS Serif") << "MS Serif"
                              << "Liberation Serif";
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "Liberation Serif";
    QTest::newRow("Courier New") << "Courier New"
                                 << "Liberation Mono";
    QTest::newRow("Verdana") << "Verdana"
                             << "DejaVu Sans";
}

void TestResources::fontStandsIn()
{
    QFETCH(QString, asked);
    QFETCH(QString, family);
    // Called once for every row of the table, so registerFonts() has to tolerate being called
    // again.
    res::registerFonts();
    // QFontInfo reports the font that was actually matched, while QFont::family() would just
    // repeat the requested name.
    QCOMPARE(QFontInfo(pixelFont(asked, 13)).family(), family);
}

// In a process of its own, on a machine without fonts of its own (a font configuration that names
// no folder): no bundled face is there until a widget is given a font drawn with it (pixelFont),
// and then the widget gets the stand-in family, as registerFonts() gives it.
static int lazyFacesChild(int argc, char **argv)
{
    // The font database needs the application object, so this comes before the first query. The
    // return values tell the parent what went wrong: 2 for a face present too early, 3 for the
    // monospaced face arriving unasked, 4 for a wrong family or weight.
    QApplication app(argc, argv);
    auto has = [](const char *family) { return QFontDatabase::families().contains(QLatin1String(family)); };
    for (const char *family : { "Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans" })
        if (has(family))
            return 2;
    QWidget window;
    auto *label = new QLabel(QStringLiteral("Пример"), &window);
    struct Case {
        const char *asked;
        bool bold;
        const char *family;
    };
    // The order matters: the rows before Courier New must not ask for a font drawn with Liberation
    // Mono, or the check for code 3 would fail. Both weights appear, because the resulting weight
    // is compared too.
    const Case cases[] = {
        { "MS Sans Serif", false, "Liberation Sans" }, { "MS Sans Serif", true, "Liberation Sans" },
        { "MS Serif", false, "Liberation Serif" },     { "Times New Roman", true, "Liberation Serif" },
        { "Courier New", false, "Liberation Mono" },   { "Verdana", true, "DejaVu Sans" }
    };
    for (const Case &c : cases) {
        if (QLatin1String(c.asked) == QLatin1String("Courier New") && has("Liberation Mono"))
            return 3; // only the widget asking for it brings it in
        label->setFont(pixelFont(QLatin1String(c.asked), 13, c.bold));
        // Resolved from the label's own font, so it shows what the widget ends up with after
        // setFont().
        const QFontInfo info(label->font());
        if (info.family() != QLatin1String(c.family) || info.bold() != c.bold) {
            // Goes to stderr because the parent prints that stream as the message when the exit
            // code is not 0.
            std::fprintf(stderr, "%s%s: %s%s\n", c.asked, c.bold ? " bold" : "", qPrintable(info.family()),
                         info.bold() ? " bold" : "");
            return 4;
        }
    }
    return 0;
}

void TestResources::facesRegisteredAsWidgetsNeedThem()
{
    // Holds the configuration and the font cache and is removed when the function returns, which
    // is after the child has finished.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile config(dir.filePath(QStringLiteral("fonts.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // There is no <dir> element, so fontconfig finds no system fonts. The cache folder is set to
    // the temporary directory to keep this run away from the user's cache.
    config.write("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" + QFile::encodeName(dir.path()) +
                 "</cachedir></fontconfig>\n");
    // Closing flushes the text to disk, which has to happen before the child starts and reads it.
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable makes main() run lazyFacesChild() in place of the tests; without it the child
    // would run the whole suite and start a child of its own.
    env.insert(QStringLiteral("PEXILON_LAZY_FACES_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    // Checked before the exit code, which means nothing if the child crashed.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
}

int main(int argc, char **argv)
{
    // Tested before the QApplication below is created: a process can have one such object, and
    // lazyFacesChild() makes its own.
    if (qEnvironmentVariableIsSet("PEXILON_LAZY_FACES_CHILD"))
        return lazyFacesChild(argc, argv);
    QApplication app(argc, argv);
    TestResources test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_resources.moc"
