// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The authors window's clip: a skeleton dancing on black, ten frames of one loop.
#include "media.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace gen
{

namespace
{

constexpr int kW = 60, kH = 115, kScale = 4; // drawn four times larger, then averaged down

const QColor kBone(238, 232, 212);
const QColor kShade(176, 168, 150);
const QColor kSocket(70, 62, 56); // dark, but never the black that the player keys out

// A point at distance len from p, at angle a measured from straight down towards +x.
QPointF limb(QPointF p, double a, double len)
{
    return p + QPointF(std::sin(a), std::cos(a)) * len;
}

double elbowBend(double up)
{
    static const double at[][2] = { { 0, -1.6 }, { 0.08, 0 }, { 0.2, 1.6 }, { 0.5, 1.4 }, { 1, 0.3 } };
    for (int i = 1; i < 5; ++i)
        if (up <= at[i][0])
            return at[i - 1][1] + (at[i][1] - at[i - 1][1]) * (up - at[i - 1][0]) / (at[i][0] - at[i - 1][0]);
    return at[4][1];
}

void bone(QPainter &p, QPointF a, QPointF b, double width)
{
    p.setPen(QPen(kBone, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.setPen(Qt::NoPen);
    p.setBrush(kBone);
    p.drawEllipse(a, width * 0.75, width * 0.75); // the knobbly joint ends
    p.drawEllipse(b, width * 0.75, width * 0.75);
}

// At scale k the frame is k times larger and drawn k times larger still before it is averaged
// down, so that both sizes are smoothed alike.
QImage drawFrame(double t, int k)
{
    // Everything is a periodic function of t, so frame 10 would be frame 0 again.
    const double s = std::sin(t);
    const double liftL = std::pow((1 + s) / 2, 2), liftR = std::pow((1 - s) / 2, 2);
    const double wave = (1 + std::sin(t + 0.6)) / 2;

    const QPointF pelvis(30 + 3 * s, 60 + 1.5 * (1 - std::cos(2 * t)));
    const QPointF chest = pelvis + QPointF(-2 * s, -25);
    const QPointF skull = chest + QPointF(-1.5 * s, -14);

    QImage big(kW * kScale * k, kH * kScale * k, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale * k, kScale * k);

    // Legs: each knee rises in turn while the other leg carries the weight.
    for (int side : { -1, 1 }) {
        const double lift = side < 0 ? liftL : liftR;
        const QPointF hip = pelvis + QPointF(side * 5, 2);
        const double thighA = side * (0.12 + 0.75 * lift);
        const QPointF knee = limb(hip, thighA, 21);
        const QPointF ankle = limb(knee, thighA - side * 1.3 * lift, 22);
        bone(p, hip, knee, 3.2);
        bone(p, knee, ankle, 2.8);
        bone(p, ankle, ankle + QPointF(side * 5, 0.5), 2.4); // foot, toes pointing outwards
    }

    // Pelvis: a wide bowl.
    p.setPen(Qt::NoPen);
    p.setBrush(kBone);
    QPainterPath bowl;
    bowl.moveTo(pelvis + QPointF(-9, -3));
    bowl.quadTo(pelvis + QPointF(0, 1), pelvis + QPointF(9, -3));
    bowl.lineTo(pelvis + QPointF(5, 5));
    bowl.quadTo(pelvis + QPointF(0, 2), pelvis + QPointF(-5, 5));
    bowl.closeSubpath();
    p.drawPath(bowl);

    // Spine and ribs.
    bone(p, pelvis, chest + QPointF(0, -2), 2.6);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        const QPointF c = chest + (pelvis - chest) * (0.08 + 0.13 * i);
        const double w = 9 - i * 0.8;
        p.setPen(QPen(i == 0 ? kBone : kBone.darker(100 + 6 * i), 1.8, Qt::SolidLine, Qt::RoundCap));
        QPainterPath rib;
        rib.moveTo(c + QPointF(-w, 3));
        rib.cubicTo(c + QPointF(-w, -1.5), c + QPointF(w, -1.5), c + QPointF(w, 3));
        p.drawPath(rib);
    }
    bone(p, chest + QPointF(-9, 0), chest + QPointF(9, 0), 2.4); // collarbones

    // Arms: one waves overhead while the other swings low, and they trade places.
    for (int side : { -1, 1 }) {
        const double up = side < 0 ? wave : 1 - wave;
        const QPointF shoulder = chest + QPointF(side * 8, 0.5);
        const double upperA = side * (0.5 + 2.1 * up);
        // A low hand rests on the hip; as the arm rises the forearm flexes upwards, so that a level
        // upper arm never carries a straight forearm out of the frame.
        const QPointF elbow = limb(shoulder, upperA, 10.5);
        const QPointF wrist = limb(elbow, upperA + side * elbowBend(up), 9.5);
        bone(p, shoulder, elbow, 2.6);
        bone(p, elbow, wrist, 2.2);
        p.setPen(Qt::NoPen);
        p.setBrush(kBone);
        p.drawEllipse(limb(wrist, upperA + side * 0.8, 1.5), 2.4, 2.4); // hand
    }

    // Skull with a grin.
    bone(p, chest, skull + QPointF(0, 6), 2.4);
    p.setPen(QPen(kShade, 0.8));
    p.setBrush(kBone);
    p.drawEllipse(skull + QPointF(0, -1), 8, 8.5);
    p.drawRoundedRect(QRectF(skull + QPointF(-5, 4), QSizeF(10, 5)), 2, 2); // jaw
    p.setPen(Qt::NoPen);
    p.setBrush(kSocket);
    p.drawEllipse(skull + QPointF(-3.2, -1.5), 2.3, 2.6);
    p.drawEllipse(skull + QPointF(3.2, -1.5), 2.3, 2.6);
    p.drawEllipse(skull + QPointF(0, 2.2), 0.9, 1.2); // nose
    p.setPen(QPen(kSocket, 0.7));
    for (int i = -3; i <= 3; i += 2)
        p.drawLine(skull + QPointF(i, 5), skull + QPointF(i, 8)); // teeth
    p.end();

    // Back to the clip's size; pixels less than half covered are background, the rest keep
    // their full colour, so the figure has no dark fringe that the colour key would miss.
    const QImage small = big.scaled(kW * k, kH * k, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage frame(kW * k, kH * k, QImage::Format_RGB32);
    for (int y = 0; y < kH * k; ++y)
        for (int x = 0; x < kW * k; ++x) {
            const QRgb c = small.pixel(x, y);
            const int a = qAlpha(c);
            if (a < 110) {
                frame.setPixel(x, y, qRgb(0, 0, 0));
                continue;
            }
            auto un = [a](int v) { return qBound(40, v * 255 / a, 255); };
            frame.setPixel(x, y, qRgb(un(qRed(c)), un(qGreen(c)), un(qBlue(c))));
        }
    return frame;
}

} // namespace

QList<QImage> skeletonFrames(int scale)
{
    QList<QImage> frames;
    for (int k = 0; k < 10; ++k)
        frames << drawFrame(2 * M_PI * k / 10, scale);
    return frames;
}

} // namespace gen
