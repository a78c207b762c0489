// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File access by path for the program's data files: every access opens the file, makes one
// transfer and closes it again, and every failure is raised as a pex::Error with the classic texts
// ("File not found", "File access denied", "Disk full", "I/O error 5 (Input/output error)", ...).
//
// Only regular files are read or written: a folder, FIFO, device or socket of that name is refused
// without being opened, so nothing ever blocks on one. A symbolic link is followed only where it and
// its target belong to the player (the rule of the kernel's protected_symlinks, here in every folder),
// and then its target is read or written and the link stays; a file is never created through a link.
// A file with more than one name (a hard link) is written only where it is the player's own. A path
// that is not absolute names no data file. Paths are carried as their bytes (pathbytes.h).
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

// The largest settings file the program reads or rewrites (a records file is read for its first
// bytes whatever its length, and cut to its own length at the next save). A settings file the program writes
// is at most about 4.2 KB (two names of 2047 characters and five short keys), a records file is 804 bytes.
// Four pages leave ample room for comments and other keys written by hand, for bytes trailing a records file,
// and for the transient second copy of the tail that an in-place rewrite of the settings adds, while anything
// bigger is not one of the program's files (a log, an image, a device's worth of zeros): loading it would
// cost seconds and memory at every start and keystroke, and a save would cut someone's data down to 804
// bytes.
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

// The text of a failed file access from the system's error number; creating tells that the access
// was about to create the file, so a missing name means a missing folder rather than a missing file.
// An error without a classic text of its own is "I/O error <n>" with the system's words for it.
QString fileErrorText(int errnum, const QString &path, bool creating = false);

// True when something that is not a folder exists at path (a link counts by what it points to).
bool fileExists(const QString &path);

// The name a path stands for once its symbolic links are followed. error is 0, or the error number
// that stopped the search: ELOOP for a chain of links without end, EACCES for a link, or a file at its
// end, that does not belong to the player, ENOENT for a link that leads nowhere (a missing file that
// is no link is no error: the path itself comes back).
QString followLinks(const QString &path, int &error);

// An advisory lock that keeps other copies of the program out while one of them reads a data file
// and writes it back. It is a lock of LockFileName in the folder that holds the file (after following
// links), not of the file: a save replaces the file by another one, so a lock on the old file would
// not keep the next writer out. The lock file has the data file's owner and rights (narrowed again at
// every save where the player owns it, so that it is never wider than the data file), except that
// those who may not write the data may not read it either; and the system gives a write lock only to
// a descriptor opened for writing, a read lock only to one opened for reading. So only those who may
// write the data can hold a save up. A lock file of a stranger (not the player's, the folder owner's
// or the data file's owner's), or a link in its place, is not used.
//
// Where there is no lock file to be had (a folder that takes no new file, a shared folder where a
// stranger's file has the lock file's name), the lock is a write lock of the data file itself, and
// the file is then only ever updated in place (inPlaceOnly()), so that the next writer locks the
// very file this one writes. Readers take no lock there: an in-place update leaves a file that reads
// whole at every moment. Since no copy of the program ever read-locks the data file, a read lock
// found on it is someone else's, who cannot write it: it holds no save up, the save goes on at once.
// Locks nest within the process: an inner lock on a folder already locked is free.
//
// A Write lock waits dataFiles().lockWait for another copy's save to end and then raises "File access
// denied", the text for a file locked by another process; a Read lock waits a fifth as long and then
// goes on without the lock. The deadline is kept to the nanosecond, never shorter than the wait.
// On the GUI thread the wait runs the window's events but not the player's input, so the window keeps
// painting; a request to end the program ends the wait at once, and the access goes on unlocked, so
// that the save is finished before the program ends, as any save under way is. Where no lock can be
// had at all (a file system without locks) both go on unlocked: the lock protects against a race, it
// is no condition for saving.
class FileLock
{
public:
    enum Mode { Read, Write };
    FileLock(const QString &path, Mode mode);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    bool held() const { return held_; }
    // The data file itself is the lock (see above): the file may be written in place only.
    bool inPlaceOnly() const { return inPlaceOnly_; }

private:
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    bool held_ = false;
    bool inPlaceOnly_ = false;
};

// An update of a file in place, made of writes done in order and then the file's new length. A write
// normally goes from its first byte to its last; a backToFront one goes a page at a time from its last
// page to its first. The system copies one page of a write at a time and ends a killed process only
// between pages, so a write that stays within one page is done whole or not at all.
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

// The in-place update that writes only the bytes that differ, in one write, then sets the length.
// For a records file every byte lies in the first page, so a killed process leaves the old or the
// new content whole (a longer old file keeps its tail until the length is set, but the program reads
// only the first 804 bytes).
Patch changedBytes(QByteArrayView old, QByteArrayView updated);

// Creates the file or truncates it to 0 bytes, then writes data. A failure part of the way
// through leaves whatever was written.
void writeFile(const QString &path, QByteArrayView data);

// How long an existing file may be for replaceFile() to rewrite it: a settings file within
// MaxFileBytes; a records file of any length, since only its first bytes are ever read.
enum class OldLength { WithinBound, Any };

// Gives the file exactly the content data in one atomic step: the bytes go to a new file beside it,
// which then takes the old file's place with the old file's owner, group and rights. A failure at any
// point, a full disk or a crash leaves the old file as it was. Before anything is written the existing
// file's own rights and kind are honoured: a file the user may not write (root included, for a file
// nobody may write), a folder, FIFO or device, a hard link of another's, content over MaxFileBytes
// (and an old file over it, unless oldLength is Any) raise the error, and a link of the player's own
// gets its target written. Leftover new files of an earlier save that was cut short
// (".<name>.<pid>.<random>" of a process that no longer runs) are removed first. The new file's name
// is unpredictable, so that nobody can have taken it first.
//
// Where the new file cannot take the old one's place as it should (the data file itself is the lock,
// a folder that takes no new file or refuses the rename, an owner or group the new file cannot be
// given, a full disk while the content does not grow, no new file to be made at all), the file is
// updated in place instead, by the writes inPlace plans from the old content (changedBytes() when
// none is given). A file that is not there is never made over one that appears meanwhile: that
// raises FileError with errnum EEXIST, and the caller reads the new file and tries again.
void replaceFile(const QString &path, QByteArrayView data, const PatchPlanner &inPlace = {},
                 OldLength oldLength = OldLength::WithinBound);

// Opens the existing file and reads into.size() bytes into `into`. A file that holds fewer bytes
// raises "Read beyond end of file" (FileError::ShortRead); the bytes it did hold are in `into` all the
// same. A longer file, of any length, is read for its first bytes only.
void readFile(const QString &path, std::span<char> into);

// The whole content of a regular file of at most MaxFileBytes bytes. error is 0, or the error number
// of the failure (ENOENT for a missing file, EACCES for one that is no regular file, EFBIG for one
// larger than MaxFileBytes).
QByteArray readWholeFile(const QString &path, int &error);

} // namespace pex
