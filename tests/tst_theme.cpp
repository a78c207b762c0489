// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's windows in other themes: with a desktop's dark palette and with high-contrast
// palettes (white on black, black on white), every text a player can read stands out from what
// lies behind it by at least 4.5:1 (WCAG 2.1, 1.4.3), and the frames of the black panels by at
// least 3:1 (1.4.11); with the game's own palette every window is drawn exactly as before.
//
// The contrast is measured on the pixels: each text's widget is drawn once as it is and once with
// its text's colour made transparent; the pixels that differ are the text's, the commonest of the
// others around them its ground, and the glyph pixel farthest from that ground the text's colour.
//
// The pictures of the game's own palette are in tests/data/themes/. After a deliberate change of
// the look, PEXILON_WRITE_THEME_PICTURES=1 writes them anew from the current tree. To look at the
// windows in the other themes, PEXILON_THEME_SHOTS=FOLDER keeps their pictures there.
#include "app/mainwindow.h"
#include "dialogs/authorswindow.h"
#include "dialogs/helpwindow.h"
#include "dialogs/previewwindow.h"
#include "platform/files/appdir.h"
#include "platform/media/resources.h"
#include "platform/process/clock.h"
#include "records/recordswindow.h"
#include "support/controls.h"
#include "support/gameclock.h"
#include "support/gametable.h"
#include "support/gamewindow.h"
#include "support/pixels.h"
#include "support/soundlog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace
{

// WCAG 2.1's relative luminance and contrast ratio.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The palettes a player's desktop may give, each complete in its active and inactive groups.
QPalette themed(std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors)
{
    QPalette p = QApplication::style()->standardPalette();
    for (const auto &[role, color] : colors) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
    }
    return p;
}

// A dark desktop theme (the colours of KDE's Breeze Dark).
QPalette darkPalette()
{
    const QColor window(49, 54, 59), text(239, 240, 241);
    return themed({ { QPalette::Window, window },
                    { QPalette::WindowText, text },
                    { QPalette::Base, QColor(35, 38, 41) },
                    { QPalette::AlternateBase, window },
                    { QPalette::Text, text },
                    { QPalette::Button, window },
                    { QPalette::ButtonText, text },
                    { QPalette::BrightText, Qt::white },
                    { QPalette::Light, QColor(64, 70, 76) },
                    { QPalette::Midlight, QColor(56, 62, 68) },
                    { QPalette::Mid, QColor(43, 47, 51) },
                    { QPalette::Dark, QColor(30, 33, 36) },
                    { QPalette::Shadow, QColor(18, 20, 21) },
                    { QPalette::Highlight, QColor(61, 174, 233) },
                    { QPalette::HighlightedText, text },
                    { QPalette::ToolTipBase, window },
                    { QPalette::ToolTipText, text },
                    { QPalette::PlaceholderText, QColor(161, 169, 177) } });
}

// High contrast, white on black: every colour of the theme black or white, its 3D edges too.
QPalette blackContrastPalette()
{
    return themed({ { QPalette::Window, Qt::black },
                    { QPalette::WindowText, Qt::white },
                    { QPalette::Base, Qt::black },
                    { QPalette::AlternateBase, Qt::black },
                    { QPalette::Text, Qt::white },
                    { QPalette::Button, Qt::black },
                    { QPalette::ButtonText, Qt::white },
                    { QPalette::BrightText, Qt::white },
                    { QPalette::Light, Qt::black },
                    { QPalette::Midlight, Qt::black },
                    { QPalette::Mid, Qt::white },
                    { QPalette::Dark, Qt::black },
                    { QPalette::Shadow, Qt::black },
                    { QPalette::Highlight, QColor(26, 235, 255) },
                    { QPalette::HighlightedText, Qt::black },
                    { QPalette::ToolTipBase, Qt::black },
                    { QPalette::ToolTipText, Qt::white },
                    { QPalette::PlaceholderText, Qt::white } });
}

