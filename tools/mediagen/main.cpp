// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// mediagen: writes every medium of the game under <root>/resources, the program icon for the
// desktop's icon theme under <root>/dist/icons and a contact sheet of the media under <root>/docs.
// Beside each picture it writes the same picture drawn at twice the size, for screens of device
// pixel ratio 2: PNG files under resources/bitmap@2x, glyph@2x and avi@2x, and MAINICON@2x.ico;
// and resources/names/pictures.txt, the Russian name of every face for screen readers.
// Run it offscreen; its inputs are the system's Noto Color Emoji, Tango icons and Liberation/DejaVu
// fonts (see resources/CREDITS.md).
#include "formats.h"
#include "media.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QSet>
#include <cstdio>
#include <stdexcept>

namespace
{

QString root;

// The sizes of the program icon in the desktop's icon theme (hicolor), one picture drawn for each.
const int kThemeIconSizes[] = { 16, 24, 32, 48, 64, 128, 256 };

void write(const QString &relative, const QByteArray &bytes, qsizetype expected = -1)
{
    if (expected >= 0 && bytes.size() != expected)
        throw std::runtime_error(QStringLiteral("%1: %2 bytes, expected %3")
                                     .arg(relative)
                                     .arg(bytes.size())
                                     .arg(expected)
                                     .toStdString());
    const QString path = root + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

void copy(const QString &from, const QString &relative)
{
    QFile f(from);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + from).toStdString());
    write(relative, f.readAll());
}

// A PNG of the picture; opaque pictures are stored without an alpha channel.
QByteArray png(const QImage &img)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG", 0)) // quality 0: zlib's strongest compression
        throw std::runtime_error("cannot encode a PNG");
    return bytes;
}

void writeDouble(const QString &relative, const QImage &img, const QImage &single)
{
    if (img.size() != single.size() * 2)
        throw std::runtime_error((relative + ": not twice the size of its picture").toStdString());
    write(relative, png(img));
}

// What a screen reader says for each face: one line per picture, its resource name, a tab and its
// Russian name, in UTF-8; lines starting with "#" are comments.
QByteArray pictureNames(const QList<gen::PictureSet> &sets)
{
    QByteArray text = "# The pictures' names as the game speaks them: resource name, tab, name.\n";
    QSet<QString> seen;
    for (const gen::PictureSet &set : sets)
        for (const gen::Face &face : set.faces) {
            if (face.spoken.isEmpty() || face.spoken.contains(QLatin1Char('\t')) ||
                face.spoken.contains(QLatin1Char('\n')))
                throw std::runtime_error((face.name + ": no name to speak").toStdString());
            // Within a set two faces of one name could not be told apart by ear.
            const QString key = QString(set.letter) + face.spoken;
            if (seen.contains(key))
                throw std::runtime_error((face.name + ": the same name as another face").toStdString());
            seen.insert(key);
            text += (face.name + QLatin1Char('\t') + face.spoken + QLatin1Char('\n')).toUtf8();
        }
    return text;
}

