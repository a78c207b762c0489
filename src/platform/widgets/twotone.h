// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Captions painted in two colours: the upper half of the letters in one colour, the rest in another.
#pragma once

#include "platform/widgets/controls.h"

#include <QColor>

namespace pex
{

// Draws the label's caption at its top-left corner with the label's font: rows from half the
// label's height down in `whole`, the rows above in `upper`. No background is filled; the label's
// own font colour is left as it is. Nothing is drawn for a label that has been hidden. It paints on the label
// itself, so it may only be called from the label's paintEvent (TwoToneLabel does that).
void paintTwoToneCaption(QLabel *label, const QColor &upper, const QColor &whole);

// A label that always shows its caption two-toned. Drawing the colours in the label's own paint,
// instead of painting over a finished white label afterwards, means the caption is never seen
// white and needs no timer to bring the colours back after each repaint.
class TwoToneLabel : public Label
{
    Q_OBJECT
public:
    explicit TwoToneLabel(QWidget *parent = nullptr);
    void setColors(const QColor &upper, const QColor &whole);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor upper_ = colors::clWhite;
    QColor whole_ = colors::clWhite;
};

} // namespace pex
