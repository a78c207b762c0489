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
// All other bytes stay as they were. New lines end in CR LF.
QByteArray withValue(QByteArrayView file, QByteArrayView section, QByteArrayView key, QByteArrayView value);

// The bytes to store so that findValue() gives text back unchanged: line breaks (which would end
// the line and start another key) become blanks, and a value with blanks at an end or with an outer
// pair of matching quotes is put in quotes, which the reader removes again.
QByteArray storedForm(QByteArrayView text);

// An integer as the classic reader takes it: decimal with an optional sign, or hexadecimal after
// "0x"/"0X" when the text is longer than two characters; anything else, or a value that does not
// fit in 32 bits, is no integer.
std::optional<int> parseInteger(QByteArrayView text);

} // namespace ini

class IniFile
{
public:
    explicit IniFile(const QString &path) : m_path(path) {}
    QString fileName() const { return m_path; }

    // A missing or unreadable file, section or key gives the default.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Read as an integer (the default as 0 or 1); any non-zero integer is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    // Each write raises pex::Error("Unable to write to <path>") when the file cannot be written;
    // the file is then left as it was. Text is stored in Windows-1251, characters it cannot hold as
    // "?". Integers are written in decimal, booleans as "0" and "1".
    void writeString(const QString &section, const QString &key, const QString &value) const;
    void writeInteger(const QString &section, const QString &key, int value) const;
    void writeBool(const QString &section, const QString &key, bool value) const;

private:
    std::optional<QByteArray> readRaw(const QString &section, const QString &key) const;
    void writeRaw(const QString &section, const QString &key, const QByteArray &stored) const;
    [[noreturn]] void writeFailed() const;
    QString m_path;
};

} // namespace pex
