// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What chance decides in a game: how the pictures are dealt and which row a shift moves. The rules
// take it as an input, so that the program deals from the clock and a test from a board it wrote.
#pragma once

#include <QtGlobal>

#include <array>
#include <functional>
#include <random>

namespace pex
{

// Picture numbers of the forty places, indexed 1 to 40 (index 0 unused): each of 1 to 20 twice.
using Layout = std::array<int, 41>;

// The pictures in order before a deal: 1, 1, 2, 2, ..., 20, 20.
Layout orderedLayout();

class Chance
{
public:
    virtual ~Chance() = default;
    // The pictures of a new game.
    virtual Layout deal() = 0;
    // The row (1 to 5) of the next row shift.
    virtual int shiftRow() = 0;
};

// The game's own chance: every deal seeds a Mersenne twister afresh from seed() and exchanges 267
// random pairs of places of the ordered layout; shift rows are drawn from the same generator.
class ShuffledChance : public Chance
{
public:
    explicit ShuffledChance(std::function<quint32()> seed);
    Layout deal() override;
    int shiftRow() override;

private:
    int randomFrom1To(int n);
    std::function<quint32()> seed_;
    std::mt19937 generator;
};

} // namespace pex
