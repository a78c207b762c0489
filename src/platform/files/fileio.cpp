// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File access by path on the system's own calls, so that every failure keeps its error number and
// maps to the classic texts. QSaveFile was not used for the atomic replace: Qt 6.4's commit()
// reports success and puts a torn file in place when the data could not all be written (a short
// write at a file-size limit, or a failed flush), and it does not tell the error number.
#include "platform/files/fileio.h"

#include "platform/files/appdir.h"
#include "platform/files/pathbytes.h"
#include "platform/process/modal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pex
{

namespace
{

// A step whose failure changes nothing that matters (each use says why): its result is taken and let
// go. A cast to void would not do, since the system's headers ask the compiler to warn of a result
// left unused.
void bestEffort(int result)
{
    static_cast<void>(result);
}

[[noreturn]] void raise(int errnum, const QString &path, bool creating = false)
{
    throw FileError(errnum, fileErrorText(errnum, path, creating));
}

// A data file is named by a whole path: a relative one would be taken against whatever folder the
// program was started from.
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

// Writes all of data at offset (or at the file position when offset is negative); returns 0, or the
// error number of the write that failed. A write that stores nothing without an error is a full disk
// all the same.
int writeAll(int fd, QByteArrayView data, qint64 offset = -1)
{
    const char *p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n =
            offset < 0 ? ::write(fd, p, size_t(left)) : ::pwrite(fd, p, size_t(left), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        p += n;
        left -= n;
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

// Why an existing file may not be read or replaced, from what stat() tells of it; 0 when it may.
int refusal(const struct stat &st, OldLength length = OldLength::WithinBound)
{
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    // A FIFO, device or socket is never opened: opening or reading one can block for ever or
    // never end, and replacing one would put a plain file where the system expects something else.
    if (!S_ISREG(st.st_mode))
        return EACCES;
    if (length == OldLength::WithinBound && st.st_size > MaxFileBytes)
        return EFBIG;
    return 0;
}

// Why an existing file may not be written, beyond refusal(): a file with more than one name whose
// owner is not the player is another's file reached under a name of the player's folder, as through
// a link of another's; writing it would change a file elsewhere that the player may not know of.
int writeRefusal(const struct stat &st, uid_t me, OldLength length)
{
    if (const int err = refusal(st, length))
        return err;
    if (st.st_nlink > 1 && st.st_uid != me)
        return EACCES;
    return 0;
}

QByteArray folderOf(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0)
        return QByteArray(".");
    return slash == 0 ? QByteArray("/") : native.first(slash);
}

QByteArray nameOf(const QByteArray &native)
{
    return native.sliced(native.lastIndexOf('/') + 1);
}

// The name a path stands for once its symbolic links are followed (see followLinks()), in bytes.
QByteArray followLinkBytes(const QByteArray &path, int &error)
{
    QByteArray p = path;
    const uid_t me = fileSystemUid();
    bool throughLink = false;
    // As many links as the system itself follows before it calls a chain a loop.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (::lstat(p.constData(), &st) != 0) {
            // A link that leads nowhere is no name to create a file by.
            error = errno == ENOENT ? (throughLink ? ENOENT : 0) : errno;
            return p;
        }
        if (!S_ISLNK(st.st_mode)) {
            // Through links, only to the player's own file.
            error = throughLink && st.st_uid != me ? EACCES : 0;
            return p;
        }
        // Only the player's own links are followed: whoever put a link of theirs into the folder
        // would otherwise have the game write any file the player may write.
        if (st.st_uid != me) {
            error = EACCES;
            return p;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(p.constData(), buffer, sizeof buffer);
        if (n < 0 || n == ssize_t(sizeof buffer)) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return p;
        }
        QByteArray link(buffer, n);
        if (!link.startsWith('/'))
            link = folderOf(p) + '/' + link;
        p = link;
        throughLink = true;
    }
    error = ELOOP;
    return path;
}

// Opens a data file for reading: only a regular file (of at most MaxFileBytes unless `length` is
// Any), reached through no link but the player's own, and without ever blocking. Returns the
// descriptor, or -1 with error set.
int openForReading(const QByteArray &given, int &error, OldLength length)
{
    const QByteArray native = followLinkBytes(given, error);
    if (error)
        return -1;
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        error = errno;
        return -1;
    }
    if ((error = refusal(st, length)))
        return -1;
    const int fd = openRetrying(native, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        // A link put in its place meanwhile is refused as any link of another's is.
        error = errno == ELOOP ? EACCES : errno;
        return -1;
    }
    // The name may have been given to something else in between.
    if (::fstat(fd, &st) != 0 || (error = refusal(st, length))) {
        if (!error)
            error = errno;
        ::close(fd);
        return -1;
    }
    error = 0;
    return fd;
}

