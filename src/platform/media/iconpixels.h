// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window icon's pictures, made from the icon files when the program is built
// (tools/iconpixels): the program hands them to the window system as they are.
#pragma once

#include <QtGlobal>

namespace pex::res
{

struct IconPicture {
    int side;            // width and height in pixels
    const quint32 *argb; // side x side non-premultiplied ARGB numbers, row by row from the top
};

// From the smallest picture to the largest.
extern const IconPicture iconPictures[];
extern const int iconPictureCount;

} // namespace pex::res
