// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The resource store.
#include "platform/media/resources.h"

#include "platform/media/dib.h"
#include "platform/media/pixels.h"
#include "platform/process/errors.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QLineF>
#include <QPainter>
#include <QResource>
#include <QWidget>
#include <cmath>

#include <iterator>

namespace pex::res
{

namespace
{

// Upper-cased name -> resource path, one table per kind, built on first use.
const QHash<QString, QString> &index(const QString &kind)
{
    static QHash<QString, QHash<QString, QString>> tables;
    auto it = tables.find(kind);
    if (it == tables.end()) {
        QHash<QString, QString> table;
        const QDir dir(QStringLiteral(":/") + kind);
        for (const QFileInfo &fi : dir.entryInfoList(QDir::Files))
            table.insert(fi.completeBaseName().toUpper(), fi.filePath());
        it = tables.insert(kind, table);
    }
    return *it;
}

QString pathOf(const QString &kind, const QString &name)
{
    return index(kind).value(name.toUpper());
}

// A stored double-size picture as it is, ratio 2 set; a null image when missing or unreadable. The
// twins are PNG files, read by Qt's own PNG reader alone: a reader left to find the format itself
// first loads every image format plugin installed (GIF, JPEG, SVG with its library, ...) and asks
// each whether it wants the file, milliseconds and a megabyte for a game that stores PNG.
QImage readDouble(const QString &kind, const QString &name)
{
    QImageReader reader(pathOf(kind + QStringLiteral("@2x"), name), "png");
    reader.setAutoDetectImageFormat(false);
    QImage img = reader.read();
    if (!img.isNull())
        img.setDevicePixelRatio(2);
    return img;
}

} // namespace

QByteArray bytes(const QString &kind, const QString &name)
{
    const QString path = pathOf(kind, name);
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList names(const QString &kind)
{
    QStringList out;
    for (const QString &path : index(kind))
        out << QFileInfo(path).completeBaseName();
    out.sort();
    return out;
}

QImage bitmap(const QString &name)
{
    // Faces are loaded again and again during a game; decode each one once.
    static QHash<QString, QImage> cache;
    const QString key = name.toUpper();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QImage img = dib::decode(bytes(QStringLiteral("bitmap"), name));
    if (img.isNull())
        throw Error(QStringLiteral("Resource %1 not found").arg(name));
    cache.insert(key, img);
    return img;
}

QIcon mainIcon()
{
    // The pixmaps share the compiled-in numbers, in the window system's own format (non-premultiplied
    // ARGB): nothing is decoded or converted, and only Qt's hand-over to the window system copies them.
    QIcon icon;
    for (int i = 0; i < iconPicturesCount; ++i) {
        const Picture &p = iconPictures[i];
        const QImage image(reinterpret_cast<const uchar *>(p.argb), p.width, p.height, p.width * 4,
                           QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
    }
    return icon;
}

void giveWindowIcon(QWidget *window)
{
    window->setWindowIcon(mainIcon());
}

namespace
{

// A glyph's picture from its table, as it was built in; a null image when the name is not there.
QImage builtIn(const Picture *table, int count, const QString &name)
{
    for (int i = 0; i < count; ++i)
        if (name.compare(QLatin1String(table[i].name), Qt::CaseInsensitive) == 0)
            return QImage(reinterpret_cast<const uchar *>(table[i].argb), table[i].width, table[i].height,
                          table[i].width * 4, QImage::Format_ARGB32_Premultiplied);
    return {};
}

} // namespace

QPixmap glyph(const QString &name)
{
    // A speed button keeps the pixmap it is given for its whole life, so the choice is made here,
    // for the sharpest screen the application has. The pictures were built in (the same pixels as
    // the stored files), so the first window decodes none.
    if (qGuiApp && wantsDoubleSize(qGuiApp->devicePixelRatio())) {
        QImage twin = builtIn(glyphTwinPictures, glyphTwinPicturesCount, name);
        if (!twin.isNull()) {
            twin.setDevicePixelRatio(2);
            return QPixmap::fromImage(twin);
        }
    }
    return QPixmap::fromImage(builtIn(glyphPictures, glyphPicturesCount, name));
}

bool wantsDoubleSize(qreal devicePixelRatio)
{
    return devicePixelRatio >= 1.5;
}

qreal deviceRatio(const QPainter &painter)
{
    return painter.deviceTransform().map(QLineF(0, 0, 1, 0)).length();
}

bool needsSmoothing(qreal deviceRatio, qreal pictureRatio)
{
    const qreal scale = deviceRatio / pictureRatio;
    return qAbs(scale - std::round(scale)) > 1e-6;
}

QImage doubleSize(const QString &kind, const QString &name)
{
    // Like the stored bitmaps, a twin is decoded once; only screens of ratio 2 ever ask.
    static QHash<QString, QImage> cache;
    const QString key = kind + QLatin1Char('/') + name.toUpper();
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, readDouble(kind, name));
    return *it;
}

QList<QImage> doubleSizeFrames(const QString &name, QSize frameSize, int count)
{
    const QImage strip = readDouble(QStringLiteral("avi"), name);
    const QSize frame = frameSize * 2;
    if (strip.isNull() || count < 1 || frame.isEmpty() ||
        strip.size() != QSize(frame.width() * count, frame.height()))
        return {};
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage one = strip.copy(QRect(QPoint(i * frame.width(), 0), frame));
        one.setDevicePixelRatio(2);
        frames << one;
    }
    return frames;
}

namespace
{

// The faces the windows are drawn with, and the classic face names the windows ask for with the
// family standing in for each (metric-compatible where there is one). A face is read from its copy
// compiled in under :/fonts, or, in a build that uses the system's font files instead
// (PEXILON_SYSTEM_FONTS, as a distribution wants it), from the system's folder of its family: the
// same files, so the windows look the same either way. The folders come from the build
// (PEXILON_LIBERATION_FONTS, PEXILON_DEJAVU_FONTS).
struct Face {
    const char *file; // in :/fonts, or in folder
    const char *family;
    bool bold;
    bool italic;
    const char *folder;
};
constexpr Face kFaces[] = {
    { "LiberationSans-Regular.ttf", "Liberation Sans", false, false, PEXILON_LIBERATION_FONTS },
    { "LiberationSans-Bold.ttf", "Liberation Sans", true, false, PEXILON_LIBERATION_FONTS },
    { "LiberationSerif-Regular.ttf", "Liberation Serif", false, false, PEXILON_LIBERATION_FONTS },
    { "LiberationSerif-Bold.ttf", "Liberation Serif", true, false, PEXILON_LIBERATION_FONTS },
    { "LiberationMono-Italic.ttf", "Liberation Mono", false, true, PEXILON_LIBERATION_FONTS },
    { "DejaVuSans-Bold.ttf", "DejaVu Sans", true, false, PEXILON_DEJAVU_FONTS },
};
constexpr const char *kStandIns[][2] = {
    { "MS Sans Serif", "Liberation Sans" },
    { "MS Serif", "Liberation Serif" },
    { "Times New Roman", "Liberation Serif" },
    { "Courier New", "Liberation Mono" },
    { "Verdana", "DejaVu Sans" },
};
constexpr int kFaceCount = int(std::size(kFaces));

bool faceRegistered[kFaceCount] = {};

QString storedFace(int i)
{
    return QStringLiteral(":/fonts/") + QLatin1String(kFaces[i].file);
}

QString systemFace(int i)
{
    return QFile::decodeName(kFaces[i].folder) + QLatin1Char('/') + QLatin1String(kFaces[i].file);
}

// Registers one face. A compiled-in copy is registered from the executable's own bytes: the font
// database keeps a reference to them instead of a copy, and only the pages it reads become
// resident. A system file is registered by its path, which FreeType maps the same way. Without
// the file (a font package removed by force) the font database picks a face of its own, as for
// any family it does not know; the game goes on.
void registerFace(int i)
{
    if (faceRegistered[i])
        return;
    faceRegistered[i] = true;
    const QResource stored(storedFace(i));
    if (!stored.isValid())
        QFontDatabase::addApplicationFont(systemFace(i));
    else if (stored.compressionAlgorithm() == QResource::NoCompression)
        QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(stored.data()), qsizetype(stored.size())));
    else
        QFontDatabase::addApplicationFontFromData(stored.uncompressedData());
}

} // namespace

QString standIn(const QString &family)
{
    for (const auto &[classic, face] : kStandIns)
        if (family.compare(QLatin1String(classic), Qt::CaseInsensitive) == 0)
            return QLatin1String(face);
    return family;
}

void registerFacesFor(const QFont &font)
{
    const QString family = standIn(font.family());
    const bool bold = font.weight() >= QFont::DemiBold, italic = font.style() != QFont::StyleNormal;
    int exact = -1;
    bool ofFamily = false;
    for (int i = 0; i < kFaceCount; ++i) {
        if (family.compare(QLatin1String(kFaces[i].family), Qt::CaseInsensitive) != 0)
            continue;
        ofFamily = true;
        if (kFaces[i].bold == bold && kFaces[i].italic == italic)
            exact = i;
    }
    if (exact >= 0) {
        registerFace(exact);
    } else if (ofFamily) {
        for (int i = 0; i < kFaceCount; ++i)
            if (family.compare(QLatin1String(kFaces[i].family), Qt::CaseInsensitive) == 0)
                registerFace(i);
    }
}

void registerFonts()
{
    for (int i = 0; i < kFaceCount; ++i)
        registerFace(i);
}

} // namespace pex::res
