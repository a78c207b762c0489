// File access by path on the system's own calls, so that every failure keeps its error number and
// maps to the classic texts. QSaveFile was not used for the atomic replace: Qt 6.4's commit()
// reports success and puts a torn file in place when the data could not all be written (a short
// write at a file-size limit, or a failed flush), and it does not tell the error number.
#include "platform/fileio.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pex
{

namespace
{

[[noreturn]] void raise(int errnum, const QString &path, bool creating = false)
{
    throw Error(fileErrorText(errnum, path, creating));
}

int openRetrying(const QByteArray &native, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(native.constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all of data; returns 0, or the error number of the write that failed. A write that
// stores nothing without an error is a full disk all the same.
int writeAll(int fd, QByteArrayView data)
{
    const char *p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        p += n;
        left -= n;
    }
    return 0;
}

} // namespace

QString fileErrorText(int errnum, const QString &path, bool creating)
{
    switch (errnum) {
    case ENOENT: {
        // The name alone is missing when its folder is there; otherwise the path itself is wrong.
        if (creating)
            return QStringLiteral("Invalid filename");
        const QFileInfo folder(QFileInfo(path).absolutePath());
        return folder.isDir() ? QStringLiteral("File not found") : QStringLiteral("Invalid filename");
    }
    case ENOTDIR:
    case ENAMETOOLONG:
        return QStringLiteral("Invalid filename");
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
    default:
        return QStringLiteral("I/O error %1").arg(errnum);
    }
}

bool fileExists(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void writeFile(const QString &path, QByteArrayView data)
{
    const QByteArray native = QFile::encodeName(path);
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

void replaceFile(const QString &path, QByteArrayView data, bool inPlaceWhenFolderRefuses)
{
    // A link is followed, so that the file it names gets the new content and the link stays.
    QString target = path;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
        if (!resolved)
            raise(errno, path, true);
        target = QFile::decodeName(resolved);
        ::free(resolved);
    }
    const QByteArray native = QFile::encodeName(target);
    const QFileInfo info(target);

    // The new file lies in the same folder, so that the rename below neither copies nor crosses
    // file systems; O_EXCL keeps it from taking over anything that is already there.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = QFile::encodeName(
            info.path() + QStringLiteral("/.%1.%2.%3").arg(info.fileName()).arg(::getpid()).arg(attempt));
        fd = openRetrying(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EACCES && inPlaceWhenFolderRefuses && fileExists(target)) {
            writeFile(target, data);
            return;
        }
        if (fd < 0 && errno != EEXIST)
            raise(errno, target, true);
    }
    if (fd < 0)
        raise(EEXIST, target, true);
    // The replacement keeps the access rights of the file it replaces.
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
        (void)::fchmod(fd, st.st_mode & 07777);

    auto fail = [&](int err) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        raise(err, target);
    };
    if (const int err = writeAll(fd, data))
        fail(err);
    // On disk before it takes the old file's place: a crash then leaves one whole file or the other.
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        fail(errno);
    if (::rename(temp.constData(), native.constData()) != 0)
        fail(errno);
    // Makes the rename itself durable; the file is whole either way, so a failure here is not one.
    const int dirFd = openRetrying(QFile::encodeName(info.path()), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

void readFile(const QString &path, std::span<char> into)
{
    const int fd = openRetrying(QFile::encodeName(path), O_RDONLY);
    if (fd < 0)
        raise(errno, path);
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
        throw Error(QStringLiteral("Read beyond end of file"));
}

} // namespace pex
