// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// INI files as the classic Windows profile functions keep them: one key read or written per call.
//
// Our own code on the raw bytes, because the settings file must stay what the old profile functions
// made of it: Windows-1251 text, CR LF lines, names matched without regard to case, a key's line
// replaced where it stands, and every other byte (comments, unknown keys, other sections, their
// order and line endings) left as it was. The general-purpose INI libraries each break one of these.
//
// The text rules live in pex::ini as pure functions on the file's bytes (tests and the fuzz target
// use them directly); IniFile adds the file itself, opened and released within each call.
#pragma once

#include "platform/files/fileio.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace pex
{

namespace ini
{

// The longest text a read returns, in characters (bytes: the file is one byte per character).
inline constexpr int MaxValueLength = 2047;

// The value of key in the first section named section, as a reader sees it: blanks around it
// removed, then one outer pair of matching quotes, cut to MaxValueLength. Empty optional when the
// section or the key is missing. Lines before the first section, lines whose first non-blank
// character is ";" and lines without "=" are no keys; of duplicate keys the first counts.
std::optional<QByteArray> findValue(QByteArrayView file, QByteArrayView section, QByteArrayView key);

// The file after writing key=value (value as it is to stand in the file, see storedForm()):
// the key's line is replaced where it stands, keeping its own line ending and the key's spelling;
// a new key becomes the last line of its section; a missing section is added at the end of the file.
// All other bytes stay as they were. New lines end as the file's first line does (LF in a file of LF
// lines, CR LF in one of CR LF lines), and in CR LF where the file has no line ending yet.
QByteArray withValue(QByteArrayView file, QByteArrayView section, QByteArrayView key, QByteArrayView value);

// The bytes to store so that findValue() gives text back unchanged: line breaks (which would end
// the line and start another key) become blanks, and a value with blanks at an end or with an outer
// pair of matching quotes is put in quotes, which the reader removes again.
QByteArray storedForm(QByteArrayView text);

// An integer as the classic reader takes it: decimal with an optional sign, or hexadecimal after
// "0x"/"0X" when the text is longer than two characters; anything else, or a value that does not
// fit in 32 bits, is no integer.
std::optional<int> parseInteger(QByteArrayView text);

// How to turn the file `old` into `updated` in place, where the folder takes no new file, when the
// two differ in one key's line (as withValue() makes them). Whenever a process doing the writes is
// killed, the file is never empty and every other key of the section reads as before; the key being
// written reads its old value, its new one, or text cut short. pageSize is the unit the system writes
// whole (pex::pageSize(); tests pass smaller ones to try more places to be cut).
//
// A change within one line, or one that only adds at the end, is written as it is. Any other change
// moves the lines after it; within one page that is one write, done whole or not at all, followed by
// the new length (the old tail beyond it made a comment first, so that cut there it reads as
// nothing). Across pages a cut could join the first half of one line to the second half of another,
// so the new tail is first added after the end as a second copy, the old lines from the change on
// are turned into one comment line, which leaves the copy as the first place every key is found,
// the new tail is written over that comment from its last page to its first, and the length set. A
// cut during those steps leaves a comment and the copy at the end of the file, which read right; the
// next write carries them along. (Keys of sections that follow the settings' own section in a file
// written by hand can be missed during those steps: the copy then lies under another section.)
pex::Patch inPlacePatch(QByteArrayView old, QByteArrayView updated, qint64 pageSize);

} // namespace ini

class IniFile
{
public:
    explicit IniFile(const QString &path) : path_(path) {}
    QString fileName() const { return path_; }

    // The file's bytes for reading: empty when it is missing or cannot be read (a folder, FIFO or
    // device, or larger than pex::MaxFileBytes), which every reader takes as a file without keys.
    // error tells which: 0, or the error number (EFBIG for a file over the bound, which no write
    // changes either).
    QByteArray readBytes() const;
    QByteArray readBytes(int &error) const;

    // Each write raises pex::Error("Unable to write to <path>", the path shown readably) when the file
    // cannot be written
    // (also a read-only file in a writable folder, a file that cannot be read, which would otherwise
    // be replaced by one holding only this key, and a change that would make the file larger than
    // pex::MaxFileBytes, which no reader takes); the file is then left as it was. The
    // reading, the change and the writing happen under a lock that keeps other copies of the program
    // from writing the file in between, so no copy loses another's key. Text is stored in Windows-1251,
    // characters it cannot hold as
    // "?". Integers are written in decimal, booleans as "0" and "1".
    void writeString(const QString &section, const QString &key, const QString &value) const;
    void writeInteger(const QString &section, const QString &key, int value) const;
    void writeBool(const QString &section, const QString &key, bool value) const;

private:
    void writeRaw(const QString &section, const QString &key, const QByteArray &stored) const;
    void writeOnce(const QString &section, const QString &key, const QByteArray &stored) const;
    [[noreturn]] void writeFailed() const;
    QString path_;
};

} // namespace pex
