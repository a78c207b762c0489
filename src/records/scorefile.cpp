// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// score.dat: its byte layout, its default content, the places of a slot and the file's accesses.
#include "records/scorefile.h"

#include "platform/files/appdir.h"
#include "platform/files/cp1251.h"
#include "platform/files/fileio.h"
#include "platform/files/pathbytes.h"
#include "platform/process/errors.h"

#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace pex
{

namespace
{

constexpr qsizetype EntryBytes = 16;
constexpr qsizetype TableBytes = 800;
constexpr qsizetype RecordBytes = 804;

void putEntry(char *at, const TScoreEntry &e)
{
    std::memcpy(at, e.Name.data(), e.Name.size());
    qToLittleEndian<int32_t>(e.MissCount, at + 12);
}

TScoreEntry getEntry(const char *at)
{
    TScoreEntry e;
    std::memcpy(e.Name.data(), at, e.Name.size());
    e.MissCount = qFromLittleEndian<int32_t>(at + 12);
    return e;
}

// The first `size` bytes of `bytes`, zero bytes standing in for those it lacks.
QByteArray padded(QByteArrayView bytes, qsizetype size)
{
    QByteArray out(size, '\0');
    if (!bytes.isEmpty()) // an empty view may have no data pointer at all
        std::memcpy(out.data(), bytes.data(), size_t(std::min(bytes.size(), size)));
    return out;
}

TScoreTable tableAt(const char *at)
{
    TScoreTable t;
    for (int s = 0; s < 10; ++s)
        for (int p = 0; p < 5; ++p)
            t.Slots[s].Places[p] = getEntry(at + (s * 5 + p) * EntryBytes);
    return t;
}

} // namespace

TScoreRecord defaultScoreRecord()
{
    TScoreRecord r;
    for (TScoreSlot &slot : r.Table.Slots)
        for (TScoreEntry &e : slot.Places) {
            e.Name = DefaultName;
            e.MissCount = 99;
        }
    r.Trailer = 1;
    return r;
}

QByteArray scoreRecordBytes(const TScoreRecord &record)
{
    QByteArray out(RecordBytes, '\0');
    for (int s = 0; s < 10; ++s)
        for (int p = 0; p < 5; ++p)
            putEntry(out.data() + (s * 5 + p) * EntryBytes, record.Table.Slots[s].Places[p]);
    qToLittleEndian<int32_t>(record.Trailer, out.data() + TableBytes);
    return out;
}

TScoreRecord scoreRecordFromBytes(QByteArrayView bytes)
{
    const QByteArray all = padded(bytes, RecordBytes);
    TScoreRecord r;
    r.Table = tableAt(all.constData());
    r.Trailer = qFromLittleEndian<int32_t>(all.constData() + TableBytes);
    return r;
}

TScoreTable scoreTableFromBytes(QByteArrayView bytes)
{
    return tableAt(padded(bytes, TableBytes).constData());
}

int slotIndex(bool hardMode, int pictureSet)
{
    return (hardMode ? 5 : 0) + std::clamp(pictureSet, 0, 4);
}

std::array<char, 12> copyName12(const QString &name)
{
    std::array<char, 12> out{};
    const QByteArray bytes = toCp1251(name);
    std::memcpy(out.data(), bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), 12)));
    return out;
}

