// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the forty places of a board stand: five rows of eight, each place a square picture with a
// small gap around it. The game's board and the preview of a picture set draw them alike.
#pragma once

namespace pex
{

// A tile is 34 px square and the next one stands 38 px on (a 4 px gap); the first row and column
// begin 20 px inside the board.
inline constexpr int TileSize = 34;
inline constexpr int TilePitch = 38;
inline constexpr int BoardMargin = 20;

// The left edge of column k (0 to 7; 8 is just right of the last one) and the top edge of row r
// (0 to 4), inside the board.
constexpr int boardLeft(int column)
{
    return column * TilePitch + BoardMargin;
}
constexpr int boardTop(int row)
{
    return row * TilePitch + BoardMargin;
}

} // namespace pex
