// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// File names are bytes to the system, not text: a folder may be called "d\xff\xfe" however the
// locale reads it. The program carries a path in a QString all the same, made from its bytes so
// that the very same bytes come back when it is used: UTF-8 read as UTF-8, and every byte that is no
// part of valid UTF-8 kept as a character of its own (U+DC80 to U+DCFF, which valid UTF-8 never
// gives). QFile::encodeName() and decodeName() would put U+FFFD in place of such a byte, which names
// another folder.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pex
{

// The path of these bytes, as the program carries it.
QString pathFromBytes(QByteArrayView bytes);

// The bytes of a path made by pathFromBytes() (or typed as text), for the system's calls.
QByteArray pathBytes(const QString &path);

// The path as a player reads it in a message: each byte that is not valid UTF-8 as \xHH.
QString shownPath(const QString &path);

} // namespace pex