QImage twice(const QImage &img)
{
    return img.scaled(img.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Everything on one page at twice the stored size, so that single pixels can be judged: the
// stored pictures with each pixel doubled, or (doubleSet) the pictures drawn at twice the size.
QImage contactSheet(const QList<gen::PictureSet> &sets, const QImage &back, const QImage &end,
                    const QImage &end2, const QList<QImage> &clip, const QImage &icon,
                    const QList<gen::Glyph> &glyphs, bool doubleSet = false)
{
    auto shown = [doubleSet](const QImage &img) { return doubleSet ? img : twice(img); };
    const int cell = 72, margin = 16, labelH = 16, titleH = 26;
    const int width = margin * 2 + cell * 20;
    const int height = margin + sets.size() * (titleH + 68 + labelH + 8) + titleH + 452 + 16 + titleH + 230 +
                       16 + titleH + 68 + labelH + margin;
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(40, 40, 44));
    QPainter p(&sheet);
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(11);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(16);
    title.setBold(true);
    auto heading = [&](int y, const QString &text) {
        p.setFont(title);
        p.setPen(QColor(230, 230, 230));
        p.drawText(QRect(margin, y, width - 2 * margin, titleH), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    auto caption = [&](QRect r, const QString &text) {
        p.setFont(label);
        p.setPen(QColor(200, 200, 200));
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, text);
    };

    int y = margin;
    for (const gen::PictureSet &set : sets) {
        heading(y, QStringLiteral("%1 — %2").arg(set.letter).arg(set.title));
        y += titleH;
        for (int i = 0; i < set.faces.size(); ++i) {
            const int x = margin + i * cell;
            p.drawImage(x + (cell - 68) / 2, y, doubleSet ? set.faces[i].image2x : twice(set.faces[i].image));
            caption(QRect(x, y + 70, cell, labelH), set.faces[i].name);
        }
        y += 68 + labelH + 8;
    }

    heading(y, QStringLiteral("END, END2"));
    y += titleH;
    p.drawImage(margin, y, shown(end));
    p.drawImage(margin + 680 + 24, y, shown(end2));
    y += 452 + 16;

    heading(y, QStringLiteral("SCELET, 10 frames"));
    y += titleH;
    for (int i = 0; i < clip.size(); ++i)
        p.drawImage(margin + i * 128, y, shown(clip[i]));
    y += 230 + 16;

    heading(y, QStringLiteral("NULL, MAINICON, glyphs"));
    y += titleH;
    int x = margin;
    p.drawImage(x, y, shown(back));
    caption(QRect(x, y + 70, 68, labelH), QStringLiteral("NULL"));
    x += cell + 16;
    for (QColor bg : { QColor(40, 40, 44), QColor(236, 236, 236) }) {
        p.fillRect(QRect(x, y, 68, 68), bg);
        p.drawImage(x + 2, y + 2, shown(icon));
        x += cell;
    }
    caption(QRect(x - 2 * cell, y + 70, 2 * cell, labelH), QStringLiteral("MAINICON"));
    x += 16;
    for (const gen::Glyph &g : glyphs) {
        p.fillRect(QRect(x, y, 68, 68), QColor(236, 236, 236));
        p.drawImage(x + 18, y + 18, doubleSet ? g.image2x : twice(g.image));
        caption(QRect(x, y + 70, cell, labelH), g.name);
        x += cell;
    }
    p.end();
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mediagen <repository root>\n");
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);
    try {
        const QList<gen::PictureSet> sets = gen::pictureSets();
        for (const gen::PictureSet &set : sets)
            for (const gen::Face &face : set.faces) {
                write("resources/bitmap/" + face.name + ".dib", gen::dib24(face.image), 3576);
                writeDouble("resources/bitmap@2x/" + face.name + ".png", face.image2x, face.image);
            }
        write("resources/names/pictures.txt", pictureNames(sets));

        const QImage back = gen::tileBack(), back2x = gen::tileBack(2);
        write("resources/bitmap/NULL.dib", gen::dib24(back), 3576);
        writeDouble("resources/bitmap@2x/NULL.png", back2x, back);
        const QImage end = gen::endPicture(66), end2 = gen::endPicture(19);
        const QImage end2x = gen::endPicture(66, 2), end22x = gen::endPicture(19, 2);
        write("resources/bitmap/END.dib", gen::dib24(end), 230560);
        write("resources/bitmap/END2.dib", gen::dib24(end2), 230560);
        writeDouble("resources/bitmap@2x/END.png", end2x, end);
        writeDouble("resources/bitmap@2x/END2.png", end22x, end2);

        write("resources/wave/CLICK.wav", gen::wave8(gen::clickSound()));
        write("resources/wave/TADA.wav", gen::wave8(gen::tadaSound()));
        write("resources/wave/FAIL.wav", gen::wave8(gen::failSound()));

        const QList<QImage> clip = gen::skeletonFrames();
        write("resources/avi/SCELET.avi", gen::aviClip(clip));
        // The double-size clip is one picture: its frames side by side, left to right, in order.
        const QList<QImage> clip2x = gen::skeletonFrames(2);
        QImage strip(clip2x.first().width() * int(clip2x.size()), clip2x.first().height(),
                     QImage::Format_RGB32);
        {
            QPainter p(&strip);
            for (int i = 0; i < clip2x.size(); ++i)
                p.drawImage(i * clip2x[i].width(), 0, clip2x[i]);
        }
        write("resources/avi@2x/SCELET.png", png(strip));

        const QImage icon = gen::mainIcon(), icon2x = gen::mainIcon(2);
        write("resources/icon/MAINICON.ico", gen::icon8(icon), 6 + 16 + 2216);
        // Beside the icon, under the name Qt's icon loader looks for on screens of ratio 2.
        write("resources/icon/MAINICON@2x.ico", gen::icon32(icon2x), 6 + 16 + 40 + 64 * 64 * 4 + 64 * 8);
        for (int size : kThemeIconSizes) {
            const QString path = QStringLiteral("dist/icons/%1x%1.png").arg(size);
            QDir().mkpath(root + "/dist/icons");
            if (!gen::themeIcon(size).save(root + "/" + path))
                throw std::runtime_error(("cannot write " + path).toStdString());
        }

        const QList<gen::Glyph> glyphs = gen::glyphs();
        QDir().mkpath(root + "/resources/glyph");
        for (const gen::Glyph &g : glyphs) {
            if (!g.image.save(root + "/resources/glyph/" + g.name + ".png"))
                throw std::runtime_error(("cannot write glyph " + g.name).toStdString());
            writeDouble("resources/glyph@2x/" + g.name + ".png", g.image2x, g.image);
        }

        const QString liberation = QStringLiteral("/usr/share/fonts/truetype/liberation2/");
        for (const char *name :
             { "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSerif-Regular.ttf",
               "LiberationSerif-Bold.ttf", "LiberationMono-Italic.ttf" })
            copy(liberation + name, QStringLiteral("resources/fonts/") + name);
        copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"),
             QStringLiteral("resources/fonts/DejaVuSans-Bold.ttf"));

        QDir().mkpath(root + "/docs");
        if (!contactSheet(sets, back, end, end2, clip, icon, glyphs).save(root + "/docs/contact-sheet.png"))
            throw std::runtime_error("cannot write the contact sheet");
        if (!contactSheet(sets, back2x, end2x, end22x, clip2x, icon2x, glyphs, true)
                 .save(root + "/docs/contact-sheet-2x.png"))
            throw std::runtime_error("cannot write the contact sheet of the double size");

        // The picture list for the credits.
        for (const gen::PictureSet &set : sets)
            for (const gen::Face &face : set.faces)
                std::printf("%s\t%s\n", qPrintable(face.name), qPrintable(face.caption));
        for (const gen::Glyph &g : glyphs)
            std::printf("glyph %s\t%s\n", qPrintable(g.name), qPrintable(g.source));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mediagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
