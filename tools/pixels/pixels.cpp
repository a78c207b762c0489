// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Build step: pictures as ARGB numbers in a C++ source, so that the program shows them without
// decoding a PNG file at start (platform/media/pixels.h).
//
//   pixels OUT.cpp TABLE FORMAT FILE.png ...
//
// defines the table pex::res::TABLE (and TABLECount) with one picture per file, in the order given,
// named by the file's base name. FORMAT is "argb" (non-premultiplied, what the X11 icon property
// holds) or "premultiplied" (what Qt paints from); in both a fully transparent pixel is 0.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 5 || (qstrcmp(argv[3], "argb") != 0 && qstrcmp(argv[3], "premultiplied") != 0)) {
        std::fprintf(stderr, "usage: pixels OUT.cpp TABLE argb|premultiplied FILE.png...\n");
        return 2;
    }
    const QByteArray table = argv[2];
    const QImage::Format format =
        qstrcmp(argv[3], "argb") == 0 ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
    QByteArray out = "// Made by tools/pixels from picture files (build output).\n"
                     "#include \"platform/media/pixels.h\"\n\n"
                     "namespace pex::res\n{\n\nnamespace\n{\n\n";
    QByteArray entries;
    for (int i = 4; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read().convertToFormat(format);
        if (image.isNull()) {
            std::fprintf(stderr, "pixels: %s: %s\n", argv[i], qPrintable(reader.errorString()));
            return 1;
        }
        const QByteArray name = "picture" + QByteArray::number(i - 4);
        out += "const quint32 " + name + "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                out += (y * image.width() + x) % 8 ? " " : "\n    ";
                out +=
                    "0x" + QByteArray::number(qAlpha(row[x]) ? row[x] : 0u, 16).rightJustified(8, '0') + "u,";
            }
        }
        out += "\n};\n\n";
        entries += "    { \"" + QFileInfo(path).completeBaseName().toUtf8() + "\", " +
                   QByteArray::number(image.width()) + ", " + QByteArray::number(image.height()) + ", " +
                   name + " },\n";
    }
    out += "} // namespace\n\nconst Picture " + table + "[] = {\n" + entries + "};\nconst int " + table +
           "Count = " + QByteArray::number(argc - 4) + ";\n\n} // namespace pex::res\n";

    QSaveFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "pixels: cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
