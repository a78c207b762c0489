// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// INI files as the classic Windows profile functions keep them.
#include "platform/files/inifile.h"

#include "platform/files/cp1251.h"
#include "platform/files/pathbytes.h"

#include <algorithm>
#include <cerrno>

namespace pex
{

namespace ini
{

namespace
{

// Names are compared as Windows does, without regard to case, Cyrillic letters included.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && fromCp1251(a).compare(fromCp1251(b), Qt::CaseInsensitive) == 0;
}

// One line of the file: its text without the line ending, and where the next line starts.
struct Line {
    qsizetype begin = 0;
    qsizetype end = 0;  // end of the text: before the LF and a CR in front of it
    qsizetype next = 0; // after the line ending; the file's size for a last line without one
};

// What a line is to the reader: a blank line and a comment are nothing. Its blanks are ASCII's
// (QByteArrayView::trimmed()): a line holds no line feed.
struct Entry {
    enum Kind { Nothing, Section, Key, Other } kind = Nothing;
    QByteArrayView name;  // the section's or the key's name, without blanks
    QByteArrayView value; // the key's value, without blanks
};

Line lineAt(QByteArrayView file, qsizetype begin)
{
    const qsizetype lf = file.indexOf('\n', begin);
    const qsizetype end = lf < 0 ? file.size() : lf;
    return { begin, end > begin && file.at(end - 1) == '\r' ? end - 1 : end, lf < 0 ? end : lf + 1 };
}

Entry classify(QByteArrayView text)
{
    const QByteArrayView t = text.trimmed();
    if (t.isEmpty() || t.front() == ';')
        return {};
    if (t.front() == '[') {
        const QByteArrayView name = t.sliced(1);
        const qsizetype close = name.lastIndexOf(']');
        return { Entry::Section, (close >= 0 ? name.first(close) : name).trimmed(), {} };
    }
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return { Entry::Other, {}, {} };
    return { Entry::Key, t.first(eq).trimmed(), t.sliced(eq + 1).trimmed() };
}

QByteArray readerValue(QByteArrayView v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.first(qMin<qsizetype>(v.size(), MaxValueLength)).toByteArray();
}

// Where a key stands: the first section of that name (only the first counts, for reading as for
// writing), the key's line in it and its entry, and the section's last line that is a key or other
// text (blank and comment lines at the end of a section usually belong to what follows).
struct Place {
    std::optional<Line> header, found, last;
    Entry entry;
};

Place locate(QByteArrayView file, QByteArrayView section, QByteArrayView key)
{
    Place p;
    for (qsizetype at = 0; at < file.size();) {
        const Line line = lineAt(file, at);
        at = line.next;
        const Entry e = classify(file.sliced(line.begin, line.end - line.begin));
        if (e.kind == Entry::Section) {
            if (p.header)
                break;
            if (sameName(e.name, section))
                p.header = p.last = line;
        } else if (p.header && e.kind == Entry::Key && sameName(e.name, key)) {
            p.found = line;
            p.entry = e;
            break;
        } else if (p.header && (e.kind == Entry::Key || e.kind == Entry::Other)) {
            p.last = line;
        }
    }
    return p;
}

} // namespace

std::optional<QByteArray> findValue(QByteArrayView file, QByteArrayView section, QByteArrayView key)
{
    const Place p = locate(file, section, key);
    return p.found ? std::optional(readerValue(p.entry.value)) : std::nullopt;
}

QByteArray withValue(QByteArrayView file, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const auto [header, found, last, entry] = locate(file, section, key);
    QByteArray out;
    out.reserve(file.size() + key.size() + value.size() + section.size() + 8);
    if (found) {
        out.append(file.first(found->begin));
        out.append(entry.name).append('=').append(value);
        out.append(file.sliced(found->end));
        return out;
    }
    // New lines end as the file's first line does, CR LF in a file that has none yet.
    const qsizetype lf = file.indexOf('\n');
    const QByteArray ending = lf >= 0 && (lf == 0 || file.at(lf - 1) != '\r') ? "\n" : "\r\n";
    const QByteArray newLine = key.toByteArray() + '=' + value.toByteArray() + ending;
    // Where the addition goes: after the section's last key, or at the end with its header.
    const qsizetype at = header ? last->next : file.size();
    out.append(file.first(at));
    if (at > 0 && file.at(at - 1) != '\n')
        out.append(ending);
    if (!header)
        out.append('[').append(section).append(']').append(ending);
    out.append(newLine).append(file.sliced(at));
    return out;
}

QByteArray storedForm(QByteArrayView text)
{
    QByteArray v = text.toByteArray();
    v.replace('\r', ' ').replace('\n', ' ');
    const bool blankAtEnd = QByteArrayView(v).trimmed().size() != v.size();
    const bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    if (blankAtEnd || quoted)
        return '"' + v + '"';
    return v;
}

std::optional<int> parseInteger(QByteArrayView t)
{
    // Only the digits are Qt's to convert: it would also take blanks around them, or a second sign.
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    const QByteArrayView digits = hex ? t.sliced(2) : t.sliced(t.startsWith('+') || t.startsWith('-'));
    const QByteArrayView allowed = QByteArrayView("0123456789abcdefABCDEF").first(hex ? 22 : 10);
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [&](char c) { return allowed.contains(c); }))
        return std::nullopt;
    bool ok = false;
    // Eight hex digits fill the 32 bits, the sign bit included, as the classic reader has it.
    const int value = hex ? int(digits.toUInt(&ok, 16)) : t.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

