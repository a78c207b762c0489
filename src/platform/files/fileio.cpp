// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File access by path on the system's own calls, so that every failure keeps its error number and
// maps to the classic texts. Qt's own pieces were measured against the promises of fileio.h (the
// figures and the commands are in docs/saving.md) and break some of them:
// - QSaveFile (Qt 6.4): opened Unbuffered it does keep the old file on a full disk (write() -1,
//   commit() false), but its new file "<name>.XXXXXX" cannot be told from a player's
//   "score.dat.backup", so what a killed save leaves stays for ever; its rename puts a new file over
//   one made meanwhile; it follows anyone's links and keeps no owner; and its direct-write fallback
//   truncates the file before it writes, so a kill in between leaves data.ini empty.
// - QLockFile: the lock is a file made in the data folder, so a folder that takes no new file has no
//   lock at all, and in a shared folder a stranger's file of that name holds every save up.
// The lock's wait runs on the real clock, not the game's (platform/process/clock.h): it waits for
// another process, which a virtual clock cannot move on.
#include "platform/files/fileio.h"

#include "platform/files/appdir.h"
#include "platform/files/pathbytes.h"
#include "platform/process/modal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pex
{

namespace
{

// A step whose failure changes nothing that matters (each use says why). A cast to void would not
// do: the system's headers ask the compiler to warn of a result left unused.
void bestEffort(int result)
{
    static_cast<void>(result);
}

[[noreturn]] void raise(int errnum, const QString &path, bool creating = false)
{
    throw FileError(errnum, fileErrorText(errnum, path, creating));
}

// A relative path would be taken against whatever folder the program was started from.
void requireAbsolute(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        raise(ENOENT, path, true);
}

int openRetrying(const QByteArray &native, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(native.constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all of data at offset (or at the file position when offset is negative); returns 0 or the
// error number. A write that stores nothing without an error is a full disk all the same.
int writeAll(int fd, QByteArrayView data, qint64 offset = -1)
{
    for (qsizetype done = 0; done < data.size();) {
        const char *p = data.data() + done;
        const size_t left = size_t(data.size() - done);
        const ssize_t n = offset < 0 ? ::write(fd, p, left) : ::pwrite(fd, p, left, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

// Reads the first `max` bytes of the file (or all of a shorter one); returns 0 or the error number.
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

// readUpTo() until two reads in a row agree (see readFile() in the header).
int readSettled(int fd, qint64 max, QByteArray &out)
{
    QByteArray again;
    if (const int err = readUpTo(fd, max, out))
        return err;
    for (int tries = 0; tries < 100; ++tries) {
        if (const int err = readUpTo(fd, max, again))
            return err;
        if (again == out)
            return 0;
        out.swap(again);
    }
    return EBUSY;
}

// Why an existing file may not be read or replaced, from what stat() tells of it; 0 when it may. A
// FIFO, device or socket is never opened: opening or reading one can block for ever or never end,
// and replacing one would put a plain file where the system expects something else.
int refusal(const struct stat &st, OldLength length = OldLength::WithinBound)
{
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return EACCES;
    return length == OldLength::WithinBound && st.st_size > MaxFileBytes ? EFBIG : 0;
}

// Beyond refusal(): a file with a second name whose owner is not the player is another's file reached
// under a name in the player's folder, as through a link of another's; writing it would change a
// file elsewhere that the player may not know of.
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

// The name a path stands for once its symbolic links are followed. error is 0, or the error number
// that stopped the search: ELOOP for a chain of links without end, EACCES for a link, or a file at its
// end, that is not the player's (whoever put a link of theirs into the folder would otherwise have the
// game write any file the player may write), ENOENT for a link that leads nowhere (a missing file
// that is no link is no error: the path itself comes back).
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
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(p.constData(), buffer, sizeof buffer);
        if (n < 0 || n == ssize_t(sizeof buffer)) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return p;
        }
        const QByteArray link(buffer, n);
        p = link.startsWith('/') ? link : folderOf(p) + '/' + link;
    }
    error = ELOOP;
    return path;
}

// Opens a data file for reading: only a regular file (of at most MaxFileBytes unless `length` is
// Any), reached through no link but the player's own, and without ever blocking. Returns the
// descriptor, or -1 with error set.
int openForReading(const QByteArray &given, int &error, OldLength length)
{
    const QByteArray native = followLinks(given, error);
    struct stat st;
    if (error || (::stat(native.constData(), &st) != 0 && (error = errno)) || (error = refusal(st, length)))
        return -1;
    const int fd = openRetrying(native, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        error = errno == ELOOP ? EACCES : errno; // a link put in its place meanwhile
        return -1;
    }
    // The name may have been given to something else in between.
    if (::fstat(fd, &st) != 0 || (error = refusal(st, length))) {
        error = error ? error : errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

// The process's file creation mask, without changing it (umask() itself would, for a moment, for
// every thread); the usual 022 when the system does not tell it.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
    return 022;
}

// ---- what saves cut short leave behind ---------------------------------------------------------

// ".<name>.<pid>.<16 random hexadecimal digits>": the pid tells a leftover of a copy that has ended,
// the random part keeps anyone from making the name first (in a shared folder, a stranger's file of
// that name would fail every save).
QByteArray tempName(const QByteArray &folder, const QByteArray &name)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return folder + "/." + name + '.' + QByteArray::number(::getpid()) + '.' +
           QByteArray::number(random, 16).rightJustified(16, '0');
}

// The pid in the name of a new file of a save of `name`, or 0 when `entry` is no such name.
pid_t leftoverPid(QByteArrayView entry, const QByteArray &name)
{
    const QByteArray prefix = '.' + name + '.';
    if (!entry.startsWith(prefix))
        return 0;
    const QByteArrayView rest = entry.sliced(prefix.size());
    const qsizetype dot = rest.indexOf('.');
    const QByteArrayView pid = rest.first(std::max<qsizetype>(dot, 0)), random = rest.sliced(dot + 1);
    const auto only = [](QByteArrayView s, qsizetype most, const char *digits) {
        return !s.isEmpty() && s.size() <= most &&
               std::all_of(s.begin(), s.end(), [&](char c) { return std::strchr(digits, c); });
    };
    if (dot <= 0 || pid.front() == '0' || !only(pid, 9, "0123456789") ||
        !only(random, 16, "0123456789abcdef"))
        return 0;
    return pid_t(pid.toInt());
}

// The name of the program a process runs, from /proc; empty when it cannot be told.
QByteArray programOf(const QByteArray &proc)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(proc.constData(), buffer, sizeof buffer);
    QByteArray exe(buffer, n > 0 && n < ssize_t(sizeof buffer) ? n : 0);
    if (exe.endsWith(" (deleted)")) // the program was rebuilt or updated since it started
        exe.chop(10);
    return exe.isEmpty() ? exe : nameOf(exe);
}

// Whether the file of a save by process pid may still be in use: the process runs, and it runs this
// program (or which program it runs cannot be told). A process id soon goes to another process once
// its own has ended, so a running process of another program proves nothing.
bool mayBeWriting(pid_t pid)
{
    if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH))
        return false;
    const QByteArray self = programOf("/proc/self/exe");
    const QByteArray other = programOf("/proc/" + QByteArray::number(pid) + "/exe");
    return self.isEmpty() || other.isEmpty() || self == other;
}

// Removes the new files that saves of `name` cut short by a crash or a kill have left: called under
// the lock, so no other copy is half-way through a save; a copy that runs and might not take the
// lock (an older one) keeps its file all the same. A failure to remove one is no failure of the save.
void removeLeftovers(const QByteArray &folder, const QByteArray &name)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        const pid_t pid = leftoverPid(e->d_name, name);
        struct stat st;
        if (pid > 0 && !mayBeWriting(pid) &&
            ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

// ---- the lock ---------------------------------------------------------------------------------

struct HeldLock {
    dev_t dev;
    ino_t ino;
    std::vector<int> fds;
    bool held = false;
    bool dataFile = false;
    int count = 1;
};

// The locks this process holds, by the folder's device and inode. Files are touched from the GUI
// thread only.
std::vector<HeldLock> &heldLocks()
{
    static std::vector<HeldLock> locks;
    return locks;
}

enum class Got { Lock, Busy, Unlocked };

// A lock of the whole file that belongs to the open file, not to the process: closing another
// descriptor of the file does not drop it, and a second copy in this very process would wait too.
// The system gives a write lock only to a descriptor opened for writing, a read lock only to one
// opened for reading.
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

// Lets ms pass while another copy holds the lock. On the GUI thread the window keeps painting and
// its timers run, but the player's input waits until the save is over, so that no second change
// starts inside this one.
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
        // The program is to end: the save is made without the lock rather than lost (an error box now
        // would hold the end up).
        if (got != Got::Busy || (readersHoldNothing && onlyReadLocked(fd)) || terminating())
            return got == Got::Lock ? got : Got::Unlocked;
        if (deadline.hasExpired())
            return Got::Busy;
        // Another copy's save takes milliseconds: a few tries per frame find the lock free soon
        // after, and cost no CPU in between. Rounded up, so that the wait never ends early.
        pauseForLock(std::min<qint64>(20, (deadline.remainingTimeNSecs() + 999999) / 1000000));
    }
}

