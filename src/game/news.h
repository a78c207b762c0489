// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Words of a game that the window shows and a screen reader hears alike, composed once.
#pragma once

#include <QString>

#include <functional>

namespace pex
{
class Game;

// The end of a game of two: who won, by the game's own count ("Победитель: Аня"), or "Ничья!!!" for a
// draw. playerName gives the name of player -1 (the first) and +1 (the second).
QString winnerText(const Game &game, const std::function<QString(int player)> &playerName);

} // namespace pex
