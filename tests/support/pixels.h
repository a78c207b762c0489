// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Looking at what the tests' windows draw: a fresh picture of a widget, and where two pictures differ.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

// A whole repaint of the widget as it stands now (grab() renders it afresh), in 32-bit RGB.
inline QImage shot(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where two pictures first differ, for a failure message; an empty text when they do not.
inline QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("%1 x %2 against %3 x %4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel %1,%2 is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor::fromRgba(a.pixel(x, y)).name(QColor::HexArgb),
                         QColor::fromRgba(b.pixel(x, y)).name(QColor::HexArgb));
    return QString();
}
