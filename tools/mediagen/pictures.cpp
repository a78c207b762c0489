// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The pictures: five sets of faces, the tile back, the end pictures, the icon and the glyphs.
#include "media.h"

#include <QFile>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QtMath>
#include <stdexcept>

namespace gen
{

namespace
{

const QRgb kAqua = qRgb(0, 255, 255);
const QString kTango = QStringLiteral("/usr/share/icons/Tango/");

QString family(const QString &file)
{
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw std::runtime_error(("cannot load font " + file).toStdString());
    return families.first();
}

QString emojiFamily()
{
    static const QString f = family(QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"));
    return f;
}

QImage loadPng(const QString &path)
{
    QImage img(path);
    if (img.isNull())
        throw std::runtime_error(("cannot read " + path).toStdString());
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The tight box around the pixels that are not fully transparent.
QRect opaqueBounds(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 8)
                r |= QRect(x, y, 1, 1);
    return r;
}

// An emoji rendered from the colour font's large bitmap and scaled down with area averaging,
// which keeps the outlines crisper than asking the font for a 30-pixel glyph.
QImage emoji(const QString &text, int box)
{
    QFont font(emojiFamily());
    font.setPixelSize(109);
    QImage big(220, 220, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setFont(font);
        p.drawText(big.rect(), Qt::AlignCenter, text);
    }
    const QRect r = opaqueBounds(big);
    if (r.isEmpty())
        throw std::runtime_error(("emoji renders empty: " + text).toStdString());
    return big.copy(r).scaled(box, box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The aqua frame, one pixel of the 34-pixel tile wide: k device pixels at scale k.
QImage framed(const QImage &inner, int k = 1)
{
    QImage img(34 * k, 34 * k, QImage::Format_RGB32);
    img.fill(kAqua);
    QPainter p(&img);
    p.drawImage(k, k, inner);
    return img;
}

// A picture centred on a 32 x 32 background; at scale k the background is 32k pixels square and
// its brush, given in the 32-pixel units, is stretched along.
QImage onBackground(const QImage &picture, const QBrush &background, int k = 1)
{
    QImage inner(32 * k, 32 * k, QImage::Format_RGB32);
    QPainter p(&inner);
    p.save();
    p.scale(k, k);
    p.fillRect(QRect(0, 0, 32, 32), background);
    p.restore();
    p.drawImage((32 * k - picture.width()) / 2, (32 * k - picture.height()) / 2, picture);
    p.end();
    return inner;
}

// A Tango icon drawn afresh from its scalable outline, size x size pixels.
QImage tangoSvg(const QString &name, int size)
{
    QSvgRenderer svg(kTango + "scalable/" + name + ".svg");
    if (!svg.isValid())
        throw std::runtime_error(("cannot read " + name + ".svg").toStdString());
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p, QRectF(0, 0, size, size));
    p.end();
    return img;
}

struct Item {
    const char *text;
    const char *caption; // in English, for the contact sheet and the credits
    const char *spoken;  // in Russian, what a screen reader says for the face
};

// Emblems and characters of computer games: things every player knows, no one's trademark.
const Item kGames[20] = {
    { "🎮", "gamepad", "геймпад" },
    { "👾", "space invader", "космический пришелец" },
    { "🕹️", "joystick", "джойстик" },
    { "🎲", "die", "игральный кубик" },
    { "♟️", "chess pawn", "шахматная пешка" },
    { "🧩", "puzzle piece", "деталь пазла" },
    { "🏆", "trophy", "кубок" },
    { "🎯", "target", "мишень" },
    { "🃏", "joker", "джокер" },
    { "🎰", "slot machine", "игровой автомат" },
    { "👻", "ghost", "привидение" },
    { "🐉", "dragon", "дракон" },
    { "⚔️", "crossed swords", "скрещённые мечи" },
    { "🛡️", "shield", "щит" },
    { "🍄", "mushroom", "гриб" },
    { "💣", "bomb", "бомба" },
    { "🤖", "robot", "робот" },
    { "👑", "crown", "корона" },
    { "💎", "gem", "драгоценный камень" },
    { "🚀", "rocket", "ракета" },
};

// Humorous clip-art: cartoon figures, animals, everyday objects and vehicles.
const Item kFun[20] = {
    { "🤡", "clown", "клоун" },
    { "🤠", "cowboy", "ковбой" },
    { "🐷", "pig", "свинья" },
    { "🙈", "see-no-evil monkey", "обезьянка, закрывшая глаза" },
    { "🦆", "duck", "утка" },
    { "🐙", "octopus", "осьминог" },
    { "🦒", "giraffe", "жираф" },
    { "🐧", "penguin", "пингвин" },
    { "🐸", "frog", "лягушка" },
    { "🦄", "unicorn", "единорог" },
    { "🐌", "snail", "улитка" },
    { "🍌", "banana", "банан" },
    { "☕", "coffee", "чашка кофе" },
    { "🧦", "socks", "носки" },
    { "⏰", "alarm clock", "будильник" },
    { "🛁", "bathtub", "ванна" },
    { "🚲", "bicycle", "велосипед" },
    { "🚜", "tractor", "трактор" },
    { "🛸", "flying saucer", "летающая тарелка" },
    { "🚂", "locomotive", "паровоз" },
};

// Tango's application icons, one per program kind; look-alikes (several monitors, two globes)
// are left out so that no two tiles of the set can be mistaken for each other.
const Item kPrograms[20] = {
    { "apps/accessories-calculator", "calculator", "калькулятор" },
    { "apps/accessories-text-editor", "text editor", "текстовый редактор" },
    { "apps/help-browser", "help browser", "справочник" },
    { "apps/internet-group-chat", "chat", "чат" },
    { "apps/internet-mail", "mail", "почта" },
    { "apps/internet-news-reader", "news reader", "новости" },
    { "apps/internet-web-browser", "web browser", "веб-браузер" },
    { "apps/office-calendar", "calendar", "календарь" },
    { "apps/preferences-desktop-font", "fonts", "шрифты" },
    { "apps/preferences-desktop-keyboard-shortcuts", "keyboard shortcuts", "сочетания клавиш" },
    { "apps/system-file-manager", "file manager", "файловый менеджер" },
    { "apps/system-installer", "installer", "установщик" },
    { "apps/system-users", "users", "пользователи" },
    { "apps/utilities-terminal", "terminal", "терминал" },
    { "categories/applications-accessories", "accessories", "стандартные программы" },
    { "categories/applications-development", "development", "разработка" },
    { "categories/applications-games", "card games", "карточные игры" },
    { "categories/applications-graphics", "graphics", "графика" },
    { "categories/applications-multimedia", "multimedia", "мультимедиа" },
    { "categories/applications-system", "system tools", "системные программы" },
};

// Numbers whose shapes differ at a glance: no 6 beside 9, no digit pair and its mirror.
const int kNumbers[20] = { 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 15, 20, 23, 34, 47, 50, 61, 76, 88, 99 };

// Okabe and Ito's palette, chosen so that the common kinds of colour blindness still tell
// its colours apart; the lightness steps help further.
struct Named {
    QColor color;
    const char *name;
    const char *spoken; // the Russian adjective, and its form after "на" (the field)
    const char *spokenOn;
};
// Colour i only ever meets colours i+1..i+3 (round the list) as its square, so two tiles with
// one field colour differ by colours one or two places apart. The order puts the colours that
// look most alike (under protanopia, deuteranopia and tritanopia simulated, as well as in full
// colour) three places apart, where they never stand side by side in that way.
const Named kPalette[7] = {
    { QColor(250, 250, 250), "white", "белый", "белом" },
    { QColor(230, 159, 0), "orange", "оранжевый", "оранжевом" },
    { QColor(0, 158, 115), "bluish green", "сине-зелёный", "сине-зелёном" },
    { QColor(86, 180, 233), "sky blue", "голубой", "голубом" },
    { QColor(240, 228, 66), "yellow", "жёлтый", "жёлтом" },
    { QColor(204, 121, 167), "reddish purple", "пурпурный", "пурпурном" },
    { QColor(0, 90, 170), "blue", "синий", "синем" },
};
const int kWhite = 0, kYellow = 4;

QList<Face> emojiSet(QChar letter, const Item (&items)[20], const QBrush &background)
{
    QList<Face> faces;
    for (int i = 0; i < 20; ++i) {
        const QString text = QString::fromUtf8(items[i].text);
        // The double size is drawn from the font's own large picture again, not from the small face.
        faces.append({ QStringLiteral("%1%2").arg(letter).arg(i + 1), QString::fromUtf8(items[i].caption),
                       QString::fromUtf8(items[i].spoken), framed(onBackground(emoji(text, 30), background)),
                       framed(onBackground(emoji(text, 60), background, 2), 2) });
    }
    return faces;
}

QList<Face> programSet()
{
    QLinearGradient bg(0, 0, 0, 32);
    bg.setColorAt(0, QColor(236, 241, 248));
    bg.setColorAt(1, QColor(190, 204, 224)); // white parts of the icons stand out from it
    QList<Face> faces;
    for (int i = 0; i < 20; ++i) {
        const QString name = QString::fromLatin1(kPrograms[i].text);
        const QImage icon = loadPng(kTango + "32x32/" + name + ".png");
        faces.append({ QStringLiteral("E%1").arg(i + 1), QString::fromUtf8(kPrograms[i].caption),
                       QString::fromUtf8(kPrograms[i].spoken), framed(onBackground(icon, bg)),
                       framed(onBackground(tangoSvg(name, 64), bg, 2), 2) });
    }
    return faces;
}

QList<Face> numberSet()
{
    const QString bold =
        family(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"));
    QFont font(bold);
    font.setPixelSize(100);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 8); // keeps two digits apart once narrowed
    QList<Face> faces;
    for (int i = 0; i < 20; ++i) {
        const QString text = QString::number(kNumbers[i]);
        QPainterPath path;
        path.addText(0, 0, font, text);
        const QRectF r = path.boundingRect();
        // One digit stands 26 pixels tall; two digits a little lower and somewhat narrowed,
        // which keeps them large without squeezing them into slivers.
        const qreal sy = (text.size() == 1 ? 26.0 : 23.0) / r.height();
        const qreal sx = qMin(sy, 28.0 / r.width());
        auto draw = [&](int k) {
            QImage inner(32 * k, 32 * k, QImage::Format_RGB32);
            inner.fill(Qt::white);
            QPainter p(&inner);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(k, k);
            p.translate(16, 16);
            p.scale(sx, sy);
            p.translate(-r.center());
            p.fillPath(path, Qt::black);
            p.end();
            return framed(inner, k);
        };
        faces.append(
            { QStringLiteral("D%1").arg(i + 1), text, QStringLiteral("число ") + text, draw(1), draw(2) });
    }
    return faces;
}

QList<Face> colorSet()
{
    // Each colour meets each other colour once; the field colour is the first of the pair
    // taken round the palette, so every colour is a field about as often as a square.
    QList<Face> faces;
    for (int step = 1; step <= 3; ++step) {
        for (int i = 0; i < 7; ++i) {
            const int j = (i + step) % 7;
            if (i == kYellow && j == kWhite)
                continue; // white on yellow is the faintest pair: it is the one of 21 left out
            auto draw = [&](int k) {
                QImage inner(32 * k, 32 * k, QImage::Format_RGB32);
                inner.fill(kPalette[i].color);
                QPainter p(&inner);
                p.fillRect(QRect(7 * k, 7 * k, 18 * k, 18 * k), Qt::black);
                p.fillRect(QRect(9 * k, 9 * k, 14 * k, 14 * k), kPalette[j].color);
                p.end();
                return framed(inner, k);
            };
            faces.append(
                { QStringLiteral("C%1").arg(faces.size() + 1),
                  QStringLiteral("%1 / %2").arg(kPalette[i].name, kPalette[j].name),
                  QStringLiteral("%1 квадрат на %2 фоне")
                      .arg(QString::fromUtf8(kPalette[j].spoken), QString::fromUtf8(kPalette[i].spokenOn)),
                  draw(1), draw(2) });
        }
    }
    return faces;
}

// Separable box blur of the alpha channel, run three times: close to a Gaussian.
QImage blurAlpha(const QImage &src, int radius)
{
    const int w = src.width(), h = src.height();
    std::vector<float> a(size_t(w) * h), t(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = qAlpha(src.pixel(x, y));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += a[size_t(y) * w + qBound(0, x + k, w - 1)];
                t[size_t(y) * w + x] = s / (2 * radius + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k)
                    s += t[size_t(qBound(0, y + k, h - 1)) * w + x];
                a[size_t(y) * w + x] = s / (2 * radius + 1);
            }
    }
    QImage out(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.scanLine(y)[x] = uchar(qBound(0.f, a[size_t(y) * w + x], 255.f));
    return out;
}

} // namespace

QList<PictureSet> pictureSets()
{
    QRadialGradient games(16, 16, 22);
    games.setColorAt(0, QColor(255, 255, 255));
    games.setColorAt(1, QColor(196, 210, 250));
    QRadialGradient fun(16, 16, 22);
    fun.setColorAt(0, QColor(255, 255, 240));
    fun.setColorAt(1, QColor(255, 226, 170));
    return {
        { 'A', QStringLiteral("Игры"), emojiSet('A', kGames, games) },
        { 'B', QStringLiteral("Приколы"), emojiSet('B', kFun, fun) },
        { 'C', QStringLiteral("Цвета"), colorSet() },
        { 'D', QStringLiteral("Цифры"), numberSet() },
        { 'E', QStringLiteral("Программы"), programSet() },
    };
}

QImage tileBack(int k)
{
    // A four-fold symmetric interference pattern: rings crossed by a lattice, thresholded
    // into bright green ridges on black. At scale k each pixel samples the pattern at its own
    // centre, in the units of the 32-pixel picture.
    QImage inner(32 * k, 32 * k, QImage::Format_RGB32);
    for (int y = 0; y < 32 * k; ++y)
        for (int x = 0; x < 32 * k; ++x) {
            const double dx = (x + 0.5) / k - 16, dy = (y + 0.5) / k - 16;
            const double r = std::hypot(dx, dy);
            const double v = std::cos(r * 0.95) + std::cos(dx * 0.78) * std::cos(dy * 0.78);
            const double g = qBound(0.0, (v - 0.35) * 1.6, 1.0);
            inner.setPixel(x, y, qRgb(0, int(40 + 215 * g) * (g > 0), 0));
        }
    QPainter p(&inner);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(k, k);
    p.setPen(Qt::NoPen);
    auto spot = [&](QPointF c, qreal rad, QColor col) {
        p.setBrush(col);
        p.drawEllipse(c, rad, rad);
    };
    for (QPointF c : { QPointF(5, 5), QPointF(27, 27) })
        spot(c, 2.0, QColor(255, 0, 255));
    for (QPointF c : { QPointF(27, 5), QPointF(5, 27) })
        spot(c, 2.0, QColor(255, 255, 0));
    spot(QPointF(16, 16), 1.6, Qt::white);
    p.end();
    return framed(inner, k);
}

QImage endPicture(int top, int k)
{
    const QRect box(46, top, 252, 81); // columns 46..297, rows top..top+80
    const int glow = 4;                // the glow must stay inside the box as well
    const QString bold = family(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    QFont font(bold);
    font.setPixelSize(100);
    font.setBold(true);
    const QStringList lines{ QStringLiteral("ИГРА"), QStringLiteral("ЗАКОНЧЕНА") };

    // Both lines at one scale: capitals only, so the block's height is two cap heights and a gap.
    QList<QPainterPath> paths;
    qreal capHeight = 0, widest = 0;
    for (const QString &line : lines) {
        QPainterPath path;
        path.addText(0, 0, font, line);
        capHeight = qMax(capHeight, path.boundingRect().height());
        widest = qMax(widest, path.boundingRect().width());
        paths << path;
    }
    const qreal gapRatio = 0.22;
    const qreal innerW = box.width() - 2 * glow, innerH = box.height() - 2 * glow;
    const qreal sy = innerH / (capHeight * (2 + gapRatio));
    const qreal sx = qMin(sy, innerW / widest);
    QPainterPath text;
    qreal y = box.top() + glow;
    for (const QPainterPath &path : paths) {
        const QRectF r = path.boundingRect();
        QTransform t;
        t.translate(box.left() + box.width() / 2.0 - r.center().x() * sx, y - r.top() * sy);
        t.scale(sx, sy);
        text.addPath(t.map(path));
        y += capHeight * sy * (1 + gapRatio);
    }

    // The letters are outlines in the units of the 340 x 226 picture; at scale k every step below
    // works on k times as many pixels, the glow's reach included.
    QImage mask(340 * k, 226 * k, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(k, k);
        p.fillPath(text, Qt::white);
    }
    const QImage halo = blurAlpha(mask, 2 * k);

    QImage img(340 * k, 226 * k, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setClipRect(QRect(box.topLeft() * k, box.size() * k));
    {
        // The halo: a deep blue haze around the letters.
        QImage tinted(340 * k, 226 * k, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(QColor(40, 110, 255));
        QPainter tp(&tinted);
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tp.drawImage(0, 0, halo);
        tp.end();
        p.setOpacity(0.9);
        p.drawImage(0, 0, tinted);
        p.setOpacity(1);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(k, k);
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0.0, QColor(200, 236, 255));
    fill.setColorAt(0.45, QColor(120, 200, 255));
    fill.setColorAt(0.55, QColor(200, 236, 255));
    fill.setColorAt(1.0, QColor(110, 190, 255));
    p.fillPath(text, fill);
    p.end();
    return img;
}

namespace
{
// The icon's design on a square of 32 units: two tiles of the game, one face down with its green
// back, one turned up with a question mark. The painter maps the 32 units onto the image.
void paintIconDesign(QPainter &p)
{
    p.save();
    p.translate(10, 14);
    p.rotate(-14);
    p.setPen(QPen(QColor(0, 255, 255), 1.5));
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(-9, -12, 18, 24), 2, 2);
    p.setPen(QPen(QColor(0, 230, 0), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 5, 5);
    p.drawEllipse(QPointF(0, 0), 2, 2);
    p.restore();

    p.save();
    p.translate(21, 18);
    p.rotate(9);
    p.setPen(QPen(QColor(0, 255, 255), 1.5));
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(-9, -12, 18, 24), 2, 2);
    QFont font(family(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 140, 60));
    p.drawText(QRectF(-9, -12, 18, 24), Qt::AlignCenter, QStringLiteral("?"));
    p.restore();
}
} // namespace

QImage mainIcon(int k)
{
    QImage img(32 * k, 32 * k, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(k, k);
    paintIconDesign(p);
    p.end();

    // The stored icon is opaque or clear, nothing between: edge pixels of more than half cover
    // become solid in their own full colour, so the aqua outline stays bright on any title bar.
    const QImage straight = img.convertToFormat(QImage::Format_ARGB32);
    QImage out(32 * k, 32 * k, QImage::Format_ARGB32);
    for (int y = 0; y < 32 * k; ++y)
        for (int x = 0; x < 32 * k; ++x) {
            const QRgb c = straight.pixel(x, y);
            out.setPixel(x, y, qAlpha(c) >= 128 ? (c | 0xFF000000u) : 0u);
        }
    return out;
}

namespace
{
// A tile on the pixel grid: an aqua outline `width` pixels wide around an inner fill, with the
// outermost pixels of each corner left out so that it reads as rounded.
void pixelTile(QImage &img, const QRect &r, int width, QRgb fill)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int i = std::min(x - r.left(), r.right() - x), j = std::min(y - r.top(), r.bottom() - y);
            if (i + j < width)
                continue;
            img.setPixel(x, y, i < width || j < width ? kAqua | 0xFF000000u : fill);
        }
}

// Pixel art: each 'x' of the rows becomes one pixel of colour at `at`.
void stamp(QImage &img, QPoint at, const QList<const char *> &rows, QRgb color)
{
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; rows[y][x]; ++x)
            if (rows[y][x] == 'x')
                img.setPixel(at.x() + x, at.y() + y, color | 0xFF000000u);
}

// The design laid out by hand for the small sizes, where a tilted outline or a font's question
// mark would smear into half-covered pixels: the tiles stand upright, every line is whole pixels.
QImage smallThemeIcon(int size)
{
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    const QRgb ringGreen = qRgb(0, 230, 0), markGreen = qRgb(0, 140, 60);
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    if (size == 16) {
        pixelTile(img, QRect(1, 1, 8, 11), 1, black);
        stamp(img, QPoint(3, 5), { ".x.", "x.x", ".x." }, ringGreen);
        pixelTile(img, QRect(7, 4, 8, 11), 1, white);
        stamp(img, QPoint(9, 6), { ".xx.", "x..x", "...x", "..x.", ".x..", "....", ".x.." }, markGreen);
    } else if (size == 24) {
        pixelTile(img, QRect(1, 1, 12, 16), 1, black);
        stamp(img, QPoint(3, 5),
              { "..xxx..", ".x...x.", "x..x..x", "x.x.x.x", "x..x..x", ".x...x.", "..xxx.." }, ringGreen);
        pixelTile(img, QRect(11, 7, 12, 16), 1, white);
        stamp(img, QPoint(14, 9),
              { ".xxxxx.", "xx...xx", "xx...xx", ".....xx", "....xx.", "...xx..", "..xx...", "..xx...",
                ".......", "..xx...", "..xx..." },
              markGreen);
    } else {
        pixelTile(img, QRect(1, 1, 16, 21), 2, black);
        stamp(img, QPoint(3, 6),
              { "...xxxxx...", ".xx.....xx.", ".x.......x.", "x...xxx...x", "x..x...x..x", "x..x...x..x",
                "x..x...x..x", "x...xxx...x", ".x.......x.", ".xx.....xx.", "...xxxxx..." },
              ringGreen);
        pixelTile(img, QRect(15, 10, 16, 21), 2, white);
        stamp(img, QPoint(19, 14),
              { "..xxxx..", ".xxxxxx.", "xx....xx", "xx....xx", "......xx", ".....xx.", "....xx..",
                "...xx...", "...xx...", "...xx...", "........", "...xx...", "...xx..." },
              markGreen);
    }
    return img;
}
} // namespace

QImage themeIcon(int size)
{
    if (size <= 32)
        return smallThemeIcon(size);
    // The design overhangs its 32 units a little (MAINICON cuts the corners off); here it is
    // fitted whole, with a margin of a thirty-second of the size at every side.
    const QRectF design(-3, -1, 36, 34);
    const qreal margin = size / 32.0;
    const qreal scale = (size - 2 * margin) / std::max(design.width(), design.height());
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(size / 2.0, size / 2.0);
    p.scale(scale, scale);
    p.translate(-design.center());
    paintIconDesign(p);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QList<Glyph> glyphs()
{
    const std::pair<const char *, const char *> table[] = {
        { "restart", "actions/view-refresh" },      { "help", "apps/help-browser" },
        { "authors", "apps/system-users" },         { "preview", "actions/edit-find" },
        { "exit", "actions/system-log-out" },       { "records", nullptr },
        { "play", "actions/media-playback-start" }, { "finish", "actions/media-playback-stop" },
    };
    // Tango has no trophy; its star-less emblems would not say "records".
    auto trophy = [](int size) {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        const QImage cup = emoji(QStringLiteral("🏆"), size);
        QPainter p(&img);
        p.drawImage((size - cup.width()) / 2, (size - cup.height()) / 2, cup);
        p.end();
        return img.convertToFormat(QImage::Format_ARGB32);
    };
    // Tango has a picture of each icon made for 16 pixels and another for 32: the larger one is the
    // double size.
    auto tango = [](const char *source, int size) {
        return loadPng(kTango + QStringLiteral("%1x%1/").arg(size) + source + ".png")
            .convertToFormat(QImage::Format_ARGB32);
    };
    QList<Glyph> out;
    for (const auto &[name, source] : table) {
        if (source)
            out.append({ QString::fromLatin1(name), QStringLiteral("Tango 16x16 ") + source,
                         tango(source, 16), tango(source, 32) });
        else
            out.append({ QString::fromLatin1(name), QStringLiteral("Noto Color Emoji U+1F3C6 trophy"),
                         trophy(16), trophy(32) });
    }
    return out;
}

} // namespace gen