// The folders of the player's own locks: $XDG_RUNTIME_DIR and /run/user/<uid>, each where it is a
// folder of the player's that no one else may enter (one folder once, however it is named).
std::vector<QByteArray> privateFolders()
{
    std::vector<QByteArray> folders;
    std::vector<std::pair<dev_t, ino_t>> seen;
    const uid_t me = fileSystemUid();
    for (const QByteArray &f : { qgetenv("XDG_RUNTIME_DIR"), "/run/user/" + QByteArray::number(me) }) {
        struct stat st;
        if (!f.startsWith('/') || ::lstat(f.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != me || (st.st_mode & 077) ||
            std::count(seen.begin(), seen.end(), std::pair(st.st_dev, st.st_ino)))
            continue;
        seen.emplace_back(st.st_dev, st.st_ino);
        folders.push_back(f);
    }
    return folders;
}

// The rights of the lock file: those of the data file, except that whoever may not write the data
// may not read the lock file either.
mode_t lockModeFor(mode_t data)
{
    mode_t m = data & 0666;
    for (const mode_t w : { mode_t(0200), mode_t(020), mode_t(02) })
        if (!(m & w))
            m &= ~(w << 1);
    return m;
}

// Opens LockFileName beside `target` (for a write lock, creates it); -1 when there is none to be had
// (see FileLock).
int openLockFile(const QByteArray &target, bool write)
{
    const QByteArray folder = folderOf(target), lockPath = folder + '/' + LockFileName;
    struct stat dirSt, dataSt, st;
    if (::stat(folder.constData(), &dirSt) != 0)
        return -1;
    const bool dataExists = ::lstat(target.constData(), &dataSt) == 0 && S_ISREG(dataSt.st_mode);
    const uid_t me = fileSystemUid();
    const int flags = (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    bool made = false;
    int fd = openRetrying(lockPath, flags);
    if (fd < 0 && errno == ENOENT && write) {
        fd = openRetrying(lockPath, flags | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
        // The data file's owner and group; a new data file's are those the folder's owner would give
        // it. Where they cannot be given, the lock file stays the player's, with the rights below.
        if (made && (dataExists || me == 0))
            bestEffort(::fchown(fd, dataExists ? dataSt.st_uid : dirSt.st_uid,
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
    // Never wider than the data file (a new data file's are the usual new file's): a new lock file
    // gets the data file's rights, one of the player's loses those the data file lost. Should that
    // fail (a read-only file system), the lock is still the one every copy takes.
    if (write && (made || st.st_uid == me || me == 0)) {
        const mode_t data = lockModeFor(dataExists ? dataSt.st_mode : (0666 & ~currentUmask()));
        const mode_t wanted = made ? data : (st.st_mode & 0666 & data);
        if ((st.st_mode & 07777) != wanted)
            bestEffort(::fchmod(fd, wanted));
    }
    return fd;
}

} // namespace

uid_t fileSystemUid()
{
    // Asking for an id that cannot be set changes nothing and answers the one in force.
    return uid_t(::setfsuid(uid_t(-1)));
}

QString fileErrorText(int errnum, const QString &path, bool creating)
{
    switch (errnum) {
    case FileError::ShortRead:
        return QStringLiteral("Read beyond end of file");
    case ENOENT: {
        // The name alone is missing when its folder is there; otherwise the path itself is wrong.
        struct stat st;
        const bool folder = !creating && path.startsWith(QLatin1Char('/')) &&
                            ::stat(folderOf(pathBytes(path)).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        return folder ? QStringLiteral("File not found") : QStringLiteral("Invalid filename");
    }
    case ENOTDIR:
    case ENAMETOOLONG:
        return QStringLiteral("Invalid filename");
    case ELOOP:
        return QStringLiteral("Too many levels of symbolic links");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("File access denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Disk full");
    default: {
        // The number alone tells the player nothing: the system's own words follow it (in English
        // whatever the locale, as the other texts are).
        const char *words = ::strerrordesc_np(errnum);
        return words ? QStringLiteral("I/O error %1 (%2)").arg(errnum).arg(QString::fromUtf8(words))
                     : QStringLiteral("I/O error %1").arg(errnum);
    }
    }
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
    auto &locks = heldLocks();
    const auto same = [&](const HeldLock &l) { return l.dev == dev_ && l.ino == ino_; };
    if (const auto held = std::find_if(locks.begin(), locks.end(), same); held != locks.end()) {
        ++held->count;
        held_ = held->held;
        inPlaceOnly_ = held->dataFile;
        return;
    }
    HeldLock entry{ dev_, ino_, {} };
    // A reader needs the lock less (see readFile()): it waits a fifth as long, then reads without.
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
    if (const int fd = openLockFile(target, write); fd >= 0) {
        shared = take(fd);
    } else if (const int data =
                   write ? openRetrying(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY) : -1;
               data >= 0) {
        // No lock file to be had: the data file itself is the lock (see the header).
        struct stat st;
        if (::fstat(data, &st) != 0 || writeRefusal(st, OldLength::Any)) {
            ::close(data);
        } else {
            entry.dataFile = inPlaceOnly_ = true;
            shared = take(data, own && st.st_uid == fileSystemUid() && !(st.st_mode & 022));
        }
    }
    entry.held = held_ = own || shared;
    locks.push_back(std::move(entry));
}

FileLock::~FileLock()
{
    auto &locks = heldLocks();
    const auto held = std::find_if(locks.begin(), locks.end(),
                                   [&](const HeldLock &l) { return l.dev == dev_ && l.ino == ino_; });
    if (held == locks.end() || --held->count > 0)
        return;
    for (const int fd : held->fds)
        ::close(fd); // closing the last descriptor of a lock releases it
    locks.erase(held);
}

qint64 pageSize()
{
    static const qint64 size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? qint64(s) : qint64(4096);
    }();
    return size;
}

Patch changedBytes(QByteArrayView old, QByteArrayView updated)
{
    Patch patch;
    patch.length = updated.size();
    patch.pageSize = pageSize();
    const qsizetype common = std::min(old.size(), updated.size());
    qsizetype first = 0;
    while (first < common && old[first] == updated[first])
        ++first;
    qsizetype end = updated.size();
    if (updated.size() <= old.size())
        while (end > first && old[end - 1] == updated[end - 1])
            --end;
    if (end > first)
        patch.writes.push_back({ first, updated.sliced(first, end - first).toByteArray(), false });
    return patch;
}

namespace
{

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

// Updates the file in place. The planner orders the writes so that a process killed in between
// leaves a file that still reads whole. An old file longer than MaxFileBytes (allowed only for
// `length` Any) is planned from its first MaxFileBytes: the new length cuts the rest.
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
    if (::fstat(fd, &st) != 0)
        fail(errno);
    if (const int err = writeRefusal(st, length))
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
    // Not even for a moment beyond the bound: a process killed then would leave a file no reader
    // takes. Room for the longest the file gets is asked for before anything is written: a size limit
    // or a full disk met half-way through a write would leave a shifted half of it behind.
    rlimit limit;
    if (extent > MaxFileBytes || (extent > oldSize && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                                  limit.rlim_cur != RLIM_INFINITY && rlim_t(extent) > limit.rlim_cur))
        fail(EFBIG);
    if (extent > oldSize && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(extent)) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
        fail(errno);
    if (const int err = applyPatch(fd, patch)) {
        // What was added beyond the old end goes again; the old bytes were not yet touched when the
        // first write only added to the end. Should that fail too, the file reads as before all the
        // same: the added bytes follow whole lines.
        if (!patch.writes.empty() && patch.writes.front().offset >= oldSize)
            bestEffort(::ftruncate(fd, off_t(oldSize)));
        fail(err);
    }
    if (::ftruncate(fd, off_t(patch.length)) != 0 || (::fdatasync(fd) != 0 && errno != EINVAL))
        fail(errno);
    if (::close(fd) != 0 && errno != EINTR)
        raise(errno, target);
}

// Puts the finished new file under the name of a file that is not there, never over one that has
// appeared meanwhile (another program's, or a copy's that took no lock): that one stays, and EEXIST
// tells the caller to read it and try again. Returns 0 or the error number.
int renameNoReplace(const QByteArray &temp, const QByteArray &native)
{
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without that kind of rename: a second name for the new file, which fails the
    // same way when the name is taken, then the first name goes.
    if (::link(temp.constData(), native.constData()) != 0)
        return errno;
    ::unlink(temp.constData());
    return 0;
}

} // namespace

void replaceFile(const QString &path, QByteArrayView data, const PatchPlanner &inPlace, OldLength oldLength)
{
    requireAbsolute(path);
    // A link of the player's own is followed, so that the file it names gets the new content and the
    // link stays; any other link, and one that leads nowhere, is refused.
    int error = 0;
    const QByteArray native = followLinks(pathBytes(path), error);
    const QString target = pathFromBytes(native);
    if (error)
        raise(error == ENOENT ? EACCES : error, path, true);
    // No file the readers would refuse: it would cost the player every setting at the next start.
    if (data.size() > MaxFileBytes)
        raise(EFBIG, target);
    const QByteArray folder = folderOf(native);
    const FileLock lock(target, FileLock::Write);
    const uid_t me = fileSystemUid();

    // The file's own rights and kind count before any new file is made: renaming over a file needs
    // only the folder's rights, which would let a read-only file be replaced.
    struct stat st;
    const bool exists = ::lstat(native.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        raise(errno, target, true);
    if (exists) {
        if (S_ISLNK(st.st_mode)) // put there since the link was followed
            raise(EACCES, target);
        if (const int err = writeRefusal(st, oldLength))
            raise(err, target);
        if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0)
            raise(errno, target);
        // A file nobody may write is read-only for root as well, who may write anything.
        if (me == 0 && !(st.st_mode & 0222))
            raise(EACCES, target);
    }
    // In place where the new file cannot take the old one's place as it should.
    const auto inPlaceInstead = [&] {
        rewriteInPlace(target, data, inPlace ? inPlace : PatchPlanner(changedBytes), oldLength);
    };
    if (exists && lock.inPlaceOnly())
        return inPlaceInstead();
    if (lock.held())
        removeLeftovers(folder, nameOf(native));

    // The new file lies in the same folder, so that the rename neither copies nor crosses file
    // systems; O_EXCL keeps it from taking over anything that is already there, a link included.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        temp = tempName(folder, nameOf(native));
        fd = openRetrying(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // No new file to be had (a folder that takes none, a full disk, a quota; or three names of
        // 64 random bits all taken, which does not stop the save either): in place.
        const int err = errno;
        if (exists)
            return inPlaceInstead();
        raise(err, target, true);
    }
    const auto abandon = [&] {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
    };
    const auto fail = [&](int err) {
        abandon();
        raise(err, target);
    };
    // The old file's owner, group and rights, so that a save run by root in a player's folder leaves
    // the player's file the player's. A new file that root makes in a folder of another's gets that
    // owner's name and group.
    struct stat dirSt, now;
    if (exists || (me == 0 && ::stat(folder.constData(), &dirSt) == 0 && dirSt.st_uid != 0)) {
        const uid_t uid = exists ? st.st_uid : dirSt.st_uid;
        const gid_t gid = exists ? st.st_gid : dirSt.st_gid;
        if (::fstat(fd, &now) != 0)
            fail(errno);
        const bool owned = (now.st_uid == uid && now.st_gid == gid) || ::fchown(fd, uid, gid) == 0;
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
    // On disk before it takes the old file's place: a crash then leaves one whole file or the other.
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        fail(errno);
    const int renamed = !exists                                               ? renameNoReplace(temp, native)
                        : ::rename(temp.constData(), native.constData()) == 0 ? 0
                                                                              : errno;
    if (renamed)
        fail(renamed);
    // Makes the rename itself durable; the file is whole either way, so a failure here is not one.
    if (const int dirFd = openRetrying(folder, O_RDONLY | O_DIRECTORY); dirFd >= 0) {
        bestEffort(::fsync(dirFd));
        ::close(dirFd);
    }
}

void readFile(const QString &path, std::span<char> into)
{
    requireAbsolute(path);
    const FileLock lock(path, FileLock::Read);
    int error = 0;
    const int fd = openForReading(pathBytes(path), error, OldLength::Any);
    if (fd < 0)
        raise(error, path);
    QByteArray bytes;
    error = readSettled(fd, qint64(into.size()), bytes);
    ::close(fd); // nothing was written, so closing cannot lose anything
    std::copy(bytes.cbegin(), bytes.cend(), into.begin());
    if (error)
        raise(error, path);
    if (bytes.size() < qsizetype(into.size()))
        raise(FileError::ShortRead, path);
}

QByteArray readWholeFile(const QString &path, int &error)
{
    error = path.startsWith(QLatin1Char('/')) ? 0 : ENOENT;
    const FileLock lock(path, FileLock::Read);
    const int fd = error ? -1 : openForReading(pathBytes(path), error, OldLength::WithinBound);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    error = readSettled(fd, MaxFileBytes + 1, bytes);
    ::close(fd);
    // A file that grew past the limit while it was read is refused as one that was too large.
    if (!error && bytes.size() > MaxFileBytes)
        error = EFBIG;
    return error ? QByteArray() : bytes;
}

} // namespace pex