QString nameText(const std::array<char, 12> &name)
{
    const auto end = std::find(name.begin(), name.end(), '\0');
    QString text = fromCp1251(QByteArrayView(name.data(), end - name.begin()));
    // Any bytes are accepted as a name, but a line break or another control character would draw a
    // stray glyph or a second line between the rows: they show as nothing.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

int enterResult(TScoreSlot &slot, int32_t misses, const std::array<char, 12> &name)
{
    auto &w = slot.Places;
    // Strictly more misses: among equal results the earlier one keeps the better place.
    const auto it =
        std::find_if(w.begin(), w.end(), [misses](const TScoreEntry &e) { return e.MissCount > misses; });
    if (it == w.end())
        return 0;
    std::move_backward(it, w.end() - 1, w.end());
    it->Name = name;
    it->MissCount = misses;
    return int(it - w.begin()) + 1;
}

QString scoreFilePath()
{
    return dataDir() + QStringLiteral("score.dat");
}

namespace
{
// The player has no other clue to which folder the game keeps its files in (the player's data folder
// or the executable's): every error of the file names it.
template <typename F> void namingTheFile(const QString &path, F access)
{
    try {
        access();
    } catch (const FileError &e) {
        throw FileError(e.errnum(), e.text() + QStringLiteral(": ") + shownPath(path));
    }
}

// Reads the file's first `size` bytes into `into`. Whatever the read brought in stays, also when it
// fails: a short file's bytes are kept, followed by zeros.
template <typename T>
void readKeeping(const QString &path, T &into, qsizetype size, T (*fromBytes)(QByteArrayView))
{
    QByteArray bytes(size, '\0');
    try {
        namingTheFile(path, [&] { readFile(path, std::span<char>(bytes.data(), size_t(bytes.size()))); });
    } catch (...) {
        into = fromBytes(bytes);
        throw;
    }
    into = fromBytes(bytes);
}

// A records file is rewritten in place by the bytes that differ: they lie in its first page.
Patch changedRecordBytes(QByteArrayView old, QByteArrayView updated)
{
    return changedBytes(old, updated);
}

// Another copy made the file while this one made it too: that one stands (see replaceFile()).
bool madeMeanwhile(const FileError &e)
{
    return e.errnum() == EEXIST;
}
} // namespace

void createScoreFile(const TScoreRecord &record)
{
    createScoreFile(scoreFilePath(), record);
}

void createScoreFile(const QString &path, const TScoreRecord &record)
{
    namingTheFile(path, [&] {
        // The usual case, a file that is there, needs no lock: another copy's save does not hold it up.
        if (fileExists(path))
            return;
        const FileLock lock(path, FileLock::Write);
        if (fileExists(path))
            return;
        // Atomic like the save: a start-up cut short must not leave a short file that every later
        // start-up would then load as a broken table.
        try {
            replaceFile(path, scoreRecordBytes(record));
        } catch (const FileError &e) {
            if (!madeMeanwhile(e))
                throw;
        }
    });
}

void loadScoreFile(TScoreRecord &into)
{
    loadScoreFile(scoreFilePath(), into);
}

void loadScoreFile(const QString &path, TScoreRecord &into)
{
    // A longer file, of any length, gives its first 804 bytes.
    readKeeping(path, into, RecordBytes, scoreRecordFromBytes);
}

void saveScoreFile(const TScoreRecord &record)
{
    saveScoreFile(scoreFilePath(), record);
}

void saveScoreFile(const QString &path, const TScoreRecord &record)
{
    // A longer file is cut to the record's 804 bytes.
    namingTheFile(path,
                  [&] { replaceFile(path, scoreRecordBytes(record), changedRecordBytes, OldLength::Any); });
}

void viewScoreFile(TScoreTable &into)
{
    readKeeping(scoreFilePath(), into, TableBytes, scoreTableFromBytes);
}

void updateScoreFile(const ScoreChange &change)
{
    updateScoreFile(scoreFilePath(), change);
}

void updateScoreFile(const QString &path, const ScoreChange &change)
{
    // Where no file was there to lock, another copy may make one first: its records are then read
    // and this change entered into them.
    for (int attempt = 0;; ++attempt) {
        std::optional<FileLock> lock;
        namingTheFile(path, [&] { lock.emplace(path, FileLock::Write); });
        TScoreRecord record;
        bool fromFile = true;
        try {
            loadScoreFile(path, record);
        } catch (const FileError &e) {
            fromFile = e.errnum() == FileError::ShortRead;
            if (!fromFile)
                record = TScoreRecord{};
        }
        if (!change(record, fromFile))
            return;
        try {
            saveScoreFile(path, record);
            return;
        } catch (const FileError &e) {
            if (!madeMeanwhile(e) || attempt >= 3)
                throw;
        }
    }
}

} // namespace pex
