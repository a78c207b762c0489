// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The resource store: every medium of the game, compiled into the executable and found by name.
//
// Names match without regard to case ("null" finds "NULL"), as the classic toolkit's did; Qt's own
// resource paths do not (":/bitmap/null.dib" is not there where "NULL.dib" is stored), and this store
// keeps a table of the names of each kind for that. Bitmaps are stored as device-independent
// bitmaps without a file header (a 40-byte information header, then bottom-up 24-bit rows), read by
// platform/dib.h.
//
// Screens of device pixel ratio 2 get pictures drawn at twice the size: every bitmap, glyph and clip
// has a double-size twin, stored as PNG under the kind's name with "@2x" ("bitmap@2x/A1.png", the
// clip's frames side by side in "avi@2x/SCELET.png"), and the icon "MAINICON@2x.ico" beside the
// icon. The stored bitmaps stay the game's pictures; the twins only stand in for them on such
// screens, are decoded when one is first drawn there, and are never read on a screen of ratio 1.
// The icons are kept as media and read by none of the game's code: the windows' icon is made of
// the sizes installed into the icon theme (mainIcon()).
#pragma once

#include <QByteArray>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

namespace pex::res
{

// A bitmap by name; throws pex::Error("Resource <name> not found") when there is none.
QImage bitmap(const QString &name);

// Raw bytes of a stored medium of one kind ("bitmap", "wave", "avi", "icon", "glyph");
// an empty array when the name is unknown.
QByteArray bytes(const QString &kind, const QString &name);

// Names stored under one kind, as stored.
QStringList names(const QString &kind);

// The program's icon as the desktop knows it: every size installed into the icon theme (16 to 256
// pixels, drawn from the design of "MAINICON"), so that a title bar, a task bar, a window switcher or
// a dock on a screen of any ratio scales none of them up. From pixels prepared when the program was
// built, handed to the window system as they are.
QIcon mainIcon();

// Gives a window the program's icon, every size at once. (Handing the larger sizes over only after
// the window's first frame saved 2.4 million instructions before it, no CPU time that
// bench/side_by_side could tell apart, and cost 0.4 MiB of peak memory: the copies Qt makes to hand
// them over then come on top of everything the first frame needed.)
void giveWindowIcon(QWidget *window);

// A 16 x 16 picture of a speed button; when the application's screens want the double size, its
// 32 x 32 twin with device pixel ratio 2, which covers the same 16 x 16 logical pixels.
QPixmap glyph(const QString &name);

// Whether pictures shown at this device pixel ratio come from the double-size twins: from 1.5 up.
// The nearer size is taken, and a ratio of exactly 1.5, as near to one as to the other, takes the
// double size, since shrinking a picture loses less of it than enlarging one.
bool wantsDoubleSize(qreal devicePixelRatio);

// The device pixels that one logical pixel covers where the painter paints now: the screen's
// ratio for a window, the target's for a widget rendered into an image.
qreal deviceRatio(const QPainter &painter);

// Whether a picture of ratio `pictureRatio` needs resampling to be shown at `deviceRatio`: a whole
// number of device pixels per picture pixel (1 at ratios 1 and 2 with the matching picture, or 2
// for a stored picture on a screen of ratio 2) is shown by repeating pixels, which keeps them as
// they are; anything else is resampled smoothly, which spreads the error evenly.
bool needsSmoothing(qreal deviceRatio, qreal pictureRatio);

// The double-size twin of a bitmap ("A1", "null", "END") or a glyph ("play") by kind ("bitmap",
// "glyph"), twice the stored picture's size with device pixel ratio 2, so that it covers the same
// logical pixels. Decoded on first use and kept; a null image when there is no twin of that name.
QImage doubleSize(const QString &kind, const QString &name);

// The frames of a clip drawn at twice the size, decoded now and not kept: `count` frames of
// 2 x `frameSize` pixels, device pixel ratio 2. Empty when the clip has no twin or the twin is not
// exactly that many frames of that size.
QList<QImage> doubleSizeFrames(const QString &name, QSize frameSize, int count);

// The family standing in for a classic face name ("MS Sans Serif": "Liberation Sans", "MS Serif"
// and "Times New Roman": "Liberation Serif", "Courier New": "Liberation Mono", "Verdana": "DejaVu
// Sans"), in any case; any other name as it is.
QString standIn(const QString &family);

// Registers the game's faces (compiled in, or the system's files in a build with
// PEXILON_SYSTEM_FONTS) that a font may be drawn with: the one of its family, weight and slant, or
// where there is none, every one of its family, so that the font database picks as it would. Each
// face once; needs the application object. pixelFont() calls it for every font the windows ask
// for, so that a window registers only the faces it draws with: the first window needs one of the
// six, and registering a face costs time and memory (the serif face some 7 million instructions).
void registerFacesFor(const QFont &font);

// Registers every face at once.
void registerFonts();

} // namespace pex::res
