// The animation control and its AVI reader.
#include "platform/animate.h"

#include "platform/errors.h"
#include "platform/resources.h"

#include <QHash>
#include <QPainter>
#include <QtEndian>

namespace pex
{

namespace
{

// Clips larger than this are not what the control is for; refusing them early keeps a damaged
// header from asking for gigabytes.
constexpr qint32 kMaxSide = 4096;
constexpr int kMaxFrames = 10000;
// A clip that claims (nearly) no time per frame would keep the timer firing without a pause.
constexpr int kMinIntervalMs = 10;

quint32 u32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}
qint32 s32(const uchar *p)
{
    return qFromLittleEndian<qint32>(p);
}
quint16 u16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}
bool isId(const uchar *p, const char *id)
{
    return std::equal(p, p + 4, reinterpret_cast<const uchar *>(id));
}

struct Chunk {
    const uchar *id;
    const uchar *data;
    qsizetype size;
};

// Walks the chunks between begin and end, calling visit for each; false when a chunk claims more
// bytes than there are.
template <typename Visit> bool forEachChunk(const uchar *begin, const uchar *end, Visit visit)
{
    const uchar *p = begin;
    while (end - p >= 8) {
        const qsizetype size = u32(p + 4);
        if (size > end - p - 8)
            return false;
        if (!visit(Chunk{ p, p + 8, size }))
            return false;
        p += 8 + size + (size & 1);
    }
    return true;
}

struct Parse {
    bool haveMain = false;
    quint32 microSecPerFrame = 0;
    quint32 totalFrames = 0;
    qint32 width = 0, height = 0;

    int streams = 0;
    int videoStream = -1;
    quint32 scale = 0, rate = 0;
    bool haveFormat = false;
    qint32 bmWidth = 0, bmHeight = 0;
    quint16 bitCount = 0;
    quint32 compression = 0;

    QList<Chunk> frameChunks;
};

bool readStreamList(const uchar *begin, const uchar *end, Parse &out)
{
    const int stream = out.streams++;
    bool isVideo = false;
    return forEachChunk(begin, end, [&](const Chunk &c) {
        if (isId(c.id, "strh") && c.size >= 32) {
            isVideo = isId(c.data, "vids") && out.videoStream < 0;
            if (isVideo) {
                out.videoStream = stream;
                // No handler, or one of the names meaning "plain bitmaps".
                const uchar *h = c.data + 4;
                if (!(u32(h) == 0 || isId(h, "DIB ") || isId(h, "RGB ") || isId(h, "RAW ") ||
                      isId(h, "dib ")))
                    return false;
                out.scale = u32(c.data + 20);
                out.rate = u32(c.data + 24);
            }
        } else if (isId(c.id, "strf") && isVideo && c.size >= 40) {
            out.haveFormat = true;
            out.bmWidth = s32(c.data + 4);
            out.bmHeight = s32(c.data + 8);
            out.bitCount = u16(c.data + 14);
            out.compression = u32(c.data + 16);
        }
        return true;
    });
}

bool readMovie(const uchar *begin, const uchar *end, Parse &out)
{
    return forEachChunk(begin, end, [&](const Chunk &c) {
        if (isId(c.id, "LIST") && c.size >= 4 && isId(c.data, "rec "))
            return readMovie(c.data + 4, c.data + c.size, out);
        // Chunk ids are the stream number in two digits, then "db" (or "dc") for video frames.
        const char digits[3] = { char('0' + out.videoStream / 10 % 10), char('0' + out.videoStream % 10), 0 };
        if (c.id[0] == uchar(digits[0]) && c.id[1] == uchar(digits[1]) &&
            ((c.id[2] == 'd' && c.id[3] == 'b') || (c.id[2] == 'd' && c.id[3] == 'c'))) {
            if (out.frameChunks.size() >= kMaxFrames)
                return false;
            out.frameChunks.append(c);
        }
        return true;
    });
}

bool readHeaders(const uchar *begin, const uchar *end, Parse &out)
{
    return forEachChunk(begin, end, [&](const Chunk &c) {
        if (isId(c.id, "avih") && c.size >= 40) {
            out.haveMain = true;
            out.microSecPerFrame = u32(c.data);
            out.totalFrames = u32(c.data + 16);
            out.width = s32(c.data + 32);
            out.height = s32(c.data + 36);
        } else if (isId(c.id, "LIST") && c.size >= 4 && isId(c.data, "strl")) {
            return readStreamList(c.data + 4, c.data + c.size, out);
        }
        return true;
    });
}

QImage decodeFrame(const uchar *data, qsizetype size, int width, int height, bool bottomUp)
{
    const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    if (size < stride * height)
        return {};
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *src = data + stride * (bottomUp ? height - 1 - y : y);
        auto *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return img;
}

QHash<QString, QByteArray> &overrides()
{
    static QHash<QString, QByteArray> table;
    return table;
}

} // namespace

