// File helpers shared by the tests of data.ini and score.dat.
#pragma once

#include "platform/errors.h"

#include <QFile>
#include <QString>
#include <QTest>
#include <functional>
#include <sys/fsuid.h>
#include <unistd.h>

// File access as an ordinary user, for this thread. The tests run as root, to whom a folder's
// permission bits mean nothing; an ordinary user's file system identity makes them bind again.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        ::setfsgid(65534);
        ::setfsuid(65534);
        m_switched = true;
    }
    ~AsOrdinaryUser()
    {
        if (m_switched) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }

private:
    bool m_switched = false;
};

inline bool folderTakesNewFiles(const QString &dir)
{
    QFile probe(dir + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

// Creates or truncates the file and writes bytes; fails the test when it cannot.
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The text of the error fn raises, or an empty text when it raises none.
inline QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const pex::Error &e) {
        return e.text();
    }
    return QString();
}
