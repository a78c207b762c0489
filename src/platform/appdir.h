// The folder beside the executable, where data.ini and score.dat live.
#pragma once

#include <QString>

namespace pex
{

// The executable's directory with a trailing separator.
QString exeDir();

// Test seam: tests point the program's files at a temporary folder. The program itself
// never calls this; it reads no command line and no environment variable.
void setExeDirForTests(const QString &dir);

} // namespace pex
