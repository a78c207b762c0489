// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Every stored setting once: its key in data.ini, its kind, its default and the values it can take.
//
// The defaults are also the setting controls' state when the main window is created, which is why a
// data.ini holding only defaults (or none) fires no handler at start-up and is never written then.
#pragma once

#include "rules/choices.h"

namespace pex::settings
{

inline constexpr char FileName[] = "data.ini";
inline constexpr char Section[] = "sets";

enum class Kind { Integer, Boolean, Text };

struct Setting {
    const char *key;
    Kind kind;
    int defaultNumber;           // Integer and Boolean (0 or 1)
    const char16_t *defaultText; // Text
    // The values the control holds. A stored integer outside them is limited by the radio group:
    // above, to the last item; below 0, to no selection at all.
    int low, high;
};

inline constexpr Setting Hard{ "hard", Kind::Integer, 0, nullptr, 0, 1 }; // skill: "Легко", "Усложнено"
inline constexpr Setting Col{ "col", Kind::Boolean, 0, nullptr, 0, 1 };     // "2 игрока" checked
inline constexpr Setting Pl1{ "pl1", Kind::Text, 0, u"Player1", 0, 0 };     // Edit1, mirrored in Edit3
inline constexpr Setting Pl2{ "pl2", Kind::Text, 0, u"Player2", 0, 0 };     // Edit2
inline constexpr Setting Nabor{ "nabor", Kind::Integer, 0, nullptr, 0, 4 }; // the picture set

// A stored index as the radio group takes it when set by code: above the last item, the last item;
// below the first, no selection (-1).
constexpr int limitedIndex(const Setting &s, int stored)
{
    return stored > s.high ? s.high : stored < s.low ? -1 : stored;
}

// The choices' letters and names (rules/choices.h) are one for each value the radio groups hold.
static_assert(PictureSetLetters.size() == Nabor.high - Nabor.low + 1);
static_assert(PictureSetNames.size() == PictureSetLetters.size());
static_assert(DifficultyNames.size() == Hard.high - Hard.low + 1);

} // namespace pex::settings
