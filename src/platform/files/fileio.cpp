// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File access by path on the system's own calls, so that every failure keeps its error number and
// maps to the classic texts. Qt's pieces break promises of fileio.h (measured in docs/saving.md).
// QSaveFile, opened Unbuffered, keeps the old file on a full disk (buffered, its commit() reports
// success and leaves the file empty), but it renames over a file made meanwhile, follows a stranger's
// link, gives root's save of a player's file to root, and its direct-write fallback truncates before
// it writes: 21 of 1000 kills in a folder that takes no new file tore score.dat. QLockFile makes
// its lock a new file in the data folder: none where the folder takes no new file, and a stranger's
// file of its name holds every save up. The lock's wait runs on the real clock, not the game's
// (platform/process/clock.h): it waits for another process, which a virtual clock cannot move on.
#include "platform/files/fileio.h"

#include "platform/files/appdir.h"
#include "platform/files/pathbytes.h"
#include "platform/process/modal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace pex
{

namespace
{

[[noreturn]] void raise(int errnum, const QString &path, bool creating = false)
{
    throw FileError(errnum, fileErrorText(errnum, path, creating));
}

int openRetrying(const QByteArray &native, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(native.constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all of data at offset; returns 0 or the error number. A write that stores nothing without
// an error is a full disk all the same. (A step whose failure changes nothing, each use says why, is
// let go with static_cast<void>(!...), which the system's headers' warning of a result left unused
// takes.)
int writeAll(int fd, QByteArrayView data, qint64 offset = 0)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::pwrite(fd, data.data() + done, size_t(data.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// Reads the first `max` bytes of the file (all of a shorter one); returns 0 or the error number.
int readUpTo(int fd, qint64 max, QByteArray &out)
{
    out.clear();
    char buffer[8192];
    while (out.size() < max) {
        const ssize_t n =
            ::pread(fd, buffer, size_t(std::min<qint64>(sizeof buffer, max - out.size())), off_t(out.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : 0;
        out.append(buffer, n);
    }
    return 0;
}

// Why an existing file may not be read or replaced; 0 when it may. A FIFO, device or socket is never
// opened (that can block for ever or never end) nor replaced by a plain file.
int refusal(const struct stat &st, OldLength length = OldLength::WithinBound)
{
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return EACCES;
    return length == OldLength::WithinBound && st.st_size > MaxFileBytes ? EFBIG : 0;
}

// Beyond refusal(): a file with a second name that is not the player's is another's file reached
// under a name in the player's folder, as through a link of another's.
int writeRefusal(const struct stat &st, OldLength length)
{
    if (const int err = refusal(st, length))
        return err;
    return st.st_nlink > 1 && st.st_uid != fileSystemUid() ? EACCES : 0;
}

QByteArray folderOf(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.first(slash);
}

QByteArray nameOf(const QByteArray &native)
{
    return native.sliced(native.lastIndexOf('/') + 1);
}

// The name a path stands for once its links are followed. error is 0 or what stopped the search:
// ELOOP, EACCES for a link or its target that is not the player's (a stranger's link would have the
// game write any file the player may), ENOENT for a link that leads nowhere (a missing file that is
// no link is no error).
QByteArray followLinks(const QByteArray &path, int &error)
{
    QByteArray p = path;
    const uid_t me = fileSystemUid();
    // As many links as the system itself follows before it calls a chain a loop.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (::lstat(p.constData(), &st) != 0) {
            error = errno == ENOENT ? (hops > 0 ? ENOENT : 0) : errno;
            return p;
        }
        if (!S_ISLNK(st.st_mode) || st.st_uid != me) {
            error = (hops > 0 || S_ISLNK(st.st_mode)) && st.st_uid != me ? EACCES : 0;
            return p;
        }
        std::error_code failed;
        const QByteArray link =
            QByteArray::fromStdString(std::filesystem::read_symlink(p.constData(), failed).native());
        if (failed) {
            error = failed.value();
            return p;
        }
        p = link.startsWith('/') ? link : folderOf(p) + '/' + link;
    }
    error = ELOOP;
    return path;
}

// Reads a data file as the header says into out, under a Read lock, without ever blocking, until two
// reads of its first `max` bytes agree; returns 0 or the error number.
int readSettled(const QString &path, qint64 max, OldLength length, QByteArray &out)
{
    if (!path.startsWith(QLatin1Char('/')))
        return ENOENT;
    const FileLock lock(path, FileLock::Read);
    int error = 0;
    const QByteArray native = followLinks(pathBytes(path), error);
    struct stat st;
    if (error || (::stat(native.constData(), &st) != 0 && (error = errno)) || (error = refusal(st, length)))
        return error;
    const int fd = openRetrying(native, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return errno == ELOOP ? EACCES : errno; // a link put in its place meanwhile
    // The name may have been given to something else in between.
    error = ::fstat(fd, &st) != 0 ? errno : refusal(st, length);
    QByteArray again;
    for (int tries = 0; !error && tries < 100; ++tries) {
        error = readUpTo(fd, max, tries ? again : out);
        if (tries && again == out)
            break;
        if (tries)
            out.swap(again);
        error = error ? error : tries == 99 ? EBUSY : 0;
    }
    ::close(fd);
    return error;
}

// The file creation mask, without changing it (umask() would, for a moment, for every thread).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) // as the system writes it: "Umask:\t0022"
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8) & 0777);
    return 022;
}

// ".<name>.<pid>.<16 random hex digits>": the random part keeps anyone from making the name first
// (in a shared folder that would fail every save).
QByteArray tempName(const QByteArray &folder, const QByteArray &name)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return folder + "/." + name + '.' + QByteArray::number(::getpid()) + '.' +
           QByteArray::number(random, 16).rightJustified(16, '0');
}

struct HeldLock {
    std::vector<int> fds;
    bool held = false;
    bool dataFile = false;
    int count = 1;
};

// The locks this process holds, by the folder's device and inode. Files are touched from the GUI
// thread only.
std::map<std::pair<dev_t, ino_t>, HeldLock> heldLocks;

enum class Got { Lock, Busy, Unlocked };

// A lock of the whole file that belongs to the open file, not to the process: closing another
// descriptor of the file does not drop it. The system gives a write lock only to a descriptor opened
// for writing, a read lock only to one opened for reading.
Got tryLock(int fd, bool write)
{
    struct flock fl = {};
    fl.l_type = write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0)
        if (errno != EINTR)
            return errno == EAGAIN || errno == EACCES ? Got::Busy : Got::Unlocked;
    return Got::Lock;
}

// True when what keeps a write lock of the file from us are read locks alone.
bool onlyReadLocked(int fd)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_RDLCK;
}

// Lets ms pass while another copy holds the lock: the window paints, its timers run, but the player's
// input waits until the save is over, so that no second change starts inside this one.
void pauseForLock(qint64 ms)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QTimer::singleShot(int(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// Takes the lock by the deadline. readersHoldNothing: a read lock alone lets the save go on unlocked.
Got acquire(int fd, const QDeadlineTimer &deadline, bool write, bool readersHoldNothing = false)
{
    for (;;) {
        const Got got = tryLock(fd, write);
        // The program is to end: saved without the lock rather than lost (a box would hold the end up).
        if (got != Got::Busy || (readersHoldNothing && onlyReadLocked(fd)) || terminating())
            return got == Got::Lock ? got : Got::Unlocked;
        if (deadline.hasExpired())
            return Got::Busy;
        // A save takes milliseconds: a few tries per frame, rounded up so that no wait ends early.
        pauseForLock(std::min<qint64>(20, (deadline.remainingTimeNSecs() + 999999) / 1000000));
    }
}

// Removes what saves of `name` cut short by a crash or a kill have left: a new file that no save holds
// a lock on any more (each save locks its own, and the system drops that lock with the process).
// Called under the save lock, so that no copy is between making its file and locking it.
void removeLeftovers(const QByteArray &folder, const QByteArray &name)
{
    const QRegularExpression form(QStringLiteral("^\\.%1\\.[1-9][0-9]{0,8}\\.[0-9a-f]{1,16}$")
                                      .arg(QRegularExpression::escape(QString::fromLatin1(name))));
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        if (!form.match(QString::fromLatin1(e->d_name)).hasMatch())
            continue;
        const int fd =
            ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && tryLock(fd, false) == Got::Lock)
            ::unlinkat(::dirfd(dir), e->d_name, 0);
        if (fd >= 0)
            ::close(fd);
    }
    ::closedir(dir);
}

// The folders of the player's own locks (see FileLock), each once however it is named. Both, so that
// copies that disagree on the variable (a desktop's, a cron job's) still meet.
std::vector<QByteArray> privateFolders()
{
    std::vector<QByteArray> folders;
    struct stat st, first = {};
    const uid_t me = fileSystemUid();
    for (const QByteArray &f : { qgetenv("XDG_RUNTIME_DIR"), "/run/user/" + QByteArray::number(me) })
        if (f.startsWith('/') && ::lstat(f.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == me &&
            !(st.st_mode & 077) && !(st.st_dev == first.st_dev && st.st_ino == first.st_ino)) {
            folders.push_back(f);
            first = st;
        }
    return folders;
}

// The data file's rights, but whoever may not write the data may not read the lock file either.
mode_t lockModeFor(mode_t data)
{
    mode_t m = data & 0666;
    for (const mode_t w : { mode_t(0200), mode_t(020), mode_t(02) })
        if (!(m & w))
            m &= ~(w << 1);
    return m;
}

// Opens LockFileName beside `target`, in the folder of dirSt (for a write lock, creates it); -1 when
// there is none to be had (see FileLock).
int openLockFile(const QByteArray &target, const struct stat &dirSt, bool write)
{
    const QByteArray lockPath = folderOf(target) + '/' + LockFileName;
    struct stat dataSt, st;
    const bool dataExists = ::lstat(target.constData(), &dataSt) == 0 && S_ISREG(dataSt.st_mode);
    const uid_t me = fileSystemUid();
    const int flags = (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool made = false;
    int fd = openRetrying(lockPath, flags);
    if (fd < 0 && errno == ENOENT && write) {
        fd = openRetrying(lockPath, flags | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
        // The data file's owner and group (a new one's: the folder owner's), where they can be given.
        if (made && (dataExists || me == 0))
            static_cast<void>(!::fchown(fd, dataExists ? dataSt.st_uid : dirSt.st_uid,
                                        dataExists ? dataSt.st_gid : dirSt.st_gid));
        else if (!made && errno == EEXIST)
            fd = openRetrying(lockPath, flags);
    }
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !(st.st_uid == me || st.st_uid == dirSt.st_uid || (dataExists && st.st_uid == dataSt.st_uid))) {
        ::close(fd);
        return -1;
    }
    // Never wider than the data file (or the usual new file): a new lock file gets its rights, one of
    // the player's loses those it lost. Should that fail, the lock is still the one every copy takes.
    if (write && (made || st.st_uid == me || me == 0)) {
        const mode_t data = lockModeFor(dataExists ? dataSt.st_mode : (0666 & ~currentUmask()));
        const mode_t wanted = made ? data : (st.st_mode & 0666 & data);
        if ((st.st_mode & 07777) != wanted)
            static_cast<void>(!::fchmod(fd, wanted));
    }
    return fd;
}

// Runs the writes of an in-place update on an open file. Returns 0 or the error number.
int applyPatch(int fd, const Patch &patch)
{
    const qint64 page = std::max<qint64>(1, patch.pageSize);
    for (const PatchWrite &w : patch.writes) {
        const qint64 end = w.offset + w.bytes.size();
        // Front to back: one write. Back to front: a page at a time, the last page first.
        for (qint64 to = end; to > w.offset;) {
            const qint64 from = w.backToFront ? std::max(w.offset, (to - 1) / page * page) : w.offset;
            if (const int err =
                    writeAll(fd, QByteArrayView(w.bytes).sliced(from - w.offset, to - from), from))
                return err;
            to = from;
        }
    }
    return 0;
}

// Updates the file in place, by the planner's writes (ordered so that a kill in between leaves a file
// that reads whole). An old file over MaxFileBytes (`length` Any) is planned from its first bytes.
void rewriteInPlace(const QString &target, QByteArrayView data, const PatchPlanner &planner, OldLength length)
{
    const int fd = openRetrying(pathBytes(target), O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        raise(errno == ELOOP ? EACCES : errno, target);
    const auto fail = [&](int err) {
        ::close(fd);
        raise(err, target);
    };
    struct stat st;
    if (const int err = ::fstat(fd, &st) != 0 ? errno : writeRefusal(st, length))
        fail(err);
    // The plan needs the bytes that are there now, not those a caller read earlier.
    QByteArray old;
    if (const int err = readUpTo(fd, MaxFileBytes + 1, old))
        fail(err);
    if (old.size() > MaxFileBytes && length == OldLength::WithinBound)
        fail(EFBIG);
    old.truncate(MaxFileBytes);
    const qint64 oldSize = std::max<qint64>(old.size(), st.st_size);
    const Patch patch = planner(old, data);
    if (patch.writes.empty() && patch.length == oldSize) {
        ::close(fd);
        return;
    }
    qint64 extent = patch.length;
    for (const PatchWrite &w : patch.writes)
        extent = std::max(extent, w.offset + w.bytes.size());
    // Not even for a moment beyond the bound (a kill then would leave a file no reader takes), and room
    // for the longest the file gets before anything is written: a size limit or a full disk met
    // half-way would leave a shifted half of a write behind.
    rlimit limit;
    if (extent > MaxFileBytes || (extent > oldSize && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                                  limit.rlim_cur != RLIM_INFINITY && rlim_t(extent) > limit.rlim_cur))
        fail(EFBIG);
    if (extent > oldSize && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(extent)) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        fail(errno);
    if (const int err = applyPatch(fd, patch)) {
        // What was added beyond the old end goes again (the old bytes were untouched then; should
        // that fail too, the file reads as before: the added bytes follow whole lines).
        if (!patch.writes.empty() && patch.writes.front().offset >= oldSize)
            static_cast<void>(!::ftruncate(fd, off_t(oldSize)));
        fail(err);
    }
    if (::ftruncate(fd, off_t(patch.length)) != 0 || (::fdatasync(fd) != 0 && errno != EINVAL))
        fail(errno);
    if (::close(fd) != 0 && errno != EINTR)
        raise(errno, target);
}

// Puts the new file under the name of one that is not there, never over one made meanwhile (false,
// errno EEXIST).
bool renameNoReplace(const QByteArray &temp, const QByteArray &native)
{
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that kind of rename: a second name, which fails the same way.
    if (::link(temp.constData(), native.constData()) != 0)
        return false;
    ::unlink(temp.constData());
    return true;
}

} // namespace

uid_t fileSystemUid()
{
    // Asking for an id that cannot be set changes nothing and answers the one in force.
    return uid_t(::setfsuid(uid_t(-1)));
}

QString fileErrorText(int errnum, const QString &path, bool creating)
{
    static const std::pair<std::vector<int>, const char *> texts[] = {
        { { FileError::ShortRead }, "Read beyond end of file" },
        { { ENOTDIR, ENAMETOOLONG }, "Invalid filename" },
        { { ELOOP }, "Too many levels of symbolic links" },
        { { EMFILE, ENFILE }, "Too many open files" },
        { { EACCES, EPERM, EROFS, EISDIR, ETXTBSY, EBUSY }, "File access denied" },
        { { ENOSPC, EDQUOT, EFBIG }, "Disk full" },
    };
    for (const auto &[errors, text] : texts)
        if (std::count(errors.begin(), errors.end(), errnum))
            return QString::fromLatin1(text);
    if (errnum == ENOENT) {
        // The name alone is missing when its folder is there; otherwise the path itself is wrong.
        struct stat st;
        const bool folder = !creating && path.startsWith(QLatin1Char('/')) &&
                            ::stat(folderOf(pathBytes(path)).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        return folder ? QStringLiteral("File not found") : QStringLiteral("Invalid filename");
    }
    // The number alone tells the player nothing: the system's words follow it (in English, as the
    // other texts are).
    const char *words = ::strerrordesc_np(errnum);
    return words ? QStringLiteral("I/O error %1 (%2)").arg(errnum).arg(QString::fromUtf8(words))
                 : QStringLiteral("I/O error %1").arg(errnum);
}

bool fileExists(const QString &path)
{
    struct stat st;
    return ::stat(pathBytes(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FileLock::FileLock(const QString &path, Mode mode)
{
    if (!path.startsWith(QLatin1Char('/')))
        return;
    int error = 0;
    const QByteArray target = followLinks(pathBytes(path), error);
    struct stat dirSt;
    if (::stat(folderOf(target).constData(), &dirSt) != 0)
        return; // no folder to write in: the access says why
    dev_ = dirSt.st_dev;
    ino_ = dirSt.st_ino;
    if (const auto held = heldLocks.find({ dev_, ino_ }); held != heldLocks.end()) {
        ++held->second.count;
        held_ = held->second.held;
        inPlaceOnly_ = held->second.dataFile;
        return;
    }
    HeldLock entry;
    const bool write = mode == Write;
    const QDeadlineTimer deadline(write ? dataFiles().lockWait : dataFiles().lockWait / 5, Qt::PreciseTimer);
    const auto take = [&](int fd, bool readersHoldNothing = false) {
        entry.fds.push_back(fd);
        const Got got = acquire(fd, deadline, write, readersHoldNothing);
        if (got == Got::Busy && write) {
            for (const int f : entry.fds)
                ::close(f);
            raise(EACCES, path);
        }
        return got == Got::Lock;
    };
    bool own = false;
    const QByteArray name =
        "/pexilon-" + QByteArray::number(quint64(dev_)) + '-' + QByteArray::number(quint64(ino_)) + ".lock";
    for (const QByteArray &folder : privateFolders())
        if (const int fd = openRetrying(folder + name, O_RDWR | O_CREAT | O_NOFOLLOW, 0600); fd >= 0)
            own |= take(fd);
    bool shared = false;
    struct stat st;
    if (const int fd = openLockFile(target, dirSt, write); fd >= 0) {
        shared = take(fd);
    } else if (const int data = write && ::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode)
                                    ? openRetrying(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)
                                    : -1;
               data >= 0) {
        // No lock file to be had: the data file itself is the lock (never opened unless a regular file).
        if (::fstat(data, &st) != 0 || writeRefusal(st, OldLength::Any)) {
            ::close(data);
        } else {
            entry.dataFile = inPlaceOnly_ = true;
            shared = take(data, own && st.st_uid == fileSystemUid() && !(st.st_mode & 022));
        }
    }
    entry.held = held_ = own || shared;
    heldLocks.emplace(std::pair(dev_, ino_), std::move(entry));
}

FileLock::~FileLock()
{
    const auto held = heldLocks.find({ dev_, ino_ });
    if (held == heldLocks.end() || --held->second.count > 0)
        return;
    for (const int fd : held->second.fds)
        ::close(fd); // closing the last descriptor of a lock releases it
    heldLocks.erase(held);
}

qint64 pageSize()
{
    static const qint64 size = ::sysconf(_SC_PAGESIZE);
    return size;
}

Patch changedBytes(QByteArrayView old, QByteArrayView updated)
{
    Patch patch;
    patch.length = updated.size();
    patch.pageSize = pageSize();
    const qsizetype first =
        std::mismatch(old.begin(), old.end(), updated.begin(), updated.end()).first - old.begin();
    qsizetype end = updated.size();
    if (updated.size() <= old.size())
        while (end > first && old[end - 1] == updated[end - 1])
            --end;
    if (end > first)
        patch.writes.push_back({ first, updated.sliced(first, end - first).toByteArray(), false });
    return patch;
}

void replaceFile(const QString &path, QByteArrayView data, const PatchPlanner &inPlace, OldLength oldLength)
{
    // A relative path would be taken against whatever folder the program was started from.
    if (!path.startsWith(QLatin1Char('/')))
        raise(ENOENT, path, true);
    int error = 0;
    const QByteArray native = followLinks(pathBytes(path), error);
    const QString target = pathFromBytes(native);
    if (error)
        raise(error == ENOENT ? EACCES : error, path, true);
    if (data.size() > MaxFileBytes)
        raise(EFBIG, target);
    const QByteArray folder = folderOf(native);
    const FileLock lock(target, FileLock::Write);
    const uid_t me = fileSystemUid();

    // The file's own rights and kind count first: renaming over a file needs only the folder's.
    struct stat st;
    const bool exists = ::lstat(native.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        raise(errno, target, true);
    if (exists) {
        // A link put there since the links were followed is no regular file either.
        if (const int err = writeRefusal(st, oldLength))
            raise(err, target);
        if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0)
            raise(errno, target);
        // A file nobody may write is read-only for root as well, who may write anything.
        if (me == 0 && !(st.st_mode & 0222))
            raise(EACCES, target);
    }
    const auto inPlaceInstead = [&] {
        rewriteInPlace(target, data, inPlace ? inPlace : PatchPlanner(changedBytes), oldLength);
    };
    if (exists && lock.inPlaceOnly())
        return inPlaceInstead();
    if (lock.held())
        removeLeftovers(folder, nameOf(native));

    // In the same folder, so that the rename neither copies nor crosses file systems; O_EXCL keeps it
    // from taking over anything that is already there, a link included.
    const QByteArray temp = tempName(folder, nameOf(native));
    int fd = openRetrying(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, exists ? 0600 : 0666);
    if (fd < 0) {
        // No new file to be had (a folder that takes none, a full disk, a quota, a name of 64 random
        // bits taken): in place.
        if (exists)
            return inPlaceInstead();
        raise(errno, target, true);
    }
    tryLock(fd, true); // while the save lasts: what a killed save leaves is unlocked
    const auto abandon = [&] {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
    };
    const auto fail = [&](int err) {
        abandon();
        raise(err, target);
    };
    // The old file's owner, group and rights: root saving in a player's folder leaves the player's file
    // the player's, and a new one there is the folder owner's.
    struct stat dirSt, now;
    if (exists || (me == 0 && ::stat(folder.constData(), &dirSt) == 0 && dirSt.st_uid != 0)) {
        const uid_t uid = exists ? st.st_uid : dirSt.st_uid;
        const gid_t gid = exists ? st.st_gid : dirSt.st_gid;
        const bool owned =
            (::fstat(fd, &now) == 0 && now.st_uid == uid && now.st_gid == gid) || ::fchown(fd, uid, gid) == 0;
        if (!owned && !exists)
            fail(errno);
        if (!owned || (exists && ::fchmod(fd, st.st_mode & 07777) != 0)) {
            abandon();
            return inPlaceInstead();
        }
    }
    if (const int err = writeAll(fd, data)) {
        if (exists && (err == ENOSPC || err == EDQUOT) && data.size() <= st.st_size) {
            abandon();
            return inPlaceInstead();
        }
        fail(err);
    }
    // On disk before it takes the old file's place: a crash leaves one whole file or the other.
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    if (::close(std::exchange(fd, -1)) != 0 && errno != EINTR)
        fail(errno);
    if (!(exists ? ::rename(temp.constData(), native.constData()) == 0 : renameNoReplace(temp, native)))
        fail(errno);
    // The rename made durable; the file is whole either way, so a failure here is none.
    if (const int dirFd = openRetrying(folder, O_RDONLY | O_DIRECTORY); dirFd >= 0) {
        static_cast<void>(!::fsync(dirFd));
        ::close(dirFd);
    }
}

void readFile(const QString &path, std::span<char> into)
{
    QByteArray bytes;
    const int error = readSettled(path, qint64(into.size()), OldLength::Any, bytes);
    std::copy(bytes.cbegin(), bytes.cend(), into.begin());
    if (error || bytes.size() < qsizetype(into.size()))
        raise(error ? error : FileError::ShortRead, path, !path.startsWith(QLatin1Char('/')));
}

QByteArray readWholeFile(const QString &path, int &error)
{
    QByteArray bytes;
    error = readSettled(path, MaxFileBytes + 1, OldLength::WithinBound, bytes);
    error = !error && bytes.size() > MaxFileBytes ? EFBIG : error;
    return error ? QByteArray() : bytes;
}

} // namespace pex
