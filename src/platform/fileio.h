// File access by path for the program's fixed-size data files: every access opens the file, makes
// one transfer and closes it again, and every failure is raised as a pex::Error with the classic
// texts ("File not found", "File access denied", "Disk full", "I/O error 5", ...).
#pragma once

#include <QByteArrayView>
#include <QString>
#include <span>

namespace pex
{

// The text of a failed file access from the system's error number; creating tells that the access
// was about to create the file, so a missing name means a missing folder rather than a missing file.
QString fileErrorText(int errnum, const QString &path, bool creating = false);

// True when something that is not a folder exists at path.
bool fileExists(const QString &path);

// Creates the file or truncates it to 0 bytes, then writes data. A failure part of the way
// through leaves whatever was written.
void writeFile(const QString &path, QByteArrayView data);

// Gives the file exactly the content data in one atomic step: the bytes go to a new file beside it,
// which then takes the old file's place. A failure at any point, a full disk or a crash leaves the
// old file as it was. With inPlaceWhenFolderRefuses, a folder that takes no new file while the file
// itself is writable gets the file rewritten in place instead (not atomic, but not refused).
void replaceFile(const QString &path, QByteArrayView data, bool inPlaceWhenFolderRefuses = false);

// Opens the existing file and reads into.size() bytes into `into`. A file that holds fewer bytes
// raises "Read beyond end of file"; the bytes it did hold are in `into` all the same.
void readFile(const QString &path, std::span<char> into);

} // namespace pex
