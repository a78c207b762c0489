// What the generator draws and synthesizes; main.cpp writes it out.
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
    QImage image;    // 34 x 34 with the aqua frame
};

struct PictureSet {
    QChar letter;
    QString title;
    QList<Face> faces;
};

QList<PictureSet> pictureSets();
QImage tileBack();
// 340 x 226; the words stand within columns 46-297 and rows top..top+80.
QImage endPicture(int top);
QImage mainIcon();
// The same design for the desktop's icon theme, size x size pixels with soft edges.
QImage themeIcon(int size);

struct Glyph {
    QString name;   // file name under resources/glyph without ".png"
    QString source; // Tango icon it comes from
    QImage image;
};
QList<Glyph> glyphs();

std::vector<quint8> clickSound();
std::vector<quint8> tadaSound();
std::vector<quint8> failSound();

QList<QImage> skeletonFrames();

} // namespace gen
