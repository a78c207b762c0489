// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Writers of the stored media formats.
#include "formats.h"

#include <QHash>
#include <QtEndian>
#include <stdexcept>

namespace gen
{

namespace
{

void u16(QByteArray &b, quint16 v)
{
    char s[2];
    qToLittleEndian(v, s);
    b.append(s, 2);
}

void u32(QByteArray &b, quint32 v)
{
    char s[4];
    qToLittleEndian(v, s);
    b.append(s, 4);
}

void fourcc(QByteArray &b, const char *cc)
{
    b.append(cc, 4);
}

void infoHeader(QByteArray &b, int width, int height, int bits, quint32 imageSize, quint32 ppm,
                quint32 colors)
{
    u32(b, 40);
    u32(b, quint32(width));
    u32(b, quint32(height));
    u16(b, 1);
    u16(b, quint16(bits));
    u32(b, 0); // no compression
    u32(b, imageSize);
    u32(b, ppm);
    u32(b, ppm);
    u32(b, colors);
    u32(b, 0);
}

// Rows bottom-up, blue-green-red, padded to a multiple of 4 bytes.
QByteArray rows24(const QImage &src)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int stride = (img.width() * 3 + 3) & ~3;
    QByteArray out(qsizetype(stride) * img.height(), '\0');
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(img.height() - 1 - y));
        char *dst = out.data() + qsizetype(stride) * y;
        for (int x = 0; x < img.width(); ++x) {
            *dst++ = char(qBlue(line[x]));
            *dst++ = char(qGreen(line[x]));
            *dst++ = char(qRed(line[x]));
        }
    }
    return out;
}

} // namespace

QByteArray dib24(const QImage &img)
{
    const QByteArray pixels = rows24(img);
    QByteArray b;
    infoHeader(b, img.width(), img.height(), 24, quint32(pixels.size()), 3780, 0);
    return b + pixels;
}

QByteArray wave8(const std::vector<quint8> &samples)
{
    const quint32 n = quint32(samples.size());
    const quint32 pad = n & 1; // RIFF chunks are word-aligned; the pad byte is not part of the chunk
    QByteArray b;
    fourcc(b, "RIFF");
    u32(b, 4 + (8 + 16) + (8 + n + pad));
    fourcc(b, "WAVE");
    fourcc(b, "fmt ");
    u32(b, 16);
    u16(b, 1);     // PCM
    u16(b, 1);     // mono
    u32(b, 11025); // samples per second
    u32(b, 11025); // bytes per second
    u16(b, 1);     // block alignment
    u16(b, 8);     // bits per sample
    fourcc(b, "data");
    u32(b, n);
    b.append(reinterpret_cast<const char *>(samples.data()), n);
    if (pad)
        b.append('\0');
    return b;
}

QByteArray aviClip(const QList<QImage> &frames)
{
    const int w = frames.first().width();
    const int h = frames.first().height();
    const quint32 frameBytes = quint32(((w * 3 + 3) & ~3) * h);
    const quint32 count = quint32(frames.size());

    QByteArray avih;
    u32(avih, 160000);                 // microseconds per frame
    u32(avih, frameBytes * 625 / 100); // max bytes per second at 6.25 frames/s
    u32(avih, 0);                      // padding granularity
    u32(avih, 0x10);                   // AVIF_HASINDEX
    u32(avih, count);                  // total frames
    u32(avih, 0);                      // initial frames
    u32(avih, 1);                      // streams
    u32(avih, frameBytes);             // suggested buffer size
    u32(avih, quint32(w));
    u32(avih, quint32(h));
    for (int i = 0; i < 4; ++i)
        u32(avih, 0);

    QByteArray strh;
    fourcc(strh, "vids");
    u32(strh, 0); // no compression handler
    u32(strh, 0); // flags
    u16(strh, 0); // priority
    u16(strh, 0); // language
    u32(strh, 0); // initial frames
    u32(strh, 100);
    u32(strh, 625);
    u32(strh, 0); // start
    u32(strh, count);
    u32(strh, frameBytes);
    u32(strh, 0xFFFFFFFF); // default quality
    u32(strh, 0);          // sample size varies per chunk
    u16(strh, 0);
    u16(strh, 0);
    u16(strh, quint16(w));
    u16(strh, quint16(h));

    QByteArray strf;
    infoHeader(strf, w, h, 24, frameBytes, 0, 0);

    auto chunk = [](const char *cc, const QByteArray &data) {
        QByteArray c;
        fourcc(c, cc);
        u32(c, quint32(data.size()));
        c += data;
        if (data.size() & 1)
            c.append('\0');
        return c;
    };
    auto list = [](const char *kind, const QByteArray &body) {
        QByteArray c;
        fourcc(c, "LIST");
        u32(c, quint32(4 + body.size()));
        fourcc(c, kind);
        return c + body;
    };

    const QByteArray strl = list("strl", chunk("strh", strh) + chunk("strf", strf));
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + strl);

    QByteArray movi;
    QByteArray idx;
    for (const QImage &f : frames) {
        // Index offsets count from the 'movi' fourcc, which sits 4 bytes before the first chunk.
        fourcc(idx, "00db");
        u32(idx, 0x10); // AVIIF_KEYFRAME
        u32(idx, quint32(4 + movi.size()));
        u32(idx, frameBytes);
        movi += chunk("00db", rows24(f));
    }

    const QByteArray body = hdrl + list("movi", movi) + chunk("idx1", idx);
    QByteArray b;
    fourcc(b, "RIFF");
    u32(b, quint32(4 + body.size()));
    fourcc(b, "AVI ");
    return b + body;
}

