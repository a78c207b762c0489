// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tests of the AVI reader and the animation control: what is read from a clip, which frame is
// shown after how many steps, the colour key, and clips that cannot be opened.
#include "platform/media/resources.h"
#include "platform/process/errors.h"
#include "platform/widgets/animate.h"
#include "support/riffbytes.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <climits>
#include <optional>

using namespace pex;

// Any undefined behaviour ends the test in a build with UBSan, instead of a line in the log.
extern "C" const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace
{

QByteArray list(const QByteArray &type, const QByteArray &content)
{
    return chunk("LIST", type + content);
}

// The content inside `depth` nested lists of that type, built in one pass (depth may be large).
QByteArray nested(const QByteArray &type, const QByteArray &content, int depth)
{
    const qsizetype padded = content.size() + (content.size() & 1);
    QByteArray out;
    out.reserve(12 * qsizetype(depth) + padded);
    for (int level = 0; level < depth; ++level)
        out += "LIST" + le32(quint32(4 + 12 * qsizetype(depth - level - 1) + padded)) + type;
    out += content;
    if (content.size() & 1)
        out += '\0';
    return out;
}

// What a fixture clip looks like; the defaults make a well-formed clip.
struct Clip {
    QList<QImage> frames;
    quint32 microSecPerFrame = 160000;
    int declaredFrames = -1; // -1: the number of frames given
    quint16 bitCount = 24;
    quint32 compression = 0;
    bool topDown = false;
    int mainWidthDelta = 0; // makes the main header disagree with the stream format
    quint32 scale = 100, rate = 625;
    // Sizes as stored in the stream format and the main header, when not the frames' own.
    std::optional<qint32> formatWidth, formatHeight, mainWidth, mainHeight;
    int frameBytesMissing = 0; // each frame chunk this many bytes shorter than a frame
    QByteArray junk;           // a chunk of this data in the header list and in the movie list
    int recNesting = 0;        // the frames inside this many nested "rec " lists
    int emptyRepeats = 0;      // empty frame chunks (each repeats the frame before) after the frames
};

QByteArray frameBytes(const QImage &img, bool topDown)
{
    const int stride = (img.width() * 3 + 3) & ~3;
    QByteArray out(qsizetype(stride) * img.height(), '\0');
    for (int y = 0; y < img.height(); ++y) {
        char *row = out.data() + qsizetype(stride) * (topDown ? y : img.height() - 1 - y);
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            row[3 * x] = char(qBlue(c));
            row[3 * x + 1] = char(qGreen(c));
            row[3 * x + 2] = char(qRed(c));
        }
    }
    return out;
}

