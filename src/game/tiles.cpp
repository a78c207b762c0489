// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The forty tile controls of a board.
#include "game/tiles.h"

#include "platform/widgets/controls.h"

namespace pex
{

void createTiles(Tiles &tiles, QWidget *parent, const QString &name,
                 const std::function<void(Image *tile, int position)> &prepare)
{
    for (int i = 1; i <= 40; ++i) {
        auto *tile = new Image;
        tiles[size_t(i)] = tile;
        tile->setObjectName(name + QString::number(i));
        tile->setGeometry(boardLeft((i - 1) % 8), boardTop((i - 1) / 8), TileSize, TileSize);
        prepare(tile, i);
        // Parented last, so that it is first drawn with its picture already loaded.
        tile->setParent(parent);
        tile->show();
    }
}

void releaseTiles(Tiles &tiles)
{
    for (int i = 1; i <= 40; ++i) {
        delete tiles[size_t(i)].data();
        tiles[size_t(i)] = nullptr;
    }
}

} // namespace pex
