// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pictures on screens of device pixel ratio 2: the faces, the tile back, the end pictures, the
// clip's frames and the glyphs come from the pictures drawn at twice the size, in the same logical
// places and sizes, while at ratio 1 the stored bitmaps are shown exactly as before; the window icon
// hands the window system its picture of the size it needs.
//
// The test runs at QT_SCALE_FACTOR=2 unless its environment sets another ratio; the controls are
// also rendered into images of ratio 1 and of fractional ratios, and the application-wide choices
// (glyphs, window icon) are checked in copies of the test started at other ratios.
#include "app/mainwindow.h"
#include "dialogs/authorswindow.h"
#include "game/board.h"
#include "platform/media/avi.h"
#include "platform/media/resources.h"
#include "platform/widgets/animate.h"
#include "platform/widgets/controls.h"
#include "support/controls.h"
#include "support/formfixture.h"
#include "support/gamewindow.h"
#include "support/pixels.h"

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QtTest>
#include <cmath>

using namespace pex;

namespace
{

const QRgb kAqua = qRgb(0, 255, 255);

// The device pixels of an image as plain RGB, without a ratio, so that images of any ratio compare.
QImage plain(const QImage &img)
{
    QImage out = img.convertToFormat(QImage::Format_RGB32);
    out.setDevicePixelRatio(1);
    return out;
}

// A widget painted into an image of that device pixel ratio, over a ground of one colour.
QImage renderAt(QWidget &w, qreal ratio, QColor ground = QColor(255, 0, 255))
{
    const QSize device(int(std::ceil(w.width() * ratio)), int(std::ceil(w.height() * ratio)));
    QImage img(device, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(ground);
    w.render(&img);
    return plain(img);
}

// Every pixel doubled: what a screen of ratio 2 would show of the stored picture without a twin.
QImage pixelsDoubled(const QImage &img)
{
    return plain(img).scaled(img.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage smoothlyDoubled(const QImage &img)
{
    return plain(img).scaled(img.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The mean difference of the colour channels, 0 to 255.
double distance(const QImage &a, const QImage &b)
{
    Q_ASSERT(a.size() == b.size());
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

#define COMPARE_PIXELS(actual, expected)                                                                     \
    do {                                                                                                     \
        const QImage a_ = (actual), e_ = (expected);                                                         \
        QVERIFY2(a_.size() == e_.size() && differingPixels(a_, e_) == 0,                                     \
                 qPrintable(firstDifference(a_, e_)));                                                       \
    } while (false)

// A frame of the clip as a window shows it: its key colour replaced by what lies behind.
QImage keyedOnto(const QImage &frame, QRgb key, QRgb ground)
{
    QImage out = plain(frame);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if ((out.pixel(x, y) | 0xff000000u) == (key | 0xff000000u))
                out.setPixel(x, y, ground);
    return out;
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyTwinShowsItsPicture_data();
    void everyTwinShowsItsPicture();
    void pictureAtRatio2IsTheTwin_data();
    void pictureAtRatio2IsTheTwin();
    void fractionalRatioTakesTheNearerSize_data();
    void fractionalRatioTakesTheNearerSize();
    void aPictureGivenAsIsHasNoTwin();
    void clipFramesAtRatio2();
    void gameWindowAtRatio2();
    void authorsWindowAtRatio2();
    void glyphsAndIconFollowTheScreen();
    void applicationAtOtherRatios_data();
    void applicationAtOtherRatios();
};

void TestHiDpi::initTestCase()
{
    res::registerFonts();
}

// Each twin is its own picture twice as large: averaged down it looks like the stored one, more
// than like any other picture of its set, and it keeps the frame and the black around the words.
void TestHiDpi::everyTwinShowsItsPicture_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = res::names(QStringLiteral("bitmap"));
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestHiDpi::everyTwinShowsItsPicture()
{
    QFETCH(QString, name);
    const QImage single = plain(res::bitmap(name));
    const QImage twin = res::doubleSize(QStringLiteral("bitmap"), name);
    QVERIFY2(!twin.isNull(), "no double-size picture");
    QCOMPARE(twin.devicePixelRatio(), 2.0);
    QCOMPARE(twin.size(), single.size() * 2);
    QCOMPARE(twin.deviceIndependentSize(), QSizeF(single.size()));

    const QImage down = plain(twin).scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double own = distance(down, single);
    // Tango's 32-pixel icons, tuned for that size, have bolder lines than their outlines drawn at 64 pixels
    // and averaged down, so the stored E faces are darker; the pictures themselves are the same.
    QVERIFY2(own < 40,
             qPrintable(QStringLiteral("averaged down, it differs by %1 from its picture").arg(own)));

    const QImage big = plain(twin);
    if (single.size() == QSize(34, 34)) {
        // The aqua frame, one logical pixel wide: two device pixels.
        for (int i = 0; i < 68; ++i)
            for (int d : { 0, 1, 66, 67 }) {
                QVERIFY2(big.pixel(i, d) == kAqua && big.pixel(d, i) == kAqua,
                         qPrintable(
                             QStringLiteral("not aqua at %1 pixels from the edge, %2 along").arg(d).arg(i)));
            }
        // Closer to its own picture than to any other of its set: no twin stands in for another face.
        if (name != QLatin1String("NULL")) {
            for (int n = 1; n <= 20; ++n) {
                const QString other = name.left(1) + QString::number(n);
                if (other == name)
                    continue;
                const double d = distance(down, plain(res::bitmap(other)));
                QVERIFY2(own < d, qPrintable(QStringLiteral("looks more like %1 (%2) than like %3 (%4)")
                                                 .arg(other)
                                                 .arg(d)
                                                 .arg(name)
                                                 .arg(own)));
            }
        }
    } else {
        // The end pictures: black outside the words' box, which doubles with the picture.
        const int top = name == QLatin1String("END") ? 66 : 19;
        const QRect box(QPoint(46, top) * 2, QPoint(297 * 2 + 1, (top + 80) * 2 + 1));
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                if (!box.contains(x, y) && big.pixel(x, y) != qRgb(0, 0, 0))
                    QFAIL(qPrintable(QStringLiteral("not black at %1,%2").arg(x).arg(y)));
    }
}

// The picture control at ratio 2 shows the twin's device pixels, not the stored picture enlarged;
// at ratio 1 it shows the stored picture exactly, in the same logical size.
void TestHiDpi::pictureAtRatio2IsTheTwin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("finerThanEnlarged");
    QTest::newRow("A1 gamepad") << "A1" << true;
    QTest::newRow("B4 monkey") << "B4" << true;
    // Squares on whole pixels are the same drawn large as enlarged.
    QTest::newRow("C7 squares") << "C7" << false;
    QTest::newRow("D20 number") << "D20" << true;
    QTest::newRow("E10 icon") << "E10" << true;
    QTest::newRow("null tile back") << "null" << true;
    QTest::newRow("END") << "END" << true;
    QTest::newRow("END2") << "END2" << true;
}

void TestHiDpi::pictureAtRatio2IsTheTwin()
{
    QFETCH(QString, name);
    QFETCH(bool, finerThanEnlarged);
    const QImage single = res::bitmap(name);
    Image image;
    image.setAutoSize(true);
    image.setCenter(true);
    image.loadBitmap(name);
    QCOMPARE(image.size(), single.size());

    const QImage atTwo = renderAt(image, 2);
    COMPARE_PIXELS(atTwo, plain(res::doubleSize(QStringLiteral("bitmap"), name)));
    if (finerThanEnlarged) {
        const int pixels = atTwo.width() * atTwo.height();
        QVERIFY(differingPixels(atTwo, pixelsDoubled(single)) > pixels / 10);
        QVERIFY(differingPixels(atTwo, smoothlyDoubled(single)) > pixels / 10);
    }

    COMPARE_PIXELS(renderAt(image, 1), plain(single));
}

// At a fractional ratio the nearer size is drawn, resampled smoothly to the device pixels: what the
// control shows is the chosen picture painted into the same logical square, not the other one.
void TestHiDpi::fractionalRatioTakesTheNearerSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("twin");
    for (const char *name : { "A10", "E3", "null" }) {
        QTest::addRow("%s at 1.25", name) << name << 1.25 << false;
        QTest::addRow("%s at 1.5", name) << name << 1.5 << true;
        QTest::addRow("%s at 1.75", name) << name << 1.75 << true;
        QTest::addRow("%s at 3", name) << name << 3.0 << true;
    }
}

void TestHiDpi::fractionalRatioTakesTheNearerSize()
{
    QFETCH(QString, name);
    QFETCH(qreal, ratio);
    QFETCH(bool, twin);
    Image image;
    image.resize(34, 34);
    image.loadBitmap(name);
    const QImage shown = renderAt(image, ratio);

    auto painted = [&](const QImage &source) {
        QImage img(shown.size(), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(ratio);
        img.fill(QColor(255, 0, 255));
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, 34, 34), source);
        p.end();
        return plain(img);
    };
    const QImage fromSingle = painted(res::bitmap(name));
    const QImage fromTwin = painted(res::doubleSize(QStringLiteral("bitmap"), name));
    const double toSingle = distance(shown, fromSingle), toTwin = distance(shown, fromTwin);
    QVERIFY2(qMin(toSingle, toTwin) < 1.0, qPrintable(QStringLiteral("%1 / %2").arg(toSingle).arg(toTwin)));
    QVERIFY2(
        twin ? toTwin < toSingle : toSingle < toTwin,
        qPrintable(QStringLiteral("from the stored picture %1, from the twin %2").arg(toSingle).arg(toTwin)));
}

// A picture set by code rather than loaded by name has no twin: it is shown as given, enlarged.
void TestHiDpi::aPictureGivenAsIsHasNoTwin()
{
    Image image;
    image.setAutoSize(true);
    image.loadBitmap(QStringLiteral("A1"));
    const QImage other = res::bitmap(QStringLiteral("A2"));
    image.setPicture(other);
    COMPARE_PIXELS(renderAt(image, 2), pixelsDoubled(other));
}

// The clip at ratio 2 plays its double-size frames, keyed like the stored ones, in the clip's own
// 60 x 115 logical pixels; at ratio 1 it plays the stored frames as before.
void TestHiDpi::clipFramesAtRatio2()
{
    const QList<QImage> twins = res::doubleSizeFrames(QStringLiteral("SCELET"), QSize(60, 115), 10);
    QCOMPARE(twins.size(), 10);
    const auto stored = readAvi(res::bytes(QStringLiteral("avi"), QStringLiteral("SCELET")));
    QVERIFY(stored);
    const QRgb key = stored->frames.front().pixel(0, 0);
    const QRgb ground = qRgb(0, 0, 128);

    QWidget parent;
    parent.resize(140, 140);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(ground));
    parent.setPalette(pal);
    parent.setAutoFillBackground(true);
    auto *animate = new Animate(&parent);
    animate->setGeometry(12, 7, 100, 125);
    animate->openResource(QStringLiteral("SCELET"));
    QCOMPARE(animate->size(), QSize(60, 115));

    for (int i = 0; i < 10; ++i) {
        QCOMPARE(animate->currentFrame(), i + 1);
        const QImage atTwo = renderAt(parent, 2).copy(QRect(QPoint(24, 14), QSize(120, 230)));
        COMPARE_PIXELS(atTwo, keyedOnto(twins[i], key, ground));
        QVERIFY(differingPixels(atTwo, keyedOnto(pixelsDoubled(stored->frames[i]), key, ground)) > 500);
        const QImage atOne = renderAt(parent, 1).copy(QRect(QPoint(12, 7), QSize(60, 115)));
        COMPARE_PIXELS(atOne, keyedOnto(stored->frames[i], key, ground));
        animate->step();
    }

    // Without the key the frames' own black shows, at both sizes.
    animate->setTransparent(false);
    COMPARE_PIXELS(renderAt(parent, 2).copy(QRect(QPoint(24, 14), QSize(120, 230))), plain(twins[0]));

    // A clip opened from its bytes has no twin, even the stored one's: its own frames are enlarged.
    animate->open(res::bytes(QStringLiteral("avi"), QStringLiteral("SCELET")));
    COMPARE_PIXELS(renderAt(parent, 2).copy(QRect(QPoint(24, 14), QSize(120, 230))),
                   pixelsDoubled(stored->frames[0]));
}

// The game's own window on a screen of ratio 2: the dealt tiles show the twin of the tile back, a
// turned tile the twin of its face, and the end picture its twin, all in the board's geometry.
void TestHiDpi::gameWindowAtRatio2()
{
    FormFixture fx;
    pex::MainWindow *w = fx.create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (!qFuzzyCompare(w->devicePixelRatio(), 2.0))
        QSKIP("the window is not on a screen of ratio 2 (QT_SCALE_FACTOR is set otherwise)");

    QTest::mouseClick(ui::button(w, "Button1"), Qt::LeftButton);
    QVERIFY(ui::boardOf(w).tile(1));
    QCOMPARE(ui::boardOf(w).tile(1)->geometry(), QRect(20, 20, 34, 34));
    const QImage back = plain(res::doubleSize(QStringLiteral("bitmap"), QStringLiteral("null")));
    QImage board = plain(ui::panel(w, "Panel1")->grab().toImage());
    QCOMPARE(board.size(), QSize(680, 450));
    for (int i = 1; i <= 40; ++i) {
        const QRect g = ui::boardOf(w).tile(i)->geometry();
        COMPARE_PIXELS(board.copy(QRect(g.topLeft() * 2, g.size() * 2)), back);
    }

    QTest::mouseClick(ui::boardOf(w).tile(12), Qt::LeftButton);
    const QString face =
        QString(QChar(ui::settingsOf(w).setLetter())) + QString::number(ui::boardOf(w).game().picture(12));
    QTRY_COMPARE(ui::boardOf(w).tile(12)->pictureName, face);
    board = plain(ui::panel(w, "Panel1")->grab().toImage());
    const QRect g = ui::boardOf(w).tile(12)->geometry();
    const QImage turned = board.copy(QRect(g.topLeft() * 2, g.size() * 2));
    COMPARE_PIXELS(turned, plain(res::doubleSize(QStringLiteral("bitmap"), face)));
    QVERIFY(differingPixels(turned, pixelsDoubled(res::bitmap(face))) > 68 * 68 / 10);
    // Its neighbour, 4 logical pixels on, still shows the back: the face keeps to its 34 pixels.
    COMPARE_PIXELS(board.copy(QRect(ui::boardOf(w).tile(13)->geometry().topLeft() * 2, QSize(68, 68))), back);

    Q_EMIT ui::button(w, "Button2")->Click();
    QVERIFY(ui::image(w, "Image1")->isVisible());
    QCOMPARE(ui::image(w, "Image1")->geometry(), QRect(0, 0, 340, 226));
    COMPARE_PIXELS(ui::image(w, "Image1")->grab().toImage(),
                   plain(res::doubleSize(QStringLiteral("bitmap"), QStringLiteral("END"))));
    Q_EMIT ui::timer(w, "Timer1")->timeout();
}

// The authors window on a screen of ratio 2 plays the double-size frames on its black.
void TestHiDpi::authorsWindowAtRatio2()
{
    pex::AuthorsWindow form;
    pex::Animate *a1 = ui::animate(&form, "a1");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!qFuzzyCompare(form.devicePixelRatio(), 2.0))
        QSKIP("the window is not on a screen of ratio 2 (QT_SCALE_FACTOR is set otherwise)");
    a1->stop();
    QCOMPARE(a1->geometry(), QRect(12, 212, 60, 115));
    const QList<QImage> twins = res::doubleSizeFrames(QStringLiteral("SCELET"), QSize(60, 115), 10);
    QCOMPARE(twins.size(), 10);
    for (int step = 0; step < 3; ++step) {
        const int frame = a1->currentFrame();
        const QImage shot = plain(form.grab(a1->geometry()).toImage());
        // The key is the clip's black, and the window is black behind it.
        COMPARE_PIXELS(shot, plain(twins[frame - 1]));
        a1->step();
    }
}

// The speed buttons' glyphs and the window icon: the double size on a screen that wants it, the
// stored size otherwise. In the test's own run that is ratio 2; applicationAtOtherRatios starts
// this function again at other ratios and says what to expect there.
void TestHiDpi::glyphsAndIconFollowTheScreen()
{
    const bool doubled =
        qEnvironmentVariable("PEXILON_EXPECT", QStringLiteral("double")) == QLatin1String("double");
    const qreal ratio = qApp->devicePixelRatio();
    FormFixture fx;
    pex::MainWindow *w = fx.create();
    const std::pair<SpeedButton *, const char *> buttons[] = {
        { ui::button(w, "Button1"), "play" },    { ui::button(w, "Button2"), "finish" },
        { ui::button(w, "Button5"), "authors" }, { ui::button(w, "Button6"), "help" },
        { ui::button(w, "Button7"), "restart" }, { ui::button(w, "Button8"), "preview" },
        { ui::button(w, "Button9"), "exit" },    { ui::button(w, "Button10"), "records" },
    };
    auto argb = [](const QImage &img) {
        QImage out = img.convertToFormat(QImage::Format_ARGB32);
        out.setDevicePixelRatio(1);
        return out;
    };
    for (const auto &[button, glyph] : buttons) {
        const QString name = QString::fromLatin1(glyph);
        const QImage given = button->icon().pixmap(QSize(16, 16)).toImage();
        const QImage stored(QStringLiteral(":/glyph/") + name + QStringLiteral(".png"));
        const QImage twin = res::doubleSize(QStringLiteral("glyph"), name);
        QCOMPARE(twin.size(), QSize(32, 32));
        QCOMPARE(button->iconSize(), QSize(16, 16));
        QCOMPARE(given.deviceIndependentSize(), QSizeF(16, 16));
        if (doubled) {
            QCOMPARE(res::glyph(name).devicePixelRatio(), 2.0);
            QVERIFY2(argb(res::glyph(name).toImage()) == argb(twin), glyph);
        } else {
            QCOMPARE(res::glyph(name).devicePixelRatio(), 1.0);
            QVERIFY2(argb(res::glyph(name).toImage()) == argb(stored), glyph);
        }
        // What the button draws at 16 x 16 logical pixels, device pixel for device pixel.
        if (qFuzzyCompare(ratio, 2.0))
            QVERIFY2(argb(given) == argb(doubled ? twin : pixelsDoubled(stored)), glyph);
        if (qFuzzyCompare(ratio, 1.0))
            QVERIFY2(argb(given) == argb(stored), glyph);
    }

    // The window icon holds every size of the desktop's icon theme at every ratio, once the window
    // has shown its first frame; the window system takes the size it needs. What a title bar of 16
    // logical pixels shows is the picture drawn at that many device pixels, none scaled up.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto sides = [w] {
        QList<int> out;
        for (QSize size : w->windowIcon().availableSizes())
            out << size.width();
        std::sort(out.begin(), out.end());
        return out;
    };
    QTRY_COMPARE(sides(), (QList<int>{ 16, 24, 32, 48, 64, 128, 256 }));
    const int side = qRound(16 * ratio);
    if (sides().contains(side)) {
        const QImage drawn = w->windowIcon().pixmap(QSize(16, 16)).toImage();
        QCOMPARE(drawn.size(), QSize(side, side));
        const QImage file(QStringLiteral(PEXILON_SOURCE_DIR "/dist/icons/%1x%1.png").arg(side));
        // Premultiplied: a fully transparent pixel is the same whatever colour the file gives it.
        auto seen = [&argb](const QImage &img) {
            return argb(img).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        QVERIFY(seen(drawn) == seen(file));
    }
}

// Another copy of the test at another ratio: the stored glyphs at ratios 1 and 1.25, their twins
// from 1.5 up; the icon's picture of 16 and 32 device pixels at ratios 1 and 2.
void TestHiDpi::applicationAtOtherRatios_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("expect");
    QTest::newRow("1") << "1"
                       << "stored";
    QTest::newRow("1.25") << "1.25"
                          << "stored";
    QTest::newRow("1.5") << "1.5"
                         << "double";
    QTest::newRow("2") << "2"
                       << "double";
}

void TestHiDpi::applicationAtOtherRatios()
{
    QFETCH(QString, ratio);
    QFETCH(QString, expect);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    env.insert(QStringLiteral("PEXILON_EXPECT"), expect);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("glyphsAndIconFollowTheScreen") });
    QVERIFY(child.waitForFinished(120000));
    const QByteArray out = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
    QVERIFY2(out.contains("PASS   : TestHiDpi::glyphsAndIconFollowTheScreen()"), out.constData());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