// An uncompressed AVI file laid out as the game's clip is: header list, movie list, index.
QByteArray makeAvi(const Clip &clip)
{
    const int w = clip.frames.front().width(), h = clip.frames.front().height();
    const int frameSize = ((w * 3 + 3) & ~3) * h;
    const quint32 count =
        clip.declaredFrames < 0 ? quint32(clip.frames.size()) : quint32(clip.declaredFrames);
    const qint32 mainW = clip.mainWidth.value_or(w + clip.mainWidthDelta),
                 mainH = clip.mainHeight.value_or(h);
    const qint32 formatW = clip.formatWidth.value_or(w);
    const qint32 formatH = clip.formatHeight.value_or(clip.topDown ? -h : h);
    const QByteArray avih = le32(clip.microSecPerFrame) + le32(0) + le32(0) + le32(0x10) + le32(count) +
                            le32(0) + le32(1) + le32(frameSize) + le32(quint32(mainW)) +
                            le32(quint32(mainH)) + QByteArray(16, '\0');
    const QByteArray strh = QByteArray("vids") + le32(0) + le32(0) + le16(0) + le16(0) + le32(0) +
                            le32(clip.scale) + le32(clip.rate) + le32(0) + le32(count) + le32(frameSize) +
                            le32(0xffffffff) + le32(0) + le16(0) + le16(0) + le16(quint16(w)) +
                            le16(quint16(h));
    const QByteArray strf = le32(40) + le32(quint32(formatW)) + le32(quint32(formatH)) + le16(1) +
                            le16(clip.bitCount) + le32(clip.compression) + le32(frameSize) +
                            QByteArray(16, '\0');
    const QByteArray junk = clip.junk.isNull() ? QByteArray() : chunk("JUNK", clip.junk);
    const QByteArray hdrl =
        list("hdrl", chunk("avih", avih) + junk + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    QByteArray movi = junk;
    QByteArray idx1;
    quint32 offset = 4;
    for (const QImage &f : clip.frames) {
        const QByteArray data = frameBytes(f, clip.topDown).chopped(clip.frameBytesMissing);
        idx1 += QByteArray("00db") + le32(0x10) + le32(offset) + le32(quint32(data.size()));
        movi += chunk("00db", data);
        offset += 8 + quint32(data.size());
    }
    for (int i = 0; i < clip.emptyRepeats; ++i)
        movi += chunk("00db", QByteArray());
    if (clip.recNesting > 0)
        movi = nested("rec ", movi, clip.recNesting);
    const QByteArray body = QByteArray("AVI ") + hdrl + list("movi", movi) + chunk("idx1", idx1);
    return "RIFF" + le32(quint32(body.size())) + body;
}

// Frame k (1-based) of the counting clip: a magenta field (the colour key) with a figure whose
// colour tells the frame: red k*20, green 200, blue 0.
QColor figureColor(int k)
{
    return QColor(k * 20, 200, 0);
}
const QColor kKey(255, 0, 255);
const QRect kFigure(2, 3, 4, 5);

QList<QImage> countingFrames(int n, QSize size = QSize(8, 10))
{
    QList<QImage> frames;
    for (int k = 1; k <= n; ++k) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(kKey);
        for (int y = kFigure.top(); y <= kFigure.bottom(); ++y)
            for (int x = kFigure.left(); x <= kFigure.right(); ++x)
                img.setPixel(x, y, figureColor(k).rgb());
        frames << img;
    }
    return frames;
}

// A clip whose corners tell each other apart: the first frame is the key colour but at its other
// three corners, each in a colour of its own; the second frame's top-left corner is another colour
// again. Only the first frame's top-left pixel names the key.
const QColor kTopRight(200, 30, 30), kBottomLeft(30, 200, 30), kBottomRight(30, 30, 200),
    kSecondTopLeft(200, 200, 30);

QList<QImage> cornerFrames(QSize size = QSize(8, 10))
{
    QImage first(size, QImage::Format_RGB32);
    first.fill(kKey);
    first.setPixelColor(size.width() - 1, 0, kTopRight);
    first.setPixelColor(0, size.height() - 1, kBottomLeft);
    first.setPixelColor(size.width() - 1, size.height() - 1, kBottomRight);
    QImage second(size, QImage::Format_RGB32);
    second.fill(kKey);
    second.setPixelColor(0, 0, kSecondTopLeft);
    return { first, second };
}

// A parent in a colour of its own, so that what shows through the key is recognisable.
struct Stage {
    QWidget parent;
    Animate *animate;
    explicit Stage(QColor background = QColor(0, 0, 128))
    {
        parent.resize(120, 140);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, background);
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        animate = new Animate(&parent);
        animate->setGeometry(12, 7, 100, 125);
        parent.show();
    }
    QImage shot() { return parent.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QColor at(QPoint inFrame) { return shot().pixelColor(animate->pos() + inFrame); }
};

} // namespace

class TestAnimate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsHeadersAndPixels_data();
    void readsHeadersAndPixels();
    void readsTheGamesClip();
    void refusesWhatItCannotPlay_data();
    void refusesWhatItCannotPlay();
    void survivesDamagedBytes();
    void readsAroundOddAndNestedChunks_data();
    void readsAroundOddAndNestedChunks();
    void repeatedFramesCostNoMemory();
    void controlTakesTheFrameSize();
    void showsFramesInTurnAndLoops_data();
    void showsFramesInTurnAndLoops();
    void playsOnItsOwnAtTheClipsRate();
    void aClipWithoutRateStillWaits();
    void repeatCountStopsOnTheLastFrame();
    void keyColorShowsTheParent();
    void keyIsTheFirstFramesTopLeftPixel_data();
    void keyIsTheFirstFramesTopLeftPixel();
    void failedOpenLeavesNothingShown();
};

