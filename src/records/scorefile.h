// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// score.dat: the records of single-player games, 804 bytes of fixed little-endian layout.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace pex
{

// The records of the classic layout, under their classic names (CONTRIBUTING.md).
#pragma pack(push, 1)
struct TScoreEntry {
    std::array<char, 12> Name{}; // Windows-1251, zero-padded; 12 characters have no terminator
    int32_t MissCount = 0;
};
struct TScoreSlot {
    std::array<TScoreEntry, 5> Places; // place 1 (the best) first
};
struct TScoreTable {
    std::array<TScoreSlot, 10> Slots; // slot 5 * difficulty + picture set
};
struct TScoreRecord {
    TScoreTable Table;
    int32_t Trailer = 0; // never interpreted, written back as loaded
};
#pragma pack(pop)
static_assert(sizeof(TScoreEntry) == 16 && sizeof(TScoreSlot) == 80 && sizeof(TScoreTable) == 800 &&
              sizeof(TScoreRecord) == 804);

// "Player" and six spaces: the name of every place in a new file.
inline constexpr std::array<char, 12> DefaultName = { 'P', 'l', 'a', 'y', 'e', 'r',
                                                      ' ', ' ', ' ', ' ', ' ', ' ' };

// The content of a new file: every place "Player" with 99 misses, and a trailer of 1.
TScoreRecord defaultScoreRecord();

// The file's bytes, little-endian whatever the machine.
QByteArray scoreRecordBytes(const TScoreRecord &record);
// Bytes beyond the end of `bytes` read as zero, as they stay after a read that came up short.
TScoreRecord scoreRecordFromBytes(QByteArrayView bytes);
TScoreTable scoreTableFromBytes(QByteArrayView bytes);

// The slot of a difficulty and a picture set (the index of the selected item of nabor). With no
// item selected the game plays the first set, "Игры", so its slot stands for it.
int slotIndex(bool hardMode, int pictureSet);

// A name as stored: its characters in Windows-1251 ("?" for those it cannot hold), the first 12
// of them, zero bytes after a shorter name.
std::array<char, 12> copyName12(const QString &name);

// A stored name as shown: the bytes up to the first zero byte, or all 12, without control characters.
QString nameText(const std::array<char, 12> &name);

// Enters a result into a slot: the first place whose misses are greater takes it, the places below
// move down one and the last one is dropped. Returns that place, 1 to 5, or 0 when there is none and
// the slot is left as it was.
int enterResult(TScoreSlot &slot, int32_t misses, const std::array<char, 12> &name);

// score.dat in the folder of the data files in force (pex::dataDir()).
QString scoreFilePath();

// The four accesses of the file; each raises pex::FileError with the file error's text followed by
// ": <path>", the path shown readably (pex::shownPath()). Those without a path use scoreFilePath().
//
// Create: writes the whole record, in one atomic step, unless a file of that name exists by then
// (asked under the lock that keeps other copies of the program out, so that one copy's new file never
// replaces the records another has just saved).
void createScoreFile(const TScoreRecord &record);
void createScoreFile(const QString &path, const TScoreRecord &record);
// Load and view: 804 bytes, or the table's 800; a short file leaves its bytes, then zeros, a longer
// one of any length gives its first bytes.
void loadScoreFile(TScoreRecord &into);
void loadScoreFile(const QString &path, TScoreRecord &into);
void viewScoreFile(TScoreTable &into);
// Save: the whole record, in one atomic step; in place where the folder takes no new file. A longer
// file is cut to 804 bytes.
void saveScoreFile(const TScoreRecord &record);
void saveScoreFile(const QString &path, const TScoreRecord &record);

// A save that loses nothing another copy of the program has saved meanwhile: under a lock that keeps
// the other copies out until the write is done, the file is read afresh and `change` enters what it
// has into that record, which is then saved when `change` returns true. fromFile tells whether the
// record came from the file: false when it could not be read at all (missing, no right to read it,
// not a regular file), and the record then holds all zero bytes for `change` to fill. A file shorter
// than 804 bytes counts as read: its bytes, then zeros, as at start-up. Where the file was missing and
// another copy makes it meanwhile, `change` runs again on what that copy wrote.
using ScoreChange = std::function<bool(TScoreRecord &record, bool fromFile)>;
void updateScoreFile(const ScoreChange &change);
void updateScoreFile(const QString &path, const ScoreChange &change);

} // namespace pex
