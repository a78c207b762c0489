// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Captions painted in two colours.
#include "platform/widgets/twotone.h"

#include <QPainter>

namespace pex
{

void paintTwoToneCaption(QLabel *label, const QColor &upper, const QColor &whole)
{
    if (!label || label->isHidden())
        return;
    QPainter p(label);
    p.setFont(label->font());
    const int w = label->width();
    const int h = label->height();
    const int split = h / 2;
    // Each colour is drawn only in its own rows rather than the upper colour over the whole one:
    // the edge pixels of smoothed letters would otherwise mix the two colours in the upper rows.
    p.setClipRect(QRect(0, split, w, h - split));
    p.setPen(whole);
    p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label->text());
    p.setClipRect(QRect(0, 0, w, split));
    p.setPen(upper);
    p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label->text());
}

TwoToneLabel::TwoToneLabel(QWidget *parent) : Label(parent) {}

void TwoToneLabel::setColors(const QColor &upper, const QColor &whole)
{
    upper_ = upper;
    whole_ = whole;
    update();
}

void TwoToneLabel::paintEvent(QPaintEvent *)
{
    // The background (when the label is opaque) is already filled; the white caption of a plain
    // label is not drawn at all.
    paintTwoToneCaption(this, upper_, whole_);
}

} // namespace pex
