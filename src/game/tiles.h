// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The forty tile controls of the game's board.
#pragma once

#include "rules/places.h"

#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class QWidget;

namespace pex
{
class Image;

// Indexed by place, 1 to 40. Guarded pointers: a tile released while a click handling still waits
// in a pause reads as null there instead of dangling.
using Tiles = std::array<QPointer<Image>, 41>;

// Fills tiles with forty picture controls at their board places (rules/places.h) on parent, the one
// at place i named name followed by i. Each is made ready by prepare(tile, i) (its picture and
// click) before it is given to parent and shown, so that it is first drawn with its picture loaded.
// When prepare raises an error, the tiles made so far are in tiles, for releaseTiles.
void createTiles(Tiles &tiles, QWidget *parent, const QString &name,
                 const std::function<void(Image *tile, int position)> &prepare);
// Destroys the tiles, place 1 first, and empties the array.
void releaseTiles(Tiles &tiles);

} // namespace pex
