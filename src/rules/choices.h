// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The two choices a game is played with, the difficulty and the picture set, by name and by the
// letter of their pictures: the values of the settings "hard" and "nabor", in their order.
//
// Kept below the folders that share them, so that the records window and the preview name the table
// or set they show as the main window's choices call it, and the settings find a set's pictures,
// each from this header alone: none of them includes another's. The settings table
// (settings/settingstable.h) keeps the settings themselves, their keys, defaults and ranges, and
// checks that these lists fit those ranges.
#pragma once

#include <array>

namespace pex::settings
{

// The picture sets in the order of the nabor items ("Игры", "Цифры", "Цвета", "Приколы",
// "Программы"): the letter that names their pictures. Not alphabetical: item 1 is D, item 3 is B.
inline constexpr std::array<char, 5> PictureSetLetters{ 'A', 'D', 'C', 'B', 'E' };
// Their names and the difficulties' names, as the main window's choices call them; the records and
// preview windows tell a screen reader which table or set they show by these.
inline constexpr std::array<const char16_t *, 5> PictureSetNames{ u"Игры", u"Цифры", u"Цвета", u"Приколы",
                                                                  u"Программы" };
inline constexpr std::array<const char16_t *, 2> DifficultyNames{ u"Легко", u"Усложнено" };

} // namespace pex::settings