void TestAnimate::readsHeadersAndPixels_data()
{
    QTest::addColumn<bool>("topDown");
    QTest::newRow("bottom-up rows") << false;
    QTest::newRow("top-down rows") << true;
}

void TestAnimate::readsHeadersAndPixels()
{
    QFETCH(bool, topDown);
    // 7 pixels wide: each row carries padding, which the reader must skip.
    QImage a(7, 3, QImage::Format_RGB32);
    a.fill(Qt::black);
    a.setPixel(0, 0, qRgb(255, 0, 0)); // top left
    a.setPixel(6, 2, qRgb(0, 0, 255)); // bottom right
    a.setPixel(3, 1, qRgb(1, 2, 3));   // byte order
    QImage b = a;
    b.fill(qRgb(10, 20, 30));
    Clip clip;
    clip.frames = { a, b };
    clip.topDown = topDown;
    clip.microSecPerFrame = 123456;
    const auto read = readAvi(makeAvi(clip));
    QVERIFY(read);
    QCOMPARE(read->frameSize, QSize(7, 3));
    QCOMPARE(read->microSecPerFrame, 123456);
    QCOMPARE(read->frames.size(), 2);
    QCOMPARE(read->frames[0].pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(read->frames[0].pixel(6, 2), qRgb(0, 0, 255));
    QCOMPARE(read->frames[0].pixel(3, 1), qRgb(1, 2, 3));
    QCOMPARE(read->frames[0].pixel(6, 0), qRgb(0, 0, 0));
    QCOMPARE(read->frames[1].pixel(4, 2), qRgb(10, 20, 30));
}

void TestAnimate::readsTheGamesClip()
{
    const QByteArray bytes = res::bytes(QStringLiteral("avi"), QStringLiteral("scelet"));
    QVERIFY2(!bytes.isEmpty(), "the clip SCELET is among the resources");
    const auto clip = readAvi(bytes);
    QVERIFY(clip);
    QCOMPARE(clip->frameSize, QSize(60, 115));
    QCOMPARE(clip->frames.size(), 10);
    QCOMPARE(clip->microSecPerFrame, 160000); // 6.25 frames a second
    // A dancing figure: the frames are not all the same picture.
    QVERIFY(clip->frames[0] != clip->frames[5]);
}

void TestAnimate::refusesWhatItCannotPlay_data()
{
    QTest::addColumn<QByteArray>("bytes");
    Clip good;
    good.frames = countingFrames(3);
    const QByteArray ok = makeAvi(good);
    QVERIFY(readAvi(ok));

    QTest::newRow("no bytes (a missing clip)") << QByteArray();
    QTest::newRow("not a RIFF file") << QByteArray("This is not a video clip at all.");
    QTest::newRow("a wave file") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(28, '\0');
    QTest::newRow("cut in the frames") << ok.left(ok.size() / 2);
    QTest::newRow("cut in the headers") << ok.left(100);
    Clip c = good;
    c.bitCount = 8;
    QTest::newRow("8 bits per pixel") << makeAvi(c);
    c = good;
    c.compression = 1;
    QTest::newRow("compressed frames") << makeAvi(c);
    c = good;
    c.declaredFrames = 5;
    QTest::newRow("more frames promised than stored") << makeAvi(c);
    c = good;
    c.mainWidthDelta = 4;
    QTest::newRow("main header and stream disagree on the size") << makeAvi(c);
    QByteArray hugeChunk = ok;
    qToLittleEndian<quint32>(0x7ffffff0, hugeChunk.data() + 16); // the header list's size
    QTest::newRow("a chunk larger than the file") << hugeChunk;

    // Hostile headers: each refused, without undefined behaviour or a read out of bounds.
    c = good;
    c.formatHeight = c.mainHeight = INT_MIN;
    QTest::newRow("height INT_MIN") << makeAvi(c);
    c = good;
    c.formatHeight = INT_MIN;
    QTest::newRow("stream height INT_MIN, main header as the frames") << makeAvi(c);
    c = good;
    c.formatWidth = c.mainWidth = INT_MIN;
    QTest::newRow("width INT_MIN") << makeAvi(c);
    c = good;
    c.formatWidth = c.mainWidth = 0;
    QTest::newRow("zero width") << makeAvi(c);
    c = good;
    c.formatWidth = c.mainWidth = -8;
    QTest::newRow("negative width") << makeAvi(c);
    c = good;
    c.formatHeight = c.mainHeight = 0;
    QTest::newRow("zero height") << makeAvi(c);
    c = good;
    c.formatWidth = c.mainWidth = c.formatHeight = c.mainHeight = 100000;
    QTest::newRow("huge frames") << makeAvi(c);
    c = good;
    c.formatWidth = c.mainWidth = INT_MAX;
    c.formatHeight = c.mainHeight = INT_MAX;
    QTest::newRow("largest sizes") << makeAvi(c);
    c = good;
    c.frameBytesMissing = 1;
    QTest::newRow("frames one byte short") << makeAvi(c);
    QByteArray frameTooLong = ok; // the first frame runs 8 bytes into the index after the movie list
    const qsizetype moviList = ok.indexOf("movi") - 8;
    const qsizetype moviEnd = moviList + 8 + qFromLittleEndian<quint32>(ok.constData() + moviList + 4);
    const qsizetype firstFrame = ok.indexOf("00db", moviList);
    qToLittleEndian<quint32>(quint32(moviEnd - (firstFrame + 8) + 8), frameTooLong.data() + firstFrame + 4);
    QTest::newRow("a frame chunk past the end of its list") << frameTooLong;
    c = good;
    c.emptyRepeats = 10000;
    QTest::newRow("more than 10000 frames") << makeAvi(c);
    c = good;
    c.recNesting = 200000;
    QTest::newRow("rec lists nested 200000 deep") << makeAvi(c);
}

void TestAnimate::refusesWhatItCannotPlay()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!readAvi(bytes));
    Animate a;
    try {
        a.open(bytes);
        QFAIL("open() accepted the bytes");
    } catch (const Error &e) {
        QCOMPARE(e.text(), QStringLiteral("Cannot open AVI"));
    }
    QVERIFY(!a.isOpen());
}

