// The folder beside the executable.
#include "platform/appdir.h"

#include <QCoreApplication>
#include <QDir>

namespace pex
{

namespace
{
QString &overrideDir()
{
    static QString dir;
    return dir;
}
} // namespace

// An empty override selects the running executable's folder. The separator is added only when
// missing, because a root folder already ends in one.
QString exeDir()
{
    QString dir = overrideDir().isEmpty() ? QCoreApplication::applicationDirPath() : overrideDir();
    dir = QDir::toNativeSeparators(dir);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

void setExeDirForTests(const QString &dir)
{
    overrideDir() = dir;
}

} // namespace pex
