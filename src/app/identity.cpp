// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/identity.h"

#include <QFile>
#include <QImageReader>

namespace pex
{

// The files installed into the icon theme, built into the executable (CMakeLists.txt).
QIcon desktopIcon()
{
    QIcon icon;
    for (int side : { 16, 24, 32, 48, 64, 128, 256 }) {
        // The PNG reader by name: a reader left to guess the format would load every image plugin.
        QFile file(QStringLiteral(":/desktop-icon/%1x%1.png").arg(side));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QImageReader reader(&file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace pex