namespace
{

// The icon directory of one image, then the image.
QByteArray iconFile(int n, int bits, const QByteArray &image)
{
    QByteArray b;
    u16(b, 0);
    u16(b, 1); // icon
    u16(b, 1); // one image
    b.append(char(n));
    b.append(char(n));
    b.append('\0'); // 256 colours, or more than a table holds
    b.append('\0');
    u16(b, 1);
    u16(b, quint16(bits));
    u32(b, quint32(image.size()));
    u32(b, 6 + 16);
    return b + image;
}

} // namespace

QByteArray icon8(const QImage &argb)
{
    const QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    const int n = src.width();

    // Opaque colours go into the table in order of first appearance; the transparent part
    // shows colour 0 under a set mask bit, as the classic icon format expects.
    QList<QRgb> table{ qRgb(0, 0, 0) };
    QHash<QRgb, int> slot{ { qRgb(0, 0, 0), 0 } };
    QByteArray xorBits;
    QByteArray andBits;
    const int maskStride = ((n + 31) / 32) * 4;
    for (int y = n - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < n; ++x) {
            const bool opaque = qAlpha(line[x]) >= 128;
            int index = 0;
            if (opaque) {
                const QRgb c = line[x] | 0xFF000000u;
                auto it = slot.constFind(c);
                if (it == slot.constEnd()) {
                    if (table.size() >= 256)
                        throw std::runtime_error("the icon holds more than 256 colours");
                    it = slot.insert(c, int(table.size()));
                    table << c;
                }
                index = *it;
            } else {
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
            }
            xorBits.append(char(index));
        }
        andBits += mask;
    }
    while (table.size() < 256)
        table << qRgb(0, 0, 0);

    QByteArray image;
    infoHeader(image, n, n * 2, 8, 0, 0, 0); // height counts the colour rows and the mask rows
    for (QRgb c : table) {
        image.append(char(qBlue(c)));
        image.append(char(qGreen(c)));
        image.append(char(qRed(c)));
        image.append('\0');
    }
    image += xorBits + andBits;

    return iconFile(n, 8, image);
}

QByteArray icon32(const QImage &argb)
{
    const QImage src = argb.convertToFormat(QImage::Format_ARGB32);
    const int n = src.width();
    const int maskStride = ((n + 31) / 32) * 4;
    QByteArray colors;
    QByteArray andBits;
    for (int y = n - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < n; ++x) {
            const bool opaque = qAlpha(line[x]) >= 128;
            const QRgb c = opaque ? line[x] : 0u;
            colors.append(char(qBlue(c)));
            colors.append(char(qGreen(c)));
            colors.append(char(qRed(c)));
            colors.append(char(qAlpha(c)));
            if (!opaque)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        }
        andBits += mask;
    }
    QByteArray image;
    infoHeader(image, n, n * 2, 32, 0, 0, 0);
    return iconFile(n, 32, image + colors + andBits);
}

} // namespace gen
