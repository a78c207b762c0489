// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Chance as a test pins it: a board written as text, the rows of the next shifts, a seed.
#pragma once

#include "rules/chance.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <optional>

// 40 picture numbers, place 1 first, apart by spaces or line breaks ("1 1 2 2 ...", or five lines
// of eight as the board shows them); none unless it holds each of 1 to 20 exactly twice.
inline std::optional<pex::Layout> layoutFromText(const QString &text)
{
    const QStringList numbers = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (numbers.size() != 40)
        return std::nullopt;
    pex::Layout tags{};
    std::array<int, 21> count{};
    for (int i = 1; i <= 40; ++i) {
        bool ok = false;
        const int t = numbers[i - 1].toInt(&ok);
        if (!ok || t < 1 || t > 20 || ++count[size_t(t)] > 2)
            return std::nullopt;
        tags[size_t(i)] = t;
    }
    return tags;
}

// Deals the layout given (none: the game's own shuffle), and shifts the rows given, one each, before
// drawing from the game's own generator; that generator is seeded from seed (none: the clock).
class PinnedChance : public pex::Chance
{
public:
    explicit PinnedChance(std::optional<pex::Layout> layout = std::nullopt, const QList<int> &rows = {},
                          std::optional<quint32> seed = std::nullopt)
        : layout_(layout), rows_(rows.begin(), rows.end()), own([seed] {
              return seed ? *seed : quint32(std::chrono::system_clock::now().time_since_epoch().count());
          })
    {
    }
    void setRows(const QList<int> &next) { rows_.assign(next.begin(), next.end()); }
    void setLayout(std::optional<pex::Layout> next) { layout_ = next; }

    pex::Layout deal() override
    {
        const pex::Layout shuffled = own.deal();
        return layout_ ? *layout_ : shuffled;
    }
    int shiftRow() override
    {
        if (rows_.empty())
            return own.shiftRow();
        const int row = rows_.front();
        rows_.pop_front();
        return row;
    }

private:
    std::optional<pex::Layout> layout_;
    std::deque<int> rows_;
    pex::ShuffledChance own;
};
