// The resource store: every medium of the game, compiled into the executable and found by name.
//
// Names match without regard to case ("null" finds "NULL"). Bitmaps are stored as device-independent
// bitmaps without a file header (a 40-byte information header, then bottom-up 24-bit rows), read by
// platform/dib.h.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace pex::res
{

// A bitmap by name; throws pex::Error("Resource <name> not found") when there is none.
QImage bitmap(const QString &name);
QPixmap pixmap(const QString &name);

// Raw bytes of a stored medium of one kind ("bitmap", "wave", "avi", "icon", "glyph");
// an empty array when the name is unknown.
QByteArray bytes(const QString &kind, const QString &name);

// Names stored under one kind, as stored.
QStringList names(const QString &kind);

// The program icon "MAINICON".
QIcon mainIcon();

// A 16 x 16 picture of a speed button.
QPixmap glyph(const QString &name);

// Registers the bundled fonts and maps the face names the windows ask for
// ("MS Sans Serif", "MS Serif", "Times New Roman", "Courier New", "Verdana") onto them.
void registerFonts();

// The same mapping, with each bundled face registered only when a widget is first given a font
// drawn with it (needs the application object). The program's start uses this: its first window
// needs one or two of the faces, and registering a face costs time and memory.
void registerFontsAsNeeded();

// The bundled font files under :/fonts, as the two functions above know them.
QStringList bundledFontFiles();

} // namespace pex::res
