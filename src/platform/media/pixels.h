// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pictures the first window shows, made from their files when the program is built (tools/pixels,
// src/CMakeLists.txt): shown as they are, with no PNG decoded at start. Decoding the same PNG files
// at start, as the plain form does (bench/plain_form.cpp), took 13.0 million instructions more to
// the first frame, some 4 ms (./dev bench profile, "pictures").
#pragma once

#include <QtGlobal>

namespace pex::res
{

struct Picture {
    const char *name; // the file's base name ("16x16", "play")
    int width;
    int height;
    const quint32 *argb; // width x height numbers, row by row from the top
};

// The window icon in every size installed into the icon theme (dist/icons), smallest first, as
// non-premultiplied ARGB, the window system's own format.
extern const Picture iconPictures[];
extern const int iconPicturesCount;

// The speed buttons' glyphs (resources/glyph) and their double-size twins (resources/glyph@2x), as
// premultiplied ARGB, what Qt paints from.
extern const Picture glyphPictures[];
extern const int glyphPicturesCount;
extern const Picture glyphTwinPictures[];
extern const int glyphTwinPicturesCount;

} // namespace pex::res
