// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's own chance: a deal is 267 exchanges of two places drawn at random, far more than the
// forty places, so that any picture can end up anywhere.
#include "rules/chance.h"

#include <utility>

namespace pex
{

Layout orderedLayout()
{
    Layout t{};
    for (int i = 1; i <= 40; ++i)
        t[size_t(i)] = (i + 1) / 2;
    return t;
}

ShuffledChance::ShuffledChance(std::function<quint32()> seed) : seed_(std::move(seed)) {}

int ShuffledChance::randomFrom1To(int n)
{
    return std::uniform_int_distribution<int>(1, n)(generator);
}

Layout ShuffledChance::deal()
{
    Layout tags = orderedLayout();
    generator.seed(seed_());
    for (int i = 0; i < 267; ++i) {
        const int a = randomFrom1To(40);
        const int b = randomFrom1To(40);
        std::swap(tags[size_t(a)], tags[size_t(b)]);
    }
    return tags;
}

int ShuffledChance::shiftRow()
{
    return randomFrom1To(5);
}

} // namespace pex
