// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The first place of each row as the rules hold it, all five at once, for comparing a whole board's
// shifts in one line (index 0 unused, as in the rules).
#pragma once

#include "rules/game.h"

#include <array>

inline std::array<int, 6> rowHeads(const pex::Game &game)
{
    std::array<int, 6> heads{};
    for (int row = 1; row <= 5; ++row)
        heads[size_t(row)] = game.rowHead(row);
    return heads;
}
