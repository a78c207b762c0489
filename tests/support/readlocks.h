// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A reader in another process that holds read locks of every kind on files until it is dropped: a
// POSIX record lock, an open file description (OFD) lock and a whole-file flock on each. Anyone who
// may read a file can take them. Run as root, the reader is a stranger (StrangerUid); otherwise it is
// the user who runs the tests, whose locks count the same: the program takes no read lock itself.
#pragma once

#include "support/filetools.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class StrangersReadLocks
{
public:
    // True once every lock is held.
    bool start(const QStringList &paths)
    {
        std::vector<QByteArray> natives;
        for (const QString &path : paths)
            natives.push_back(QFile::encodeName(path));
        int ready[2];
        if (::pipe(wait_) != 0 || ::pipe(ready) != 0)
            return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(wait_[1]);
            ::close(ready[0]);
            bool locked = !runAsRoot() || (::setgid(StrangerUid) == 0 && ::setuid(StrangerUid) == 0);
            for (const QByteArray &native : natives) {
                const int posix = ::open(native.constData(), O_RDONLY);
                const int ofd = ::open(native.constData(), O_RDONLY);
                struct flock fl = {};
                fl.l_type = F_RDLCK;
                fl.l_whence = SEEK_SET;
                locked = locked && posix >= 0 && ofd >= 0 && ::fcntl(posix, F_SETLK, &fl) == 0 &&
                         ::fcntl(ofd, F_OFD_SETLK, &fl) == 0 && ::flock(posix, LOCK_SH) == 0;
            }
            const char c = locked ? 'y' : 'n';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            char x;
            while (::read(wait_[0], &x, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(wait_[0]);
        ::close(ready[1]);
        char c = 'n';
        const bool told = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        return told && c == 'y';
    }
    ~StrangersReadLocks()
    {
        if (pid > 0) {
            ::close(wait_[1]);
            ::waitpid(pid, nullptr, 0);
        }
    }

private:
    int wait_[2] = { -1, -1 };
    pid_t pid = 0;
};