// High contrast, black on white.
QPalette whiteContrastPalette()
{
    return themed({ { QPalette::Window, Qt::white },
                    { QPalette::WindowText, Qt::black },
                    { QPalette::Base, Qt::white },
                    { QPalette::AlternateBase, Qt::white },
                    { QPalette::Text, Qt::black },
                    { QPalette::Button, Qt::white },
                    { QPalette::ButtonText, Qt::black },
                    { QPalette::BrightText, Qt::black },
                    { QPalette::Light, Qt::white },
                    { QPalette::Midlight, Qt::white },
                    { QPalette::Mid, Qt::black },
                    { QPalette::Dark, Qt::black },
                    { QPalette::Shadow, Qt::black },
                    { QPalette::Highlight, QColor(55, 0, 110) },
                    { QPalette::HighlightedText, Qt::white },
                    { QPalette::ToolTipBase, Qt::white },
                    { QPalette::ToolTipText, Qt::black },
                    { QPalette::PlaceholderText, Qt::black } });
}

QPalette paletteNamed(const QString &name)
{
    if (name == QLatin1String("dark"))
        return darkPalette();
    if (name == QLatin1String("white on black"))
        return blackContrastPalette();
    if (name == QLatin1String("black on white"))
        return whiteContrastPalette();
    return QApplication::style()->standardPalette();
}

// One of the windows as a player meets it, on the game's virtual clock so that nothing moves
// between two drawings. Everything it needs lives as long as it does.
struct Scene {
    VirtualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<pex::UseDataFiles> files;
    SoundLog sounds;
    std::unique_ptr<QWidget> window;
};

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    pex::clock::advance(0);
}

const QStringList kScenes = { QStringLiteral("idle"),       QStringLiteral("game"), QStringLiteral("records"),
                              QStringLiteral("new record"), QStringLiteral("help"), QStringLiteral("authors"),
                              QStringLiteral("preview") };

// Opens the scene's window and shows it; null (the test failed) when it cannot be shown.
std::unique_ptr<Scene> open(const QString &name)
{
    auto scene = std::make_unique<Scene>();
    if (!scene->dir.isValid())
        return nullptr;
    QFile::copy(QStringLiteral(PEXILON_SOURCE_DIR "/tests/data/score_default.dat"),
                scene->dir.filePath(QStringLiteral("score.dat")));
    QFile(scene->dir.filePath(QStringLiteral("score.dat")))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    scene->files = std::make_unique<pex::UseDataFiles>(scene->dir.path());
    pex::res::registerFonts();
    if (name == QLatin1String("idle") || name == QLatin1String("game")) {
        PinnedDeal deal(QString::fromLatin1(kHalvesBoard));
        auto *w = new pex::MainWindow({ .chance = deal.take(), .sound = scene->sounds.sink() });
        scene->window.reset(w);
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        pex::clock::advance(6000); // the ticker's lines well in view
        if (name == QLatin1String("game")) {
            // A game of two: the first player to move, the second waiting, a miss counted.
            ui::edit(w, "Edit1")->setTextByCode(QStringLiteral("Аня"));
            ui::edit(w, "Edit2")->setTextByCode(QStringLiteral("Борис"));
            click(ui::radioButton(w, "RadioButton2"));
            click(ui::button(w, "Button1"));
            for (int position : { 1, 2, 3, 23 })
                click(ui::boardOf(w).tile(position));
        }
    } else {
        if (name == QLatin1String("records"))
            scene->window = std::make_unique<pex::RecordsWindow>(false, 0, 0);
        else if (name == QLatin1String("new record"))
            scene->window = std::make_unique<pex::RecordsWindow>(false, 0, 2);
        else if (name == QLatin1String("help"))
            scene->window = std::make_unique<pex::HelpWindow>();
        else if (name == QLatin1String("authors"))
            scene->window = std::make_unique<pex::AuthorsWindow>();
        else
            scene->window = std::make_unique<pex::PreviewWindow>('A');
        scene->window->show();
        if (!QTest::qWaitForWindowExposed(scene->window.get()))
            return nullptr;
        // The new row lit, black on light green.
        if (name == QLatin1String("new record"))
            pex::clock::advance(300);
    }
    return scene;
}

QString pictureFile(const QString &scene)
{
    QString file = scene;
    file.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral(PEXILON_SOURCE_DIR "/tests/data/themes/%1.png").arg(file);
}

// A text a player reads: where it is drawn in the window, and the colour roles it is drawn in.
struct Text {
    QWidget *widget;
    QString what;
    QRect area; // in the widget
    QList<QPalette::ColorRole> roles;
};

QString describe(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName(),
             text.left(30));
}

