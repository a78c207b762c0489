// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Fuzz target for the records' rules: any bytes as score.dat, any result and any typed name.
//
// Checks that the file's bytes read back as they were written (804 of them, missing bytes as
// zeros), that the table alone is the record's first 800 bytes, that entering a result keeps the
// places above it, moves the ones below down by one and keeps an ordered slot ordered, that a
// result which earns no place changes nothing, that a stored name is 12 bytes which read back
// as the name's first characters when Windows-1251 holds them all, and that every name of the
// table shows as its bytes up to the first zero byte.
//
// Built by fuzz/CMakeLists.txt; `./dev fuzz` builds and runs it.
#include "check.h"
#include "platform/files/cp1251.h"
#include "records/scorefile.h"

#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
bool sameEntry(const pex::TScoreEntry &a, const pex::TScoreEntry &b)
{
    return a.Name == b.Name && a.MissCount == b.MissCount;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Input: four bytes of the result, one byte choosing the slot, one byte giving the name's length
    // in UTF-16 units, the name, then the file.
    if (size < 6)
        return 0;
    const int32_t misses = qFromLittleEndian<int32_t>(data);
    const int slotIndex = pex::slotIndex(data[4] & 1, int(data[4] >> 1) % 6 - 1);
    const size_t nameUnits = qMin<size_t>(data[5], (size - 6) / 2);
    QString name;
    for (size_t i = 0; i < nameUnits; ++i)
        name.append(QChar(char16_t(data[6 + 2 * i] | data[7 + 2 * i] << 8)));
    const QByteArrayView file(reinterpret_cast<const char *>(data + 6 + 2 * nameUnits),
                              qsizetype(size - 6 - 2 * nameUnits));

    const pex::TScoreRecord record = pex::scoreRecordFromBytes(file);
    const QByteArray bytes = pex::scoreRecordBytes(record);
    check(bytes.size() == 804);
    check(bytes.left(qMin<qsizetype>(file.size(), 804)) ==
          file.first(qMin<qsizetype>(file.size(), 804)).toByteArray());
    check(bytes.mid(file.size()).count('\0') == qMax<qsizetype>(0, 804 - file.size()));
    const pex::TScoreTable table = pex::scoreTableFromBytes(file);
    check(std::equal(table.Slots.begin(), table.Slots.end(), record.Table.Slots.begin(),
                     [](const pex::TScoreSlot &a, const pex::TScoreSlot &b) {
                         return std::equal(a.Places.begin(), a.Places.end(), b.Places.begin(), sameEntry);
                     }));

    // Viewing: every place of every slot shows its name as the bytes up to the first zero byte, at
    // most 12 characters, less the control characters (which would draw stray glyphs or lines).
    auto visible = [](QString text) {
        text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        return text;
    };
    for (const pex::TScoreSlot &slot : record.Table.Slots)
        for (const pex::TScoreEntry &e : slot.Places) {
            const QString shown = pex::nameText(e.Name);
            const qsizetype length = std::find(e.Name.begin(), e.Name.end(), '\0') - e.Name.begin();
            check(shown == visible(pex::fromCp1251(QByteArrayView(e.Name.data(), length))));
            check(shown.size() <= length);
            check(std::none_of(shown.begin(), shown.end(),
                               [](QChar c) { return c.category() == QChar::Other_Control; }));
        }

    const std::array<char, 12> stored = pex::copyName12(name);
    const QByteArray encoded = pex::toCp1251(name);
    check(QByteArrayView(stored.data(), qMin<qsizetype>(encoded.size(), 12)) == encoded.left(12));
    if (!encoded.contains('\0') && !encoded.contains('?'))
        check(pex::nameText(stored) == visible(pex::fromCp1251(encoded.left(12))));

    const pex::TScoreSlot before = record.Table.Slots[slotIndex];
    pex::TScoreSlot after = before;
    const int place = pex::enterResult(after, misses, stored);
    const auto &b = before.Places;
    const auto &a = after.Places;
    check(place >= 0 && place <= 5);
    if (place == 0) {
        check(std::all_of(b.begin(), b.end(),
                          [&](const pex::TScoreEntry &e) { return e.MissCount <= misses; }));
        check(std::equal(a.begin(), a.end(), b.begin(), sameEntry));
        return 0;
    }
    for (int p = 0; p < place - 1; ++p)
        check(sameEntry(a[p], b[p]) && b[p].MissCount <= misses);
    check(b[place - 1].MissCount > misses && a[place - 1].Name == stored && a[place - 1].MissCount == misses);
    for (int p = place; p < 5; ++p)
        check(sameEntry(a[p], b[p - 1]));
    const auto ordered = [](const pex::TScoreEntry &x, const pex::TScoreEntry &y) {
        return x.MissCount < y.MissCount;
    };
    if (std::is_sorted(b.begin(), b.end(), ordered))
        check(std::is_sorted(a.begin(), a.end(), ordered));
    return 0;
}
