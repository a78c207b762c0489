// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows-1251, the one-byte code page of data.ini and of the names in score.dat.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pex
{

// Characters that Windows-1251 cannot hold become "?".
QByteArray toCp1251(const QString &text);
QString fromCp1251(QByteArrayView bytes);

} // namespace pex