void TestAnimate::survivesDamagedBytes()
{
    // Every cut and a few hundred random damages of a small clip: never a crash, never an
    // out-of-bounds read (run under the sanitizers this would show), and every clip read whole.
    Clip clip;
    clip.frames = countingFrames(3, QSize(5, 4));
    const QByteArray ok = makeAvi(clip);
    for (qsizetype n = 0; n < ok.size(); ++n) {
        const auto read = readAvi(ok.left(n));
        if (read) {
            QCOMPARE(read->frames.size(), 3);
            QCOMPARE(read->frames[0].size(), QSize(5, 4));
        }
    }
    QRandomGenerator rng(7);
    for (int round = 0; round < 500; ++round) {
        QByteArray damaged = ok;
        for (int k = 0; k < 4; ++k)
            damaged[rng.bounded(int(damaged.size()))] = char(rng.bounded(256));
        const auto read = readAvi(damaged);
        if (read)
            for (const QImage &f : read->frames)
                QCOMPARE(f.size(), read->frameSize);
    }
}

void TestAnimate::readsAroundOddAndNestedChunks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("lastFigure"); // the figure the last frame shows
    Clip c;
    c.frames = countingFrames(3);
    c.junk = QByteArray(3, 'j');
    QTest::newRow("odd-sized chunks with their pad byte") << makeAvi(c) << 3 << 3;
    QByteArray noPad = makeAvi(c);
    QByteArray idx1 = noPad.sliced(noPad.lastIndexOf("idx1"));
    noPad.chop(idx1.size());
    noPad += "JUNK" + le32(5) + "abcde"; // odd, and the last chunk: its pad byte is missing
    qToLittleEndian<quint32>(quint32(noPad.size() - 8), noPad.data() + 4);
    QTest::newRow("a last odd chunk without its pad byte") << noPad << 3 << 3;
    c = Clip();
    c.frames = countingFrames(2);
    c.recNesting = 1;
    QTest::newRow("frames in a rec list") << makeAvi(c) << 2 << 2;
    c.emptyRepeats = 2;
    c.declaredFrames = 4;
    c.recNesting = 0;
    QTest::newRow("empty frame chunks repeat the frame before") << makeAvi(c) << 4 << 2;
}

