// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// INI files as the classic Windows profile functions keep them: one key read or written per call.
// Our own code on the raw bytes, since the file must stay what those functions made of it: Windows-1251
// text, names matched without regard to case, a key's line replaced where it stands, every other byte
// (comments, unknown keys, other sections, their order and line ends) left as it was. QSettings breaks
// each of these (docs/saving.md). The rules are pure functions in pex::ini, which tests and the fuzz
// target use directly; IniFile adds the file, opened and released within each call.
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
// moves the lines after it: within one page in one write, done whole or not at all; across pages,
// where a cut could join the first half of one line to the second half of another, a copy of the
// new tail goes after the old end first (the steps, and what a cut leaves after each, are in
// inPlacePatch() itself). A cut then leaves a comment and the copy at the end of the file, which read
// right; the next write carries them along. (Keys of sections that follow the settings' own section
// in a file written by hand can be missed meanwhile: the copy then lies under another section.)
pex::Patch inPlacePatch(QByteArrayView old, QByteArrayView updated, qint64 pageSize);

} // namespace ini

class IniFile
{
public:
    explicit IniFile(const QString &path) : path_(path) {}
    QString fileName() const { return path_; }

    // The file's bytes (pex::readWholeFile()): empty when it is missing or cannot be read, which every
    // reader takes as a file without keys; error, where given, tells which (EFBIG: over the bound,
    // which no write changes either).
    QByteArray readBytes(int *error = nullptr) const;

    // A write that cannot be done (also of a file that cannot be read, which would be replaced by one
    // of this key alone, and one that would pass pex::MaxFileBytes) raises pex::Error("Unable to write
    // to <path>", shown readably) and leaves the file as it was. Reading, change and writing run under
    // a Write lock, so no copy loses another's key. Text is stored in Windows-1251 ("?" for what it
    // cannot hold), integers in decimal, booleans as "0" and "1".
    void writeString(const QString &section, const QString &key, const QString &value) const;
    void writeInteger(const QString &section, const QString &key, int value) const;
    void writeBool(const QString &section, const QString &key, bool value) const;

private:
    void writeRaw(const QString &section, const QString &key, const QByteArray &stored) const;
    QString path_;
};

} // namespace pex
