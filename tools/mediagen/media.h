// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the generator draws and synthesizes; main.cpp writes it out.
//
// Every picture is drawn once at its stored size and once more at twice that size for screens of
// device pixel ratio 2 ("scale" 2 below): from the same outlines, font pictures and icons, never by
// enlarging the small picture.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <vector>

namespace gen
{

struct Face {
    QString name;    // "A1" .. "E20"
    QString caption; // what it shows, for the contact sheet and the credits
    QString spoken;  // the same in Russian, what a screen reader says for the face
    QImage image;    // 34 x 34 with the aqua frame
    QImage image2x;  // the same face drawn 68 x 68, its frame two pixels wide
};

struct PictureSet {
    QChar letter;
    QString title;
    QList<Face> faces;
};

QList<PictureSet> pictureSets();
QImage tileBack(int scale = 1);
// 340 x 226 times scale; the words stand within columns 46-297 and rows top..top+80 (times scale).
QImage endPicture(int top, int scale = 1);
// 32 x 32 times scale, every pixel opaque or clear.
QImage mainIcon(int scale = 1);
// The same design for the desktop's icon theme, size x size pixels with soft edges.
QImage themeIcon(int size);

struct Glyph {
    QString name;   // file name under resources/glyph without ".png"
    QString source; // Tango icon it comes from
    QImage image;   // 16 x 16
    QImage image2x; // 32 x 32
};
QList<Glyph> glyphs();

std::vector<quint8> clickSound();
std::vector<quint8> tadaSound();
std::vector<quint8> failSound();

// Ten frames of 60 x 115 times scale.
QList<QImage> skeletonFrames(int scale = 1);

} // namespace gen
