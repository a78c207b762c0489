// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File access by path for the program's data files: every access opens the file, makes one transfer
// and closes it again, and every failure is raised as a pex::Error with the classic texts ("File not
// found", "File access denied", "Disk full", "I/O error 5 (Input/output error)", ...).
//
// Only regular files are read or written: a folder, FIFO, device or socket of that name is refused
// unopened, so nothing ever blocks on one. A symbolic link is followed only where it and its target
// are the player's (the kernel's protected_symlinks rule, in every folder), and then its target is
// read or written and the link stays; a file is never created through a link. A file with a second
// name (a hard link) is written only where it is the player's. A path that is not absolute names no
// data file. Paths are carried as their bytes (pathbytes.h). The design, each promise with its test
// and the libraries measured against it: docs/saving.md.
#pragma once

#include "platform/process/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <span>
#include <sys/types.h>
#include <vector>

namespace pex
{

// The largest settings file the program reads or writes: ample for the 4.2 KB it writes at most, for
// what a player adds by hand and for the second copy of the tail an in-place rewrite adds for a
// moment; anything bigger is no file of the program's, and loading it would cost seconds at every
// start. A records file is read for its first 804 bytes whatever its length.
inline constexpr qint64 MaxFileBytes = 64 * 1024;

// The lock file that saves take, in the folder of the data files (see FileLock).
inline constexpr char LockFileName[] = ".pexilon.lock";

// The user id the system checks file access against (the effective one, unless changed for files).
uid_t fileSystemUid();

// A failed file access: the classic text, and the system's error number it came from.
class FileError : public Error
{
public:
    static constexpr int ShortRead = -1; // a read that returned fewer bytes than asked for
    FileError(int errnum, const QString &text) : Error(text), errnum_(errnum) {}
    int errnum() const { return errnum_; }

private:
    int errnum_;
};

// The text of a failed access from the system's error number; creating: the access was to create the
// file, so a missing name means a missing folder. Errors without a classic text are "I/O error <n>"
// with the system's words for it.
QString fileErrorText(int errnum, const QString &path, bool creating = false);

// True when something that is not a folder exists at path (a link counts by what it points to).
bool fileExists(const QString &path);

// What keeps other copies of the program out: a Write lock around a whole read-change-write, a Read
// lock around a read. Three OFD locks, which the system drops with the process (docs/saving.md):
// 1. the player's own, in $XDG_RUNTIME_DIR and /run/user/<uid> where that is the player's alone;
// 2. LockFileName beside the data file, which only those who may write the data can open;
// 3. where 2 cannot be had, the data file itself (Write only), which is then updated in place only
//    (inPlaceOnly()). A read lock on it, which anyone who may read it can take and no reader of the
//    program does, holds no save up where the player holds 1 and no one else may write the file;
//    otherwise the save waits for it as for another copy's: it never goes on unsure.
// A Write lock waits dataFiles().lockWait for another copy's save, never less, then raises "File
// access denied"; a Read lock waits a fifth as long, then reads without. The wait runs the window's
// events but not the player's input; a request to end the program ends it at once, and the access
// goes on, as where the file system has no locks. An inner lock on a folder already locked is free.
class FileLock
{
public:
    enum Mode { Read, Write };
    FileLock(const QString &path, Mode mode);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    // Some lock keeps other copies out (not so where locks cannot be had or the program is ending).
    bool held() const { return held_; }
    // The data file itself is the lock: it may be written in place only.
    bool inPlaceOnly() const { return inPlaceOnly_; }

private:
    dev_t dev_ = 0; // the folder's: the key of this process's locks
    ino_t ino_ = 0;
    bool held_ = false;
    bool inPlaceOnly_ = false;
};

// An update of a file in place: writes done in order, then the file's new length. A write goes from
// its first byte to its last, a backToFront one a page at a time from its last page to its first. The
// system ends a killed process only between pages, so a write within one page is done whole or not.
struct PatchWrite {
    qint64 offset = 0;
    QByteArray bytes;
    bool backToFront = false;
};
struct Patch {
    std::vector<PatchWrite> writes;
    qint64 length = 0;
    qint64 pageSize = 4096;
};
using PatchPlanner = std::function<Patch(QByteArrayView old, QByteArrayView updated)>;

// The system's page size.
qint64 pageSize();

// The in-place update that writes the bytes that differ in one write, then sets the length: for a
// records file, all in its first page, so a kill leaves the old or the new content whole.
Patch changedBytes(QByteArrayView old, QByteArrayView updated);

// How long an existing file may be for replaceFile(): a settings file within MaxFileBytes, a records
// file of any length (it is cut to its 804 bytes).
enum class OldLength { WithinBound, Any };

// Gives the file the content data in one atomic step, under a Write lock: a new file beside it,
// ".<name>.<pid>.<16 random hex digits>" (that nobody can have made first), takes the old one's
// owner, group and rights and is renamed over it; a failure, a full disk or a crash leaves the old file
// as it was. Refused before anything is written: a file the user may not write (root included, for a
// file nobody may write), no regular file, another's hard link, content over MaxFileBytes (and an old
// file over it, unless oldLength is Any). New files that killed saves left (no save holds their lock
// any more) are removed first. Where the new file cannot take the old one's place as it
// should (inPlaceOnly(), a folder that takes no new file, an owner it cannot get, a full disk while
// the content does not grow) the file is updated in place by the writes inPlace plans (changedBytes()
// by default). A file that is missing is never made over one that appears meanwhile: FileError EEXIST,
// and the caller reads that one and tries again.
void replaceFile(const QString &path, QByteArrayView data, const PatchPlanner &inPlace = {},
                 OldLength oldLength = OldLength::WithinBound);

// Reads the first into.size() bytes of an existing file. A shorter file raises "Read beyond end of
// file" (FileError::ShortRead) with its bytes in `into` all the same. A reader takes a Read lock and
// reads again until two reads in a row agree, so that it never takes a file updated in place half-way,
// not even by a writer whose lock it cannot see ("File access denied" if a hundred reads never agree).
void readFile(const QString &path, std::span<char> into);

// The whole of a regular file of at most MaxFileBytes bytes, read as readFile() reads. error is 0 or
// the error number (ENOENT: missing, EACCES: no regular file, EFBIG: larger than MaxFileBytes).
QByteArray readWholeFile(const QString &path, int &error);

} // namespace pex