void TestAnimate::readsAroundOddAndNestedChunks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, frames);
    QFETCH(int, lastFigure);
    const auto read = readAvi(bytes);
    QVERIFY(read);
    QCOMPARE(read->frames.size(), frames);
    QCOMPARE(read->frames[0].pixel(kFigure.center()), figureColor(1).rgb());
    QCOMPARE(read->frames[frames - 1].pixel(kFigure.center()), figureColor(lastFigure).rgb());
}

namespace
{
// Resident memory of this process in kilobytes.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}
} // namespace

void TestAnimate::repeatedFramesCostNoMemory()
{
    // An empty frame chunk repeats the frame before it: 8 bytes of file each. Opening such a clip
    // must not make a picture of its own for every repeat (here 9999 x 16 KB = 160 MB).
    Clip clip;
    clip.frames = countingFrames(1, QSize(64, 64));
    clip.emptyRepeats = 9999;
    clip.declaredFrames = 0;
    const QByteArray bytes = makeAvi(clip);
    const qint64 before = residentKb();
    QVERIFY(before > 0);
    Animate a;
    a.open(bytes);
    QCOMPARE(a.frameCount(), 10000);
    const qint64 grown = residentKb() - before;
    QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("%1 KB more").arg(grown)));
}

void TestAnimate::controlTakesTheFrameSize()
{
    QWidget parent;
    Animate a(&parent);
    a.setGeometry(12, 212, 100, 125);
    a.openResource(QStringLiteral("SCELET"));
    QCOMPARE(a.geometry(), QRect(12, 212, 60, 115));
    QCOMPARE(a.frameCount(), 10);
    QCOMPARE(a.frameIntervalMs(), 160);
    QVERIFY(!a.isPlaying()); // opening shows the first frame; playing is asked for separately
}

void TestAnimate::showsFramesInTurnAndLoops_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("frame");
    QTest::newRow("at the start") << 0 << 1;
    QTest::newRow("one step") << 1 << 2;
    QTest::newRow("nine steps") << 9 << 10;
    QTest::newRow("ten steps: the first again") << 10 << 1;
    QTest::newRow("eleven steps") << 11 << 2;
    QTest::newRow("three passes and a half") << 35 << 6;
}

void TestAnimate::showsFramesInTurnAndLoops()
{
    QFETCH(int, steps);
    QFETCH(int, frame);
    Clip clip;
    clip.frames = countingFrames(10);
    Stage stage;
    stage.animate->open(makeAvi(clip));
    stage.animate->play(1, 10, 0);
    for (int i = 0; i < steps; ++i)
        stage.animate->step();
    QCOMPARE(stage.at(kFigure.center()), figureColor(frame));
    QCOMPARE(stage.animate->currentFrame(), frame);
    QVERIFY(stage.animate->isPlaying());
}

