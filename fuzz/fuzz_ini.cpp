// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the INI text rules: any bytes as a settings file, any value to store.
//
// Checks that reading never fails or returns more than 2047 characters, that a stored value reads
// back exactly as it was given (after the line breaks it cannot hold have become blanks), that
// storing one key leaves what every other key reads unchanged, and that integers read back as
// written.
//
// Then reads every setting of the settings table as start-up does: a text through Windows-1251
// into its edit, an integer through the classic integer rules (the default when it is none) and
// the limits of its control. Checks that each ends within what its control can hold, that a text
// encodes back to the stored bytes, and that writing back what the control holds (as its handler
// would) reads back as the same setting.
//
// Built by fuzz/CMakeLists.txt; `./dev fuzz` builds and runs it.
#include "check.h"
#include "platform/files/cp1251.h"
#include "platform/files/inifile.h"
#include "settings/settingstable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace pex;

namespace
{
const QByteArrayView Keys[] = { "hard", "col", "pl1", "PL2", "nabor" };

const settings::Setting *const Table[] = { &settings::Hard, &settings::Col, &settings::Pl1, &settings::Pl2,
                                           &settings::Nabor };

// What start-up makes of one setting of the file and what its control then holds, and what the
// control's handler writes back for it.
void readAsStartUp(QByteArrayView file, const settings::Setting &s)
{
    const QByteArrayView section(settings::Section);
    const QByteArrayView key(s.key);
    const std::optional<QByteArray> raw = ini::findValue(file, section, key);
    QByteArray written;
    switch (s.kind) {
    case settings::Kind::Text: {
        const QString text = raw ? fromCp1251(*raw) : QString::fromUtf16(s.defaultText);
        check(text.size() <= ini::MaxValueLength);
        if (raw)
            check(toCp1251(text) == *raw);
        written = ini::storedForm(toCp1251(text));
        const auto back = ini::findValue(ini::withValue(file, section, key, written), section, key);
        QString expected = text;
        expected.replace(u'\r', u' ').replace(u'\n', u' ');
        check(back && fromCp1251(*back) == expected);
        return;
    }
    case settings::Kind::Boolean: {
        const bool checked = (raw ? ini::parseInteger(*raw).value_or(s.defaultNumber) : s.defaultNumber) != 0;
        const auto back =
            ini::findValue(ini::withValue(file, section, key, checked ? "1" : "0"), section, key);
        check(back && ini::parseInteger(*back) == std::optional<int>(checked ? 1 : 0));
        return;
    }
    case settings::Kind::Integer: {
        const int stored = raw ? ini::parseInteger(*raw).value_or(s.defaultNumber) : s.defaultNumber;
        // The radio group: above its items, the last one; below them, none (-1).
        const int item = stored < s.low ? -1 : std::min(stored, s.high);
        check(item >= -1 && item <= s.high);
        if (&s == &settings::Nabor && item >= 0)
            check(QByteArrayView("ABCDE").contains(settings::PictureSetLetters[size_t(item)]));
        const auto back =
            ini::findValue(ini::withValue(file, section, key, QByteArray::number(item)), section, key);
        check(back && ini::parseInteger(*back) == std::optional<int>(item));
        return;
    }
    }
    check(false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Input: one byte choosing the key, one byte giving the value's length, the value, then the file.
    if (size < 2)
        return 0;
    const QByteArrayView key = Keys[data[0] % std::size(Keys)];
    const size_t valueLength = qMin<size_t>(data[1], size - 2);
    const QByteArrayView value(reinterpret_cast<const char *>(data + 2), qsizetype(valueLength));
    const QByteArrayView file(reinterpret_cast<const char *>(data + 2 + valueLength),
                              qsizetype(size - 2 - valueLength));

    for (QByteArrayView k : Keys) {
        const auto v = ini::findValue(file, "sets", k);
        check(!v || v->size() <= ini::MaxValueLength);
        if (v)
            if (const auto n = ini::parseInteger(*v))
                check(ini::parseInteger(QByteArray::number(*n)) == n);
    }

    const QByteArray after = ini::withValue(file, "sets", key, ini::storedForm(value));
    QByteArray expected = value.toByteArray();
    expected.replace('\r', ' ').replace('\n', ' ');
    check(ini::findValue(after, "sets", key) == std::optional<QByteArray>(expected));
    for (QByteArrayView other : Keys)
        if (other.compare(key, Qt::CaseInsensitive) != 0)
            check(ini::findValue(after, "sets", other) == ini::findValue(file, "sets", other));
    // Nothing else is touched: what differs between the old and the new bytes lies within one line
    // of the old file (no line break of it is lost).
    qsizetype prefix = 0, suffix = 0;
    const qsizetype common = qMin(file.size(), after.size());
    while (prefix < common && file[prefix] == after[prefix])
        ++prefix;
    while (suffix < common - prefix && file[file.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    check(!file.sliced(prefix, file.size() - prefix - suffix).contains('\n'));

    for (const settings::Setting *s : Table)
        readAsStartUp(file, *s);
    return 0;
}