std::optional<AviClip> readAvi(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 12 || !isId(p, "RIFF") || !isId(p + 8, "AVI "))
        return std::nullopt;
    // A RIFF size beyond the end means the file was cut short; read what is there, bounds-checked.
    const uchar *end = p + std::min<qsizetype>(n, qsizetype(u32(p + 4)) + 8);

    Parse parse;
    bool headersOk = true;
    bool moviOk = true;
    bool sawMovie = false;
    const bool walked = forEachChunk(p + 12, end, [&](const Chunk &c) {
        if (!isId(c.id, "LIST") || c.size < 4)
            return true;
        if (isId(c.data, "hdrl"))
            headersOk = readHeaders(c.data + 4, c.data + c.size, parse);
        else if (isId(c.data, "movi") && parse.videoStream >= 0) {
            sawMovie = true;
            moviOk = readMovie(c.data + 4, c.data + c.size, parse);
        }
        return headersOk && moviOk;
    });
    if (!walked || !headersOk || !moviOk || !sawMovie || !parse.haveMain || !parse.haveFormat)
        return std::nullopt;

    const int width = parse.bmWidth;
    const int height = qAbs(parse.bmHeight);
    if (parse.bitCount != 24 || parse.compression != 0 || width <= 0 || height <= 0 || width > kMaxSide ||
        height > kMaxSide || parse.width != width || parse.height != height)
        return std::nullopt;

    AviClip clip;
    clip.frameSize = QSize(width, height);
    clip.microSecPerFrame = parse.microSecPerFrame;
    if (clip.microSecPerFrame == 0 && parse.rate != 0)
        clip.microSecPerFrame = qint64(parse.scale) * 1000000 / parse.rate;
    for (const Chunk &c : parse.frameChunks) {
        // An empty frame chunk repeats the frame before it.
        if (c.size == 0 && !clip.frames.isEmpty()) {
            clip.frames.append(clip.frames.back());
            continue;
        }
        QImage frame = decodeFrame(c.data, c.size, width, height, parse.bmHeight > 0);
        if (frame.isNull())
            return std::nullopt;
        clip.frames.append(frame);
    }
    const qsizetype declared = parse.totalFrames;
    if (clip.frames.isEmpty() || declared > clip.frames.size())
        return std::nullopt;
    if (declared > 0)
        clip.frames.resize(declared);
    return clip;
}

// ---------------------------------------------------------------------------------------------
Animate::Animate(QWidget *parent) : QWidget(parent)
{
    // Nothing is filled behind the frames, so the parent's colour shows where they are keyed out.
    setAutoFillBackground(false);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Animate::step);
}

void Animate::overrideResourceForTests(const QString &name, const QByteArray &bytes)
{
    overrides().insert(name.toUpper(), bytes);
}

void Animate::clearResourceOverridesForTests()
{
    overrides().clear();
}

void Animate::openResource(const QString &name)
{
    const auto it = overrides().constFind(name.toUpper());
    open(it != overrides().constEnd() ? *it : res::bytes(QStringLiteral("avi"), name));
}

void Animate::open(const QByteArray &bytes)
{
    stop();
    m_frames.clear();
    m_shown.clear();
    m_current = 0;
    std::optional<AviClip> clip = readAvi(bytes);
    if (!clip) {
        update();
        throw Error(QStringLiteral("Cannot open AVI"));
    }
    m_frames = clip->frames;
    m_frameSize = clip->frameSize;
    const qint64 ms = (clip->microSecPerFrame + 500) / 1000;
    m_timer.setInterval(int(std::clamp<qint64>(ms, kMinIntervalMs, 60000)));
    m_from = 1;
    m_to = int(m_frames.size());
    m_current = 1;
    rebuildShownFrames();
    resize(m_frameSize);
    update();
}

void Animate::play(int from, int to, int repeat)
{
    if (!isOpen())
        return;
    m_from = std::clamp(from, 1, frameCount());
    m_to = std::clamp(to, m_from, frameCount());
    m_repeat = std::max(repeat, 0);
    m_passes = 0;
    m_current = m_from;
    update();
    m_timer.start();
}

void Animate::stop()
{
    m_timer.stop();
}

void Animate::step()
{
    if (!isOpen())
        return;
    if (m_current >= m_to || m_current < m_from) {
        ++m_passes;
        if (m_repeat > 0 && m_passes >= m_repeat) {
            stop();
            return;
        }
        m_current = m_from;
    } else {
        ++m_current;
    }
    update();
}

void Animate::setTransparent(bool on)
{
    if (on == m_transparent)
        return;
    m_transparent = on;
    rebuildShownFrames();
    update();
}

void Animate::rebuildShownFrames()
{
    if (!m_transparent || m_frames.isEmpty()) {
        m_shown = m_frames;
        return;
    }
    // The colour key is the first frame's top-left pixel, for every frame of the clip.
    const QRgb key = m_frames.front().pixel(0, 0) | 0xff000000u;
    m_shown.clear();
    for (const QImage &frame : m_frames) {
        QImage keyed = frame.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < keyed.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x)
                if ((line[x] | 0xff000000u) == key)
                    line[x] = 0;
        }
        m_shown.append(keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

void Animate::paintEvent(QPaintEvent *)
{
    if (m_current < 1 || m_current > m_shown.size())
        return;
    const QImage &frame = m_shown[m_current - 1];
    QPainter p(this);
    p.drawImage(QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
}

} // namespace pex