void TestAnimate::playsOnItsOwnAtTheClipsRate()
{
    Clip clip;
    clip.frames = countingFrames(4);
    clip.microSecPerFrame = 20000; // 20 ms a frame
    Stage stage;
    stage.animate->open(makeAvi(clip));
    QCOMPARE(stage.animate->frameIntervalMs(), 20);
    stage.animate->play(1, 4, 0);
    // The frames come by themselves, and round again to the first.
    QTRY_COMPARE_WITH_TIMEOUT(stage.at(kFigure.center()), figureColor(3), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(stage.at(kFigure.center()), figureColor(1), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(stage.at(kFigure.center()), figureColor(2), 5000);
}

void TestAnimate::aClipWithoutRateStillWaits()
{
    // No time per frame in the main header: the stream's rate gives it (100/625 s = 160 ms);
    // and a clip with no rate at all must not make the timer fire without pause.
    Clip clip;
    clip.frames = countingFrames(2);
    clip.microSecPerFrame = 0;
    Animate a;
    a.open(makeAvi(clip));
    QCOMPARE(a.frameIntervalMs(), 160);
    clip.rate = 0;
    a.open(makeAvi(clip));
    QVERIFY(a.frameIntervalMs() >= 10);
}

void TestAnimate::repeatCountStopsOnTheLastFrame()
{
    Clip clip;
    clip.frames = countingFrames(5);
    Stage stage;
    stage.animate->open(makeAvi(clip));
    stage.animate->play(2, 4, 2); // 2 3 4 2 3 4
    for (int i = 0; i < 5; ++i)
        stage.animate->step();
    QCOMPARE(stage.at(kFigure.center()), figureColor(4));
    QVERIFY(stage.animate->isPlaying());
    stage.animate->step();
    QVERIFY(!stage.animate->isPlaying());
    QCOMPARE(stage.at(kFigure.center()), figureColor(4));
}

void TestAnimate::keyColorShowsTheParent()
{
    Clip clip;
    clip.frames = countingFrames(2);
    const QColor parentColor(0, 0, 128);
    Stage stage(parentColor);
    stage.animate->open(makeAvi(clip));
    const QImage shot = stage.shot();
    const QPoint at = stage.animate->pos();
    // Where the frame has the key colour, the parent shows; the figure is drawn as it is.
    QCOMPARE(shot.pixelColor(at + QPoint(0, 0)), parentColor);
    QCOMPARE(shot.pixelColor(at + QPoint(7, 9)), parentColor);
    QCOMPARE(shot.pixelColor(at + QPoint(1, 5)), parentColor);
    QCOMPARE(shot.pixelColor(at + kFigure.topLeft()), figureColor(1));
    QCOMPARE(shot.pixelColor(at + kFigure.bottomRight()), figureColor(1));

    stage.animate->setTransparent(false);
    QCOMPARE(stage.at(QPoint(0, 0)), kKey);
    QCOMPARE(stage.at(kFigure.topLeft()), figureColor(1));
}

void TestAnimate::keyIsTheFirstFramesTopLeftPixel_data()
{
    // Stored bottom-up, the file's first pixel is the bottom-left one; top-down, the top-left one.
    QTest::addColumn<bool>("topDown");
    QTest::newRow("bottom-up rows") << false;
    QTest::newRow("top-down rows") << true;
}

void TestAnimate::keyIsTheFirstFramesTopLeftPixel()
{
    QFETCH(bool, topDown);
    Clip clip;
    clip.frames = cornerFrames();
    clip.topDown = topDown;
    const QColor parentColor(0, 0, 128);
    Stage stage(parentColor);
    stage.animate->open(makeAvi(clip));
    const QPoint topRight(7, 0), bottomLeft(0, 9), bottomRight(7, 9), inside(3, 4);
    QCOMPARE(stage.at(QPoint(0, 0)), parentColor);
    QCOMPARE(stage.at(inside), parentColor);
    QCOMPARE(stage.at(topRight), kTopRight);
    QCOMPARE(stage.at(bottomLeft), kBottomLeft);
    QCOMPARE(stage.at(bottomRight), kBottomRight);
    // The next frame is keyed by the first one's colour, not by its own top-left pixel.
    stage.animate->play(1, 2, 0);
    stage.animate->step();
    QCOMPARE(stage.animate->currentFrame(), 2);
    QCOMPARE(stage.at(QPoint(0, 0)), kSecondTopLeft);
    QCOMPARE(stage.at(inside), parentColor);
    QCOMPARE(stage.at(bottomLeft), parentColor);
}

void TestAnimate::failedOpenLeavesNothingShown()
{
    Clip clip;
    clip.frames = countingFrames(2);
    const QColor parentColor(0, 0, 128);
    Stage stage(parentColor);
    stage.animate->open(makeAvi(clip));
    stage.animate->play(1, 2, 0);
    QVERIFY_THROWS_EXCEPTION(Error, stage.animate->open(QByteArray("junk")));
    QVERIFY(!stage.animate->isPlaying());
    QCOMPARE(stage.animate->currentFrame(), 0);
    stage.animate->step(); // nothing to step through
    QCOMPARE(stage.at(kFigure.center()), parentColor);
}

QTEST_MAIN(TestAnimate)
#include "tst_animate.moc"
