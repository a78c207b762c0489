// The resource store.
#include "platform/resources.h"

#include "platform/dib.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QLineF>
#include <QPainter>
#include <cmath>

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

QString doubleKind(const QString &kind)
{
    return kind + QStringLiteral("@2x");
}

// A stored double-size picture as it is, ratio 2 set; a null image when missing or unreadable.
QImage readDouble(const QString &kind, const QString &name)
{
    const QString path = pathOf(doubleKind(kind), name);
    if (path.isEmpty())
        return {};
    QImage img = QImageReader(path).read();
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

QPixmap pixmap(const QString &name)
{
    return QPixmap::fromImage(bitmap(name));
}

QIcon mainIcon()
{
    const QString path = pathOf(QStringLiteral("icon"), QStringLiteral("MAINICON"));
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QPixmap glyph(const QString &name)
{
    // A speed button keeps the pixmap it is given for its whole life, so the choice is made here,
    // for the sharpest screen the application has.
    if (qGuiApp && wantsDoubleSize(qGuiApp->devicePixelRatio())) {
        const QImage twin = doubleSize(QStringLiteral("glyph"), name);
        if (!twin.isNull())
            return QPixmap::fromImage(twin);
    }
    const QString path = pathOf(QStringLiteral("glyph"), name);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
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

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QDir dir(QStringLiteral(":/fonts"));
    for (const QFileInfo &fi : dir.entryInfoList({ QStringLiteral("*.ttf") }, QDir::Files))
        QFontDatabase::addApplicationFont(fi.filePath());
    // The windows name the classic faces; these metric-compatible families stand in for them.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Serif"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
}

} // namespace pex::res
