// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Words of a game that the window shows and a screen reader hears alike.
#include "game/news.h"

#include "rules/game.h"

namespace pex
{

QString winnerText(const Game &game, const std::function<QString(int player)> &playerName)
{
    const int winner = game.winner();
    return winner == 0 ? QStringLiteral("Ничья!!!") : QStringLiteral("Победитель: ") + playerName(winner);
}

} // namespace pex
