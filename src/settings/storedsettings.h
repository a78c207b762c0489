// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What start-up puts into the setting controls, read from the bytes of data.ini: a pure function,
// so that tests and the fuzz target run the very reading the program does.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace pex::settings
{

struct StoredSettings {
    int hard = 0;     // the index of skill, limited as the group limits it: -1 (none) to Hard.high
    bool col = false; // "2 игрока" checked
    QString pl1;      // Edit1 (and so Edit3)
    QString pl2;      // Edit2
    int nabor = 0;    // the index of nabor: -1 (none) to Nabor.high
};

// The values of the settings table's keys in the file's bytes, each one its default where the file
// lacks it or it does not parse, and the indexes limited as the radio groups limit an index set by
// code. Empty bytes (no file, or one that cannot be read) give every default.
StoredSettings readStoredSettings(QByteArrayView dataIni);

} // namespace pex::settings