// Reads up to max bytes from the descriptor's position into out; returns 0 or the error number.
int readUpTo(int fd, qint64 max, QByteArray &out)
{
    out.clear();
    char buffer[8192];
    while (out.size() < max) {
        const ssize_t n =
            ::read(fd, buffer, size_t(std::min<qint64>(qint64(sizeof buffer), max - out.size())));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        out.append(buffer, n);
    }
    return 0;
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

// The new file of a save is ".<name>.<pid>.<16 random hexadecimal digits>" beside the file it
// replaces: the process id tells a leftover of a copy that has ended, the random part keeps anyone
// from making the name first (in a shared folder, a stranger's file of that name would fail every
// save).
QByteArray tempName(const QByteArray &folder, const QByteArray &name)
{
    const quint64 random = QRandomGenerator::system()->generate64();
    return folder + "/." + name + '.' + QByteArray::number(::getpid()) + '.' +
           QByteArray::number(random, 16).rightJustified(16, '0');
}

// The pid in the name of a new file of a save of `name`, or 0 when `entry` is no such name.
pid_t leftoverPid(const char *entry, const QByteArray &name)
{
    const QByteArrayView e(entry);
    const QByteArray prefix = '.' + name + '.';
    if (!e.startsWith(prefix))
        return 0;
    const QByteArrayView rest = e.sliced(prefix.size());
    const qsizetype dot = rest.indexOf('.');
    if (dot <= 0 || dot == rest.size() - 1)
        return 0;
    const auto all = [](QByteArrayView s, qsizetype most, auto isDigit) {
        return s.size() <= most && std::all_of(s.begin(), s.end(), isDigit);
    };
    const auto decimal = [](char c) { return c >= '0' && c <= '9'; };
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    const QByteArrayView pid = rest.first(dot), n = rest.sliced(dot + 1);
    if (!all(pid, 9, decimal) || !all(n, 16, hex) || pid.front() == '0')
        return 0;
    return pid_t(pid.toInt());
}

// The name of the program a process runs, from /proc; empty when it cannot be told.
QByteArray programOf(const QByteArray &proc)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(proc.constData(), buffer, sizeof buffer);
    if (n <= 0 || n == ssize_t(sizeof buffer))
        return QByteArray();
    QByteArray exe(buffer, n);
    if (exe.endsWith(" (deleted)")) // the program was rebuilt or updated since it started
        exe.chop(10);
    return nameOf(exe);
}

// Whether the file of a save by process pid may still be in use: the process runs, and it runs this
// program (or which program it runs cannot be told). A process id is soon given to another process
// once its own has ended, so a running process of another program proves nothing.
bool mayBeWriting(pid_t pid)
{
    if (pid == ::getpid())
        return false; // this process is not half-way through a save of the file
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    const QByteArray self = programOf("/proc/self/exe");
    const QByteArray other = programOf("/proc/" + QByteArray::number(pid) + "/exe");
    return self.isEmpty() || other.isEmpty() || self == other;
}

// Removes what saves of `name` cut short by a crash or a kill have left in the folder: a new file
// that never took the old one's place. Called under the folder's write lock, so no other copy of the
// program is half-way through a save; a copy that runs and might not take the lock (an older one)
// keeps its file all the same. Anything else stays, and a failure to remove one is no failure of the
// save.
void removeLeftovers(const QByteArray &folder, const QByteArray &name)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        const pid_t pid = leftoverPid(e->d_name, name);
        if (pid <= 0 || mayBeWriting(pid))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

// ---- the lock ---------------------------------------------------------------------------------

struct HeldLock {
    dev_t dev;
    ino_t ino;
    int fd;
    bool exclusive;
    bool dataFile; // the data file itself is the lock
    int count;
};

// The locks this process holds. The program touches its files from the GUI thread only.
std::vector<HeldLock> &heldLocks()
{
    static std::vector<HeldLock> locks;
    return locks;
}

enum class Got { Lock, Busy, Unsupported, OnlyReaders };

