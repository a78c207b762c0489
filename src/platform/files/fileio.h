// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File access by path for the program's data files: every access opens the file, makes one
// transfer and closes it again, and every failure is raised as a pex::Error with the classic texts
// ("File not found", "File access denied", "Disk full", "I/O error 5 (Input/output error)", ...).
//
// Only regular files are read or written: a folder, FIFO, device or socket of that name is refused
// without being opened, so nothing ever blocks on one. A symbolic link is followed only where it and
// its target belong to the player (the kernel's protected_symlinks rule, here in every folder); its
// target is then read or written and the link stays; a file is never created through a link. A file
// with a second name (a hard link) is written only where it is the player's own. A path that is not
// absolute names no data file. Paths are carried as their bytes (pathbytes.h). The design, with the
// library each piece was measured against, is in docs/saving.md.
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

// The largest settings file the program reads or rewrites. One it writes is at most about 4.2 KB
// (two names of 2047 characters and three short keys), a records file 804 bytes; 64 KiB leaves room
// for comments and keys written by hand and for the transient second copy of the tail an in-place
// rewrite adds, while anything bigger is no file of the program's (a log, an image, a device's worth
// of zeros): loading it would cost seconds at every start, and a save would cut it to 804 bytes.
// (A records file is read for its first bytes whatever its length, and cut to 804 at the next save.)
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

// What keeps other copies of the program out while one reads a data file and writes it back: the
// whole read-change-write runs under a Write lock, so no copy loses another's change; a reader takes
// a Read lock (see readFile()). Three locks, each an OFD lock, which the system drops when the
// process ends:
//
// 1. The player's own: pexilon-<device>-<inode>.lock, named by the data file's folder, in
//    $XDG_RUNTIME_DIR and in /run/user/<uid>, wherever that is a folder of the player's alone (so
//    that copies of one player that disagree on the variable, a desktop's and a cron job's, still
//    meet). No one else can open it, so copies of one player exclude each other whatever a stranger
//    does.
// 2. LockFileName in the folder of the data file, for copies of different players. It has the data
//    file's owner and rights (narrowed again at every save where the player owns it), except that
//    those who may not write the data may not read it either; and the system gives a write lock only
//    to a descriptor opened for writing, a read lock only to one opened for reading. So only those who
//    may write the data can hold a save up. A lock file of a stranger (not the player's, the folder
//    owner's or the data file's owner's), or a link in its place, is not used.
// 3. Where 2 cannot be had (a folder that takes no new file, a stranger's file of that name), a Write
//    lock is one of the data file itself, which is then updated in place only (inPlaceOnly()), so
//    that the next writer locks the very file this one writes. Anyone who may read the file can
//    read-lock it, so no reader of the program does; such a lock holds no save up where the player
//    holds lock 1 and no one else may write the file. Otherwise the save cannot be sure that no other
//    player's copy writes at the same moment: it waits as for any lock and then fails, never going on
//    unlocked.
//
// A Write lock that another copy holds is waited for dataFiles().lockWait (never less), then "File
// access denied" is raised, the text for a file locked by another process; a Read lock waits a fifth
// as long and then goes on without the lock. On the GUI thread the wait runs the window's events but
// not the player's input, so the window keeps painting; a request to end the program ends the wait
// at once and the access goes on, as any save under way is finished before the program ends. Where
// the file system has no locks at all the access goes on too: the lock protects against a race, it is
// no condition for saving. Locks nest within the process: an inner lock on a folder already locked
// is free.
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
    // The data file itself is the lock (see above): the file may be written in place only.
    bool inPlaceOnly() const { return inPlaceOnly_; }

private:
    dev_t dev_ = 0; // the folder's, the key of the locks this process holds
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

// How long an existing file may be for replaceFile() to rewrite it: a settings file within
// MaxFileBytes; a records file of any length, since only its first bytes are ever read.
enum class OldLength { WithinBound, Any };

// Gives the file exactly the content data in one atomic step, under the lock: the bytes go to a new
// file beside it, ".<name>.<pid>.<16 random hex digits>" (unpredictable, so nobody can have taken
// it first), which then takes the old file's place with the old file's owner, group and rights. A
// failure at any point, a full disk or a crash leaves the old file as it was. Before anything is
// written the existing file's own rights and kind are honoured: a file the user may not write (root
// included, for a file nobody may write), a folder, FIFO or device, a hard link of another's, content
// over MaxFileBytes (and an old file over it, unless oldLength is Any) raise the error, and a link of
// the player's own gets its target written. New files that earlier saves cut short left behind (of a
// process that no longer runs this program) are removed first.
//
// Where the new file cannot take the old one's place as it should (the data file itself is the lock,
// a folder that takes no new file, an owner or group the new file cannot be given, a full disk while
// the content does not grow), the file is updated in place instead, by the writes inPlace plans from
// the old content (changedBytes() when none is given). A file that is not there is never made over
// one that appears meanwhile: that raises FileError with errnum EEXIST, and the caller reads the new
// file and tries again.
void replaceFile(const QString &path, QByteArrayView data, const PatchPlanner &inPlace = {},
                 OldLength oldLength = OldLength::WithinBound);

// Opens the existing file and reads into.size() bytes into `into`. A file that holds fewer bytes
// raises "Read beyond end of file" (FileError::ShortRead); the bytes it did hold are in `into` all the
// same. A longer file, of any length, is read for its first bytes only.
//
// A replaced file is whole at every moment; one updated in place can be caught half-way through a
// write. A reader takes the Read lock, which keeps the player's own copies and those who use the lock
// file out for the moment of the read (only those who may write the data can take it, so no one can
// hold a reader up for longer than a save), and reads again until two reads in a row agree, for a
// writer that holds no lock it meets (another player's, in a folder without a lock file). "File
// access denied" in the unlikely case that a hundred reads never do.
void readFile(const QString &path, std::span<char> into);

// The whole content of a regular file of at most MaxFileBytes bytes, read as readFile() reads. error
// is 0, or the error number of the failure (ENOENT for a missing file, EACCES for one that is no
// regular file, EFBIG for one larger than MaxFileBytes).
QByteArray readWholeFile(const QString &path, int &error);

} // namespace pex