pex::Patch inPlacePatch(QByteArrayView old, QByteArrayView updated, qint64 pageSize)
{
    pex::Patch patch;
    patch.length = updated.size();
    patch.pageSize = pageSize;
    const qsizetype oldSize = old.size(), newSize = updated.size();
    const qsizetype first =
        std::mismatch(old.begin(), old.end(), updated.begin(), updated.end()).first - old.begin();
    if (first == oldSize && first == newSize)
        return patch;
    auto write = [&](qsizetype offset, QByteArray bytes, bool backToFront = false) {
        patch.writes.push_back({ offset, std::move(bytes), backToFront });
    };

    // Only added at the end, and the old last line stays as it was (it had its line ending, or the
    // addition starts with one): a cut leaves part of the new lines after all the old ones.
    if (first == oldSize &&
        (oldSize == 0 || old.back() == '\n' || updated[first] == '\r' || updated[first] == '\n')) {
        write(first, updated.sliced(first).toByteArray());
        return patch;
    }
    // The same length and the change within one line: a cut mixes old and new bytes of that line only.
    if (oldSize == newSize) {
        qsizetype last = newSize - 1;
        while (old[last] == updated[last])
            --last;
        const auto oneLine = [&](QByteArrayView v) {
            return !v.sliced(first, last + 1 - first).contains('\n');
        };
        if (oneLine(old) && oneLine(updated)) {
            write(first, updated.sliced(first, last + 1 - first).toByteArray());
            return patch;
        }
    }
    const bool endsWithLine = updated.isEmpty() || updated.back() == '\n';
    // Within one page: one write, then the length. What is left of the old bytes beyond the new end
    // until the length is set becomes a comment on a line of its own.
    const qsizetype end = std::max(oldSize, newSize);
    if (first / pageSize == (end - 1) / pageSize) {
        QByteArray bytes = updated.sliced(first).toByteArray();
        if (oldSize > newSize) {
            bytes.append(endsWithLine ? ';' : '\n');
            bytes.append(QByteArray(oldSize - newSize - 1, ';'));
        }
        write(first, bytes);
        return patch;
    }

    // Across pages. From the start of the first line that changes on, the old and the new file are
    // the tails A and B.
    const qsizetype start = old.first(first).lastIndexOf('\n') + 1;
    const QByteArray tail = updated.sliced(start).toByteArray();
    // While B is written over the comment, a line of its own must follow it even where the new file
    // ends without a line ending, so that the comment's rest never joins B's last line.
    const qsizetype guard = endsWithLine ? 0 : 1;
    // The comment must reach past the end of B (and its guard), so it gets a run of its own after
    // the old end when B is the longer.
    const qsizetype run = std::max<qsizetype>(0, newSize + guard - oldSize);
    // 1. After the old end: a line ending (the old last line may have none), the run, and the copy
    //    of B. Every key is still found first where it was.
    write(oldSize, '\n' + QByteArray(run, ';') + '\n' + tail);
    // 2. A, and the line ending after it, become ';': one comment line up to the copy, which now
    //    holds the first place of every key from the change on. A cut leaves the start of A a
    //    comment and the rest of A whole, and the copy behind them.
    write(start, QByteArray(oldSize + 1 - start, ';'));
    // 3. B over the comment, from its last page to its first: a cut leaves the comment's start, which
    //    makes a comment of the part of a line it runs into, and whole lines of B after it.
    write(start, tail + QByteArray(guard, '\n'), true);
    // 4. The length cuts off the rest of the comment and the copy.
    return patch;
}

} // namespace ini

QByteArray IniFile::readBytes(int *error) const
{
    int ignored = 0;
    return readWholeFile(path_, error ? *error : ignored);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    writeRaw(section, key, ini::storedForm(toCp1251(value)));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) const
{
    writeRaw(section, key, QByteArray::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    writeInteger(section, key, value ? 1 : 0);
}

void IniFile::writeRaw(const QString &section, const QString &key, const QByteArray &stored) const
{
    const auto failed = [this] { return Error(QStringLiteral("Unable to write to ") + shownPath(path_)); };
    // Where no file was there to lock, another copy may make one first: its keys are then read and
    // this one written into them.
    for (int attempt = 0;; ++attempt) {
        try {
            // The read, the change and the write under one lock: no other copy's key is lost.
            const FileLock lock(path_, FileLock::Write);
            int error = 0;
            const QByteArray current = readWholeFile(path_, error);
            const QByteArray updated = ini::withValue(current, toCp1251(section), toCp1251(key), stored);
            // A file that cannot be read is not replaced by one of this key alone, and none is made
            // past the readers' bound, which would cost every setting at the next start.
            if ((error && error != ENOENT) || updated.size() > MaxFileBytes)
                throw failed();
            // A value already there needs no write: a file in a read-only folder does not fail each
            // time the same value is stored again.
            if (!error && updated == current)
                return;
            replaceFile(path_, updated, [](QByteArrayView old, QByteArrayView next) {
                return ini::inPlacePatch(old, next, pageSize());
            });
            return;
        } catch (const FileError &e) {
            if (e.errnum() != EEXIST || attempt >= 3)
                throw failed();
        }
    }
}

} // namespace pex
