// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Build step: the window icon's pictures as ARGB numbers in a C++ source, so that the program hands
// them to the window system as they are, without decoding a PNG file at start.
//
//   iconpixels OUT.cpp NxN.png ...
//
// Each PNG becomes one picture of its size, in the order given, as non-premultiplied ARGB (what the
// X11 icon property holds); a fully transparent pixel becomes 0, as Qt hands it over. The output
// defines pex::res::iconPictures (platform/media/iconpixels.h).
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: iconpixels OUT.cpp PNG...\n");
        return 2;
    }
    QByteArray out = "// Made by tools/iconpixels from the icon files (build output).\n"
                     "#include \"platform/media/iconpixels.h\"\n\n"
                     "namespace pex::res\n{\n\nnamespace\n{\n\n";
    QByteArray table;
    for (int i = 2; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "iconpixels: %s: %s\n", argv[i],
                         image.isNull() ? qPrintable(reader.errorString()) : "not square");
            return 1;
        }
        const QByteArray name = "side" + QByteArray::number(image.width());
        out += "const quint32 " + name + "[] = {";
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                out += x % 8 ? " " : "\n    ";
                out +=
                    "0x" + QByteArray::number(qAlpha(row[x]) ? row[x] : 0u, 16).rightJustified(8, '0') + "u,";
            }
        }
        out += "\n};\n\n";
        table += "    { " + QByteArray::number(image.width()) + ", " + name + " },\n";
    }
    out += "} // namespace\n\nconst IconPicture iconPictures[] = {\n" + table +
           "};\nconst int iconPictureCount = " + QByteArray::number(argc - 2) +
           ";\n\n} // namespace pex::res\n";

    QSaveFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "iconpixels: cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