// Every text the window shows: captions, names, counts, buttons, group titles, the name fields that
// can be typed in, the rules, the ticker. A disabled control is not read (WCAG asks nothing of it).
QList<Text> textsOf(QWidget *window)
{
    QList<Text> texts;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || w->width() <= 0 || w->height() <= 0)
            continue;
        if (auto *two = qobject_cast<pex::TwoToneLabel *>(w)) {
            // Each colour of a two-toned caption by itself: the upper rows and the others.
            const int split = two->height() / 2;
            texts.append({ w,
                           describe(w, two->text()) + QStringLiteral(" above"),
                           QRect(0, 0, two->width(), split),
                           { QPalette::WindowText } });
            texts.append({ w,
                           describe(w, two->text()) + QStringLiteral(" below"),
                           QRect(0, split, two->width(), two->height() - split),
                           { QPalette::WindowText } });
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->text().trimmed().isEmpty())
                texts.append({ w, describe(w, label->text()), w->rect(), { QPalette::WindowText } });
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (!button->text().isEmpty())
                texts.append({ w,
                               describe(w, button->text()),
                               w->rect(),
                               { QPalette::ButtonText, QPalette::WindowText } });
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            if (!group->title().isEmpty()) {
                QStyleOptionGroupBox opt;
                opt.initFrom(group);
                opt.text = group->title();
                opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
                const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                                   QStyle::SC_GroupBoxLabel, group);
                texts.append({ w, describe(w, group->title()), title, { QPalette::WindowText } });
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (!edit->text().isEmpty())
                texts.append({ w, describe(w, edit->text()), w->rect(), { QPalette::Text } });
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            texts.append({ w, describe(w, memo->toPlainText()), w->rect(), { QPalette::Text } });
        } else if (qobject_cast<pex::SecretPanel *>(w)) {
            texts.append({ w, describe(w, QStringLiteral("ticker")), w->rect(), { QPalette::WindowText } });
        }
    }
    return texts;
}

struct Measured {
    int glyphPixels = 0;
    QRgb ink = 0;
    QRgb ground = 0;
    double ratio = 0;
};

// The text's contrast as drawn: its glyph pixels against the commonest other pixel around them.
Measured measure(QWidget *window, const Text &text)
{
    const QImage drawn = shot(window);
    QImage bare;
    if (auto *label = qobject_cast<QLabel *>(text.widget)) {
        // A label drawn without its caption (a two-toned one draws in colours of its own).
        const QString caption = label->text();
        label->QLabel::setText(QString());
        bare = shot(window);
        label->QLabel::setText(caption);
    } else {
        const QPalette kept = text.widget->palette();
        QPalette blank = kept;
        for (QPalette::ColorRole role : text.roles)
            for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
                blank.setColor(group, role, Qt::transparent);
        text.widget->setPalette(blank);
        bare = shot(window);
        text.widget->setPalette(kept);
    }

    const QRect area =
        QRect(text.widget->mapTo(window, text.area.topLeft()), text.area.size()).intersected(drawn.rect());
    Measured m;
    QRect glyphs;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (drawn.pixel(x, y) != bare.pixel(x, y)) {
                ++m.glyphPixels;
                glyphs |= QRect(x, y, 1, 1);
            }
    if (!m.glyphPixels)
        return m;
    std::map<QRgb, int> around;
    const QRect near = glyphs.adjusted(-1, -1, 1, 1).intersected(area);
    for (int y = near.top(); y <= near.bottom(); ++y)
        for (int x = near.left(); x <= near.right(); ++x)
            if (drawn.pixel(x, y) == bare.pixel(x, y))
                ++around[drawn.pixel(x, y)];
    int most = 0;
    for (const auto &[color, count] : around)
        if (count > most) {
            most = count;
            m.ground = color;
        }
    for (int y = glyphs.top(); y <= glyphs.bottom(); ++y)
        for (int x = glyphs.left(); x <= glyphs.right(); ++x)
            if (drawn.pixel(x, y) != bare.pixel(x, y) && contrast(drawn.pixel(x, y), m.ground) > m.ratio) {
                m.ratio = contrast(drawn.pixel(x, y), m.ground);
                m.ink = drawn.pixel(x, y);
            }
    return m;
}

QString hex(QRgb c)
{
    return QColor(c).name();
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ownPaletteDrawsAsBefore_data();
    void ownPaletteDrawsAsBefore();
    void everyTextReads_data();
    void everyTextReads();
    void panelFramesShow_data();
    void panelFramesShow();
};

