// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reading of data.ini at start-up, on the file's bytes.
#include "settings/storedsettings.h"

#include "platform/files/cp1251.h"
#include "platform/files/inifile.h"
#include "settings/settingstable.h"

namespace pex::settings
{

namespace
{

std::optional<QByteArray> stored(QByteArrayView file, const Setting &s)
{
    return pex::ini::findValue(file, Section, s.key);
}

int integer(QByteArrayView file, const Setting &s)
{
    const auto raw = stored(file, s);
    return raw ? pex::ini::parseInteger(*raw).value_or(s.defaultNumber) : s.defaultNumber;
}

QString text(QByteArrayView file, const Setting &s)
{
    const auto raw = stored(file, s);
    return raw ? pex::fromCp1251(*raw) : QString::fromUtf16(s.defaultText);
}

} // namespace

StoredSettings readStoredSettings(QByteArrayView dataIni)
{
    StoredSettings out;
    out.hard = limitedIndex(Hard, integer(dataIni, Hard));
    // A boolean is read as an integer; any value but 0 means true.
    out.col = integer(dataIni, Col) != 0;
    out.pl1 = text(dataIni, Pl1);
    out.pl2 = text(dataIni, Pl2);
    out.nabor = limitedIndex(Nabor, integer(dataIni, Nabor));
    return out;
}

} // namespace pex::settings