// A lock of the whole file that belongs to the open file, not to the process: the system gives it
// only to a descriptor opened for writing (a write lock) or for reading (a read lock), so whoever
// cannot open the lock file cannot hold it, and a second copy in this very process would wait too.
Got tryLock(int fd, bool exclusive)
{
    struct flock fl = {};
    fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return Got::Lock;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EACCES ? Got::Busy : Got::Unsupported;
    }
}

// True when what keeps a write lock of the file from us are read locks alone.
bool onlyReadLocked(int fd)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type == F_RDLCK;
}

using Clock = std::chrono::steady_clock;

// Lets the time until `until` pass, at most `most`, while another copy holds the lock. On the GUI
// thread the window keeps painting and its timers run, but the player's input waits until the save
// is over, so that no second change starts inside this one; a request to end the program ends the
// wait at once. The timer counts whole milliseconds, so the wait is rounded up, never down: the
// caller looks at the clock again afterwards.
void waitForLock(Clock::duration left)
{
    using namespace std::chrono;
    const auto ms = ceil<milliseconds>(left);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(ms.count()));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    const auto ns = duration_cast<nanoseconds>(left).count();
    const timespec pause{ time_t(ns / 1000000000), long(ns % 1000000000) };
    ::nanosleep(&pause, nullptr);
}

Got acquire(int fd, bool exclusive, bool dataFile)
{
    using namespace std::chrono;
    // A reader needs the lock less: a replaced file is whole at every moment, and so is one updated
    // in place. It waits a fifth as long before it reads without.
    const milliseconds wait = exclusive ? dataFiles().lockWait : dataFiles().lockWait / 5;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        const Got got = tryLock(fd, exclusive);
        if (got != Got::Busy)
            return got;
        // No copy of the program read-locks a data file: whoever does cannot write it, and may
        // hold a read lock as long as they like.
        if (dataFile && onlyReadLocked(fd))
            return Got::OnlyReaders;
        // The program is to end: the save is made without the lock rather than lost, the way a
        // save under way is always finished before the program ends (an error box now would hold
        // the end up).
        if (terminating())
            return Got::Unsupported;
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return Got::Busy;
        // Another copy's save takes milliseconds: a few tries per frame find the lock free soon
        // after, and the wait costs no CPU in between.
        waitForLock(std::min<Clock::duration>(left, milliseconds(20)));
    }
}

// The rights of the lock file: those of the data file, except that whoever may not write the data
// may not read the lock file either, so that no read lock of theirs can hold a writer up.
mode_t lockModeFor(mode_t data)
{
    mode_t m = data & 0666;
    for (const mode_t w : { mode_t(0200), mode_t(020), mode_t(02) })
        if (!(m & w))
            m &= ~(w << 1);
    return m;
}

} // namespace

uid_t fileSystemUid()
{
    // Asking for an id that cannot be set changes nothing and answers the one in force.
    return uid_t(::setfsuid(uid_t(-1)));
}

namespace
{

// Opens (for a write lock, creates) the lock file of the folder that holds `target`; -1 when there is
// none to be had. Only a regular file that belongs to the player, to the folder's owner or to the
// data file's owner counts: in a folder where others may make files, a lock file of theirs would let
// them hold the player's saves up. A lock file of the player's own gets the data file's rights again
// at every save, so that narrowing the data file's rights narrows the lock's too.
int openLockFile(const QByteArray &target, bool exclusive)
{
    const QByteArray folder = folderOf(target);
    const QByteArray lockPath = folder + '/' + LockFileName;
    struct stat dirSt, dataSt;
    if (::stat(folder.constData(), &dirSt) != 0)
        return -1;
    const bool dataExists = ::lstat(target.constData(), &dataSt) == 0 && S_ISREG(dataSt.st_mode);
    const uid_t me = fileSystemUid();
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = openRetrying(lockPath, O_RDWR | flags);
    bool made = false;
    if (fd < 0 && errno == ENOENT && exclusive) {
        fd = openRetrying(lockPath, O_RDWR | O_CREAT | O_EXCL | flags, 0600);
        if (fd >= 0) {
            made = true;
            // The data file's owner and group; a new data file's are those the folder's owner
            // would give it. Where they cannot be given, the lock file stays the player's own,
            // with the rights given below.
            if (dataExists)
                bestEffort(::fchown(fd, dataSt.st_uid, dataSt.st_gid));
            else if (me == 0)
                bestEffort(::fchown(fd, dirSt.st_uid, dirSt.st_gid));
        } else if (errno == EEXIST) {
            fd = openRetrying(lockPath, O_RDWR | flags);
        }
    }
    if (fd < 0 && !exclusive)
        fd = openRetrying(lockPath, O_RDONLY | flags);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !(st.st_uid == me || st.st_uid == dirSt.st_uid || (dataExists && st.st_uid == dataSt.st_uid))) {
        ::close(fd);
        return -1;
    }
    // Never wider than the data file (a new data file's rights are the usual new file's): a new lock
    // file gets the data file's rights, one of the player's own loses those the data file lost.
    if (exclusive && (made || st.st_uid == me || me == 0)) {
        const mode_t data = lockModeFor(dataExists ? dataSt.st_mode : (0666 & ~currentUmask()));
        const mode_t wanted = made ? data : (st.st_mode & 0666 & data);
        // Should that fail (a read-only file system), the lock is still the one every copy takes.
        if ((st.st_mode & 07777) != wanted)
            bestEffort(::fchmod(fd, wanted));
    }
    return fd;
}

} // namespace