void TestTheme::init()
{
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void TestTheme::cleanup()
{
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void TestTheme::ownPaletteDrawsAsBefore_data()
{
    QTest::addColumn<QString>("scene");
    for (const QString &scene : kScenes)
        QTest::newRow(qPrintable(scene)) << scene;
}

// With the game's own palette, every window is the picture it was before other themes were read.
void TestTheme::ownPaletteDrawsAsBefore()
{
    QFETCH(QString, scene);
    const std::unique_ptr<Scene> s = open(scene);
    QVERIFY(s);
    const QImage now = shot(s->window.get());
    if (qEnvironmentVariableIntValue("PEXILON_WRITE_THEME_PICTURES")) {
        QDir().mkpath(QFileInfo(pictureFile(scene)).path());
        QVERIFY(now.save(pictureFile(scene)));
        QSKIP("written anew");
    }
    const QImage before = QImage(pictureFile(scene)).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!before.isNull(), qPrintable(pictureFile(scene)));
    QVERIFY2(now == before, qPrintable(firstDifference(now, before)));
}

void TestTheme::everyTextReads_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("scene");
    for (const char *palette : { "dark", "white on black", "black on white" })
        for (const QString &scene : kScenes)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(palette), scene)))
                << QString::fromLatin1(palette) << scene;
}

// Every text stands out by 4.5:1 from its ground, whichever of the two the game fixes.
void TestTheme::everyTextReads()
{
    QFETCH(QString, palette);
    QFETCH(QString, scene);
    QApplication::setPalette(paletteNamed(palette));
    const std::unique_ptr<Scene> s = open(scene);
    QVERIFY(s);
    if (const QString keep = qEnvironmentVariable("PEXILON_THEME_SHOTS"); !keep.isEmpty())
        shot(s->window.get()).save(QDir(keep).filePath(QStringLiteral("%1, %2.png").arg(palette, scene)));
    QStringList faint;
    int read = 0;
    const QList<Text> texts = textsOf(s->window.get());
    for (const Text &text : texts) {
        const Measured m = measure(s->window.get(), text);
        if (!m.glyphPixels) {
            faint << QStringLiteral("%1: not drawn").arg(text.what);
            continue;
        }
        ++read;
        if (m.ratio < 4.5)
            faint << QStringLiteral("%1: %2 on %3, %4:1")
                         .arg(text.what, hex(m.ink), hex(m.ground))
                         .arg(m.ratio, 0, 'f', 2);
    }
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    if (scene != QLatin1String("preview"))
        QVERIFY(read > 0);
}

void TestTheme::panelFramesShow_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("scene");
    for (const char *palette : { "dark", "white on black", "black on white" })
        for (const char *scene : { "game", "records" })
            QTest::newRow(
                qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(palette), QLatin1String(scene))))
                << QString::fromLatin1(palette) << QString::fromLatin1(scene);
}

// The black panels' raised edges (the board's, the records table's) stand out from the panel by
// 3:1, as the edges of a control must: the light top and left edge, the dark bottom and right one.
void TestTheme::panelFramesShow()
{
    QFETCH(QString, palette);
    QFETCH(QString, scene);
    QApplication::setPalette(paletteNamed(palette));
    const std::unique_ptr<Scene> s = open(scene);
    QVERIFY(s);
    pex::Panel *panel = ui::panel(s->window.get(), "Panel1");
    const QImage drawn = shot(panel);
    // Inside the edge, clear of the board's tiles and the table's labels.
    const QRgb inside = drawn.pixel(2, drawn.height() - 3);
    const struct {
        const char *edge;
        QPoint at;
    } edges[] = { { "top", QPoint(drawn.width() / 2, 0) },
                  { "left", QPoint(0, drawn.height() / 2) },
                  { "bottom", QPoint(drawn.width() / 2, drawn.height() - 1) },
                  { "right", QPoint(drawn.width() - 1, drawn.height() / 2) } };
    for (const auto &edge : edges) {
        const QRgb line = drawn.pixel(edge.at);
        QVERIFY2(contrast(line, inside) >= 3.0,
                 qPrintable(QStringLiteral("the %1 edge: %2 on %3, %4:1")
                                .arg(QLatin1String(edge.edge), hex(line), hex(inside))
                                .arg(contrast(line, inside), 0, 'f', 2)));
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // As the game draws: the Fusion style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    TestTheme test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"
