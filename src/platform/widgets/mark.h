// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The keyboard's mark on a board of pictures (the game's board and the preview of a picture set): a
// yellow frame in the black gap round the picture it stands on, never over the picture itself.
// Yellow stands out on black and is neither the tiles' aqua nor any colour of their backs' edges.
#pragma once

#include "platform/widgets/controls.h"

#include <QColor>
#include <QPainter>
#include <QRect>

namespace pex
{

inline const QColor &markColor()
{
    return colors::clYellow;
}

// Fills a frame this many pixels wide just inside r, in the mark's colour; the middle is left as it
// is, so that the picture under it shows through.
inline void paintMark(QPainter &p, const QRect &r, int width)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), width), markColor());
    p.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), markColor());
    p.fillRect(QRect(r.left(), r.top() + width, width, r.height() - 2 * width), markColor());
    p.fillRect(QRect(r.right() - width + 1, r.top() + width, width, r.height() - 2 * width), markColor());
}

} // namespace pex