QString fileErrorText(int errnum, const QString &path, bool creating)
{
    switch (errnum) {
    case FileError::ShortRead:
        return QStringLiteral("Read beyond end of file");
    case ENOENT: {
        // The name alone is missing when its folder is there; otherwise the path itself is wrong.
        if (creating || !path.startsWith(QLatin1Char('/')))
            return QStringLiteral("Invalid filename");
        struct stat st;
        const bool folder = ::stat(folderOf(pathBytes(path)).constData(), &st) == 0 && S_ISDIR(st.st_mode);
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

QString followLinks(const QString &path, int &error)
{
    return pathFromBytes(followLinkBytes(pathBytes(path), error));
}

FileLock::FileLock(const QString &path, Mode mode)
{
    if (!path.startsWith(QLatin1Char('/')))
        return;
    int error = 0;
    const QByteArray target = followLinkBytes(pathBytes(path), error);
    const bool exclusive = mode == Write;
    int fd = openLockFile(target, exclusive);
    bool dataFile = false;
    // No lock file to be had: the data file itself is the lock, and it is then written in place
    // only (see the header). Readers need none there.
    if (fd < 0 && exclusive) {
        fd = openRetrying(target, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        struct stat st;
        if (fd >= 0 && (::fstat(fd, &st) != 0 || writeRefusal(st, fileSystemUid(), OldLength::Any))) {
            ::close(fd);
            fd = -1;
        }
        dataFile = fd >= 0;
        inPlaceOnly_ = dataFile;
    }
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    auto &locks = heldLocks();
    const auto held = std::find_if(locks.begin(), locks.end(),
                                   [&](const HeldLock &l) { return l.dev == dev_ && l.ino == ino_; });
    if (held != locks.end()) {
        ::close(fd);
        inPlaceOnly_ = held->dataFile;
        if (exclusive && !held->exclusive) {
            // Not done by the program itself; a read lock becomes a write lock until it is released
            // (where the lock file could only be opened for reading, that copy goes on unlocked).
            const Got got = acquire(held->fd, true, held->dataFile);
            if (got == Got::Busy)
                raise(EACCES, path);
            held->exclusive = got == Got::Lock;
        }
        ++held->count;
        held_ = true;
        return;
    }
    switch (acquire(fd, exclusive, dataFile)) {
    case Got::Lock:
        locks.push_back({ dev_, ino_, fd, exclusive, dataFile, 1 });
        held_ = true;
        return;
    case Got::Busy:
        ::close(fd);
        if (exclusive)
            raise(EACCES, path);
        return;
    case Got::OnlyReaders:
    case Got::Unsupported:
        ::close(fd);
        return;
    }
}

FileLock::~FileLock()
{
    if (!held_)
        return;
    auto &locks = heldLocks();
    const auto held = std::find_if(locks.begin(), locks.end(),
                                   [&](const HeldLock &l) { return l.dev == dev_ && l.ino == ino_; });
    if (held == locks.end() || --held->count > 0)
        return;
    ::close(held->fd); // closing the last descriptor of the lock releases it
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

void writeFile(const QString &path, QByteArrayView data)
{
    requireAbsolute(path);
    const QByteArray native = pathBytes(path);
    const int fd = openRetrying(native, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        raise(errno, path, true);
    if (const int err = writeAll(fd, data)) {
        ::close(fd);
        raise(err, path);
    }
    if (::close(fd) != 0 && errno != EINTR)
        raise(errno, path);
}

namespace
{

// Runs the writes of an in-place update on an open file. Returns 0 or the error number.
int applyPatch(int fd, const Patch &patch)
{
    for (const PatchWrite &w : patch.writes) {
        if (!w.backToFront) {
            if (const int err = writeAll(fd, w.bytes, w.offset))
                return err;
            continue;
        }
        const qint64 page = std::max<qint64>(1, patch.pageSize);
        for (qint64 end = w.offset + w.bytes.size(); end > w.offset;) {
            const qint64 start = std::max(w.offset, (end - 1) / page * page);
            const QByteArrayView piece = QByteArrayView(w.bytes).sliced(start - w.offset, end - start);
            if (const int err = writeAll(fd, piece, start))
                return err;
            end = start;
        }
    }
    return 0;
}

// Updates the file in place, for a folder that takes no new file. The planner decides the order of
// the writes so that a process killed in between leaves a file that still reads whole. An old file
// longer than MaxFileBytes (allowed only for `length` Any) is planned from its first MaxFileBytes:
// the new length cuts the rest.
void rewriteInPlace(const QString &target, QByteArrayView data, const PatchPlanner &planner, OldLength length)
{
    const QByteArray native = pathBytes(target);
    const int fd = openRetrying(native, O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        raise(errno == ELOOP ? EACCES : errno, target);
    auto fail = [&](int err) {
        ::close(fd);
        raise(err, target);
    };
    struct stat st;
    if (::fstat(fd, &st) != 0)
        fail(errno);
    if (const int err = writeRefusal(st, fileSystemUid(), length))
        fail(err);
    // The plan needs the bytes that are there now, not those a caller read earlier.
    QByteArray old;
    if (const int err = readUpTo(fd, MaxFileBytes + 1, old))
        fail(err);
    if (old.size() > MaxFileBytes) {
        if (length == OldLength::WithinBound)
            fail(EFBIG);
        old.truncate(MaxFileBytes);
    }
    const qint64 oldSize = std::max<qint64>(old.size(), st.st_size);
    const Patch patch = planner(old, data);
    if (patch.writes.empty() && patch.length == oldSize) {
        ::close(fd);
        return;
    }

    // Room for the longest the file gets, asked for before anything is written: a limit or a full
    // disk met half-way through a write would leave a shifted half of it behind.
    qint64 extent = patch.length;
    for (const PatchWrite &w : patch.writes)
        extent = std::max(extent, w.offset + w.bytes.size());
    // Not even for a moment beyond the bound: a process killed then would leave a file no reader takes.
    if (extent > MaxFileBytes)
        fail(EFBIG);
    if (extent > oldSize) {
        rlimit limit;
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            rlim_t(extent) > limit.rlim_cur)
            fail(EFBIG);
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(extent)) != 0 &&
            (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
            fail(errno);
    }
    if (const int err = applyPatch(fd, patch)) {
        // What was added beyond the old end goes again; the old bytes were not yet touched when
        // the first write only added to the end. Should that fail too, the file reads as before
        // all the same: the added bytes follow whole lines.
        if (!patch.writes.empty() && patch.writes.front().offset >= oldSize)
            bestEffort(::ftruncate(fd, off_t(oldSize)));
        fail(err);
    }
    if (::ftruncate(fd, off_t(patch.length)) != 0)
        fail(errno);
    if (::fdatasync(fd) != 0 && errno != EINVAL)
        fail(errno);
    if (::close(fd) != 0 && errno != EINTR)
        raise(errno, target);
}

// Puts the finished new file under the name of a file that is not there. Never over a file that has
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
    const QByteArray native = followLinkBytes(pathBytes(path), error);
    const QString target = pathFromBytes(native);
    if (error)
        raise(error == ENOENT ? EACCES : error, path, true);
    // No file the readers would refuse: it would cost the player every setting at the next start.
    if (data.size() > MaxFileBytes)
        raise(EFBIG, target);
    const QByteArray folder = folderOf(native);
    const QByteArray name = nameOf(native);
    const PatchPlanner planner = inPlace ? inPlace : PatchPlanner(changedBytes);
    const FileLock lock(target, FileLock::Write);
    const uid_t me = fileSystemUid();

    // The file's own rights and kind count before any new file is made: renaming over a file
    // needs only the folder's rights, which would let a read-only file be replaced.
    struct stat st;
    bool exists = false;
    if (::lstat(native.constData(), &st) == 0) {
        exists = true;
        if (S_ISLNK(st.st_mode)) // put there since the link was followed
            raise(EACCES, target);
        if (const int err = writeRefusal(st, me, oldLength))
            raise(err, target);
        if (::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) != 0)
            raise(errno, target);
        // A file nobody may write is read-only for root as well, who may write anything.
        if (me == 0 && !(st.st_mode & 0222))
            raise(EACCES, target);
    } else if (errno != ENOENT) {
        raise(errno, target, true);
    }
    // The in-place update, where the new file cannot take the old one's place with its owner, group
    // and rights, or where a full disk leaves no room for a second copy of a file that does not grow.
    auto writeInPlace = [&] { rewriteInPlace(target, data, planner, oldLength); };
    const auto isFull = [](int err) { return err == ENOSPC || err == EDQUOT; };
    // The data file itself is the lock: a new file renamed over it would leave the next writer
    // locking a file that is no longer there.
    if (exists && lock.inPlaceOnly()) {
        writeInPlace();
        return;
    }
    if (lock.held())
        removeLeftovers(folder, name);

    // The new file lies in the same folder, so that the rename below neither copies nor crosses
    // file systems; O_EXCL keeps it from taking over anything that is already there, a link included.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        temp = tempName(folder, name);
        fd = openRetrying(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, exists ? 0600 : 0666);
        if (fd >= 0 || errno == EEXIST)
            continue;
        // No new file to be had (a folder that takes none, a full disk, a quota): the file that is
        // there is written in place, as far as that can be done.
        if (exists) {
            writeInPlace();
            return;
        }
        raise(errno, target, true);
    }
    if (fd < 0) {
        // Three names that 64 random bits made, all taken: nobody's chance, but whoever did it
        // does not stop the save.
        if (exists) {
            writeInPlace();
            return;
        }
        raise(EEXIST, target, true);
    }

    auto fail = [&](int err) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        raise(err, target);
    };
    auto inPlaceInstead = [&] {
        ::close(fd);
        fd = -1;
        ::unlink(temp.constData());
        writeInPlace();
    };
    // The replacement keeps the owner, group and rights of the file it replaces, so that a save run
    // by root in a player's folder leaves the player's file the player's. A new file that root makes
    // in a folder of another's gets that owner's name and group.
    struct stat dirSt;
    const bool forFolderOwner =
        !exists && me == 0 && ::stat(folder.constData(), &dirSt) == 0 && dirSt.st_uid != 0;
    if (exists || forFolderOwner) {
        const uid_t uid = exists ? st.st_uid : dirSt.st_uid;
        const gid_t gid = exists ? st.st_gid : dirSt.st_gid;
        struct stat now;
        if (::fstat(fd, &now) != 0)
            fail(errno);
        if ((now.st_uid != uid || now.st_gid != gid) && ::fchown(fd, uid, gid) != 0) {
            if (!exists)
                fail(errno);
            inPlaceInstead();
            return;
        }
        if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) {
            inPlaceInstead();
            return;
        }
    }

    if (const int err = writeAll(fd, data)) {
        if (exists && isFull(err) && data.size() <= st.st_size) {
            inPlaceInstead();
            return;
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
    if (!exists) {
        if (const int err = renameNoReplace(temp, native))
            fail(err);
    } else if (::rename(temp.constData(), native.constData()) != 0) {
        const int err = errno;
        // A folder with the sticky bit lets us make files but not rename over another user's file,
        // which we may still write: the same case as a folder that takes no new file.
        if (err == EACCES || err == EPERM) {
            ::unlink(temp.constData());
            writeInPlace();
            return;
        }
        fail(err);
    }
    // Makes the rename itself durable; the file is whole either way, so a failure here is not one.
    const int dirFd = openRetrying(folder, O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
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
    size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::read(fd, into.data() + done, into.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            raise(err, path);
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    ::close(fd); // nothing was written, so closing cannot lose anything
    if (done < into.size())
        raise(FileError::ShortRead, path);
}

QByteArray readWholeFile(const QString &path, int &error)
{
    if (!path.startsWith(QLatin1Char('/'))) {
        error = ENOENT;
        return QByteArray();
    }
    const FileLock lock(path, FileLock::Read);
    const int fd = openForReading(pathBytes(path), error, OldLength::WithinBound);
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    error = readUpTo(fd, MaxFileBytes + 1, bytes);
    ::close(fd);
    // A file that grew past the limit while it was read is refused as one that was too large.
    if (!error && bytes.size() > MaxFileBytes)
        error = EFBIG;
    return error ? QByteArray() : bytes;
}

} // namespace pex
