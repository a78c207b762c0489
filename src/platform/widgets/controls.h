// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Controls with the event rules the game's handlers rely on.
//
// The handlers are written against these rules, so they are kept here once:
// - a radio group fires Click when its selected index changes to an item, by the user or by code;
//   setting the index it already has fires nothing; an index set by code is first limited to
//   -1 .. last item, and changing to -1 (no selection) fires nothing;
// - a radio button fires Click when it becomes checked; checking it unchecks its siblings silently;
// - an edit fires Change whenever its text changes, typed or set by code, and not when set to the
//   text it already has; its length limit applies to typing only, never to text set by code.
// From the keyboard, as with the classic toolkit: a radio group (and the radio buttons of one parent)
// is a single Tab stop, its selected item; the arrow keys move the selection round the group, firing
// Click once per change. A button is a Tab stop (clicks give it no focus), shows its focus with a
// dotted frame and is pressed with Space or Enter.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QToolButton>

#include <optional>

class QFocusEvent;
class QPainter;

namespace pex
{

// The named colours of the game.
namespace colors
{
inline const QColor clBlack{ 0, 0, 0 };
inline const QColor clWhite{ 255, 255, 255 };
inline const QColor clGray{ 128, 128, 128 };
inline const QColor clSilver{ 192, 192, 192 };
inline const QColor clRed{ 255, 0, 0 };
inline const QColor clLime{ 0, 255, 0 };
inline const QColor clAqua{ 0, 255, 255 };
inline const QColor clSkyBlue{ 166, 202, 240 };
inline const QColor clMaroon{ 128, 0, 0 };
inline const QColor clYellow{ 255, 255, 0 };
QColor clBtnFace();
QColor clInfoBk();
QColor clWindowText();

// WCAG 2.1's contrast ratio of two colours (their alpha left out): 1 to 21.
double contrast(const QColor &a, const QColor &b);
// Whether ink, drawn over ground, is drawn as it is: on the palette the game has always been drawn
// with (the style's own, on which the aqua counters stand as faintly on the grey as they always
// did), and wherever it stands out from the ground by ratio:1 (WCAG 2.1 asks 4.5 of a text, 3 of a
// control's edge).
bool reads(const QColor &ink, const QColor &ground, double ratio = 4.5);
// The colour in which ink is drawn over ground: ink itself where it reads (above); on another palette,
// a desktop's dark or high-contrast theme, the colour of ink's hue nearest to it in lightness that
// stands out by a tenth more than ratio:1 (for the smoothed edges of small letters).
QColor readable(const QColor &ink, const QColor &ground, double ratio = 4.5);
} // namespace colors

// A font by face name and character height in pixels: a classic name ("MS Sans Serif") gives its
// stand-in family (res::standIn), and the bundled face it is drawn with is registered.
QFont pixelFont(const QString &family, int pixelHeight, bool bold = false);

// A text label. It sizes itself to its text unless given a fixed size (a hidden label when it is
// shown); its background is transparent unless a colour is set.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    void setCaption(const QString &text);
    QString caption() const { return text(); }
    void setAutoSize(bool on);
    void setFixedBox(int left, int top, int width, int height);
    void setColor(const QColor &background); // opaque background
    QColor color() const { return color_; }
    void setTransparent();
    // The colour of the caption. Where a colour of the game's stands on one the desktop's theme
    // gives, or the other way round, it is drawn as colors::readable() has it.
    void setFontColor(const QColor &c);
    QColor fontColor() const { return fontColor_; }
Q_SIGNALS:
    void Click();
    // The caption or the background colour has changed (not sent when set to what it was).
    void captionChanged();
    void colorChanged();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void applyPalette();
    // What the caption stands on: the label's colour, or where it is transparent, that of the
    // nearest widget behind it that fills its background.
    QColor ground() const;
    void sizeToText();
    bool autoSize = true;
    bool sizePending = false;
    QColor color_;
    QColor fontColor_;
};

// A picture control: shows an image at its top-left corner or centred, optionally taking the
// picture's size, and reports clicks.
// A bitmap loaded by name is drawn from its double-size twin where the screen wants it (see
// res::wantsDoubleSize), in the same logical place and size.
class Image : public QWidget
{
    Q_OBJECT
public:
    explicit Image(QWidget *parent = nullptr);
    void setPicture(const QImage &img);
    void loadBitmap(const QString &resourceName); // throws "Resource %s not found"
    const QImage &picture() const { return picture_; }
    void setAutoSize(bool on) { autoSize = on; }
    void setCenter(bool on) { center = on; }
    QString pictureName; // the resource name last loaded, for looking at the board in tests
Q_SIGNALS:
    void Click();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage picture_;
    QString resourceName; // of the bitmap shown, to find its twin; empty for a picture given as is
    bool autoSize = false;
    bool center = false;
};

// The classic toolkit's keyboard cue, kept once for the controls that take the focus: a dotted frame
// that shows where the focus is for focus a key brought, or the program on a key's behalf. Focus
// from a mouse click, or from the window coming to the front, shows none until a key is pressed in
// the control. The control tells it its focus, mouse and key events, and asks it in its paint.
class KeyboardFocusFrame
{
public:
    // Whether the frame shows on the control now.
    bool isShownOn(const QWidget *control) const { return shown && control->hasFocus(); }
    void focusIn(const QFocusEvent *e);
    void mousePressed(QWidget *control);
    void keyPressed(QWidget *control);
    // Draws the frame on the pixels of box's edges: dotted, one pixel wide, in that colour.
    static void paint(QPainter &p, const QRect &box, const QColor &color);

private:
    bool shown = true;
};

// A panel with a raised one-pixel bevel and a solid colour. The bevel's edges are drawn in the
// theme's light and dark colours, made to stand out from the panel by 3:1 where the theme's would
// not (colors::readable).
class Panel : public QFrame
{
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);
    void setColor(const QColor &c);
Q_SIGNALS:
    void Click();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
};

// A button with a 16 x 16 picture left of its caption. It takes the keyboard focus from Tab only,
// so a click leaves the focus where it was; its dotted focus frame shows for focus that a key
// brought, or the program on a key's behalf, until the mouse presses it (KeyboardFocusFrame).
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);
    void setGlyph(const QPixmap &pm);
    // The tooltip: the hint alone, as a mouse player sees it.
    void setHint(const QString &hint);
    QString hint() const { return hint_; }
    // What a screen reader says of the button beyond its caption: this text (none: the hint, or
    // the caption), and the key that presses it in brackets.
    void setDescription(const QString &text);
    void setShortcutText(const QString &keys);
    // While Click is being sent for a mouse click: the time stamp of the mouse release that made it
    // (milliseconds, the window system's clock). Otherwise (Space, Enter, code) empty.
    std::optional<quint64> mouseClickTime() const { return mouseClickTime_; }
Q_SIGNALS:
    void Click();

protected:
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void updateDescription();
    QString hint_;
    QString description_;
    QString keys_;
    std::optional<quint64> mouseClickTime_;
    KeyboardFocusFrame focusFrame;
};

// A group box of radio buttons (RadioButton, below), its items, laid out one below the other.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);
    void setItems(const QStringList &items);
    int itemIndex() const { return index_; }
    void setItemIndex(int index);
    QRadioButton *item(int i) const { return buttons_.value(i); }
    int count() const { return int(buttons_.size()); }
Q_SIGNALS:
    void Click();

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutItems();
    void select(int index, bool byUser);
    QList<QRadioButton *> buttons_;
    int index_ = -1;
};

// A radio button whose focus box is a dotted frame round its caption in the window's text colour,
// as the classic toolkit drew it: the style's own box is a faint tint that stands out too little
// from the window (WCAG 2.1, 1.4.11 asks 3:1). As with the classic keyboard cues, the box is for
// the keyboard: focus given by a mouse click, or by the window coming to the front, shows none
// until a key is pressed. Screen readers are told it is a radio button and whether it is checked
// (Qt calls a radio button that is not auto-exclusive a check box).
class RadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit RadioButton(QWidget *parent = nullptr);
    // Checking unchecks the sibling radio buttons of the same parent without firing their events.
    void setCheckedState(bool on);
Q_SIGNALS:
    void Click();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    // The radio buttons of this one's parent, this one included, in their order on the screen.
    QList<RadioButton *> group() const;
    void updateTabStops();
    KeyboardFocusFrame focusFrame;
};

// An edit for a name, which the game keeps in Windows-1251, one byte a character, as the classic
// toolkit's edits held their text in the code page. A character that code page cannot hold, or a
// control character, never reaches it from the player: where one is typed, pasted (the keys, the
// menu, the middle button) or given by an input method, the edit takes the rest and a screen
// reader hears what was left out and why, so that the edit shows what is stored. Text set by code
// is taken whole, as it is.
class Edit : public QLineEdit
{
    Q_OBJECT
public:
    explicit Edit(QWidget *parent = nullptr);
    void setMaxTyped(int n) { maxTyped = n; }
    // Sets the text by code: taken whole, fires Change when it differs from the current text. It
    // shows from its first letter, as a name the program fills in is read.
    void setTextByCode(const QString &text);
Q_SIGNALS:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    // What the player typed or pasted goes in as far as the typing limit leaves room: the
    // characters a name can hold; a screen reader is told of the others.
    void insertTyped(const QString &text, bool pasted);
    void tellLeftOut(const QString &foreign, bool invisible, bool pasted, bool anyTaken);
    int room() const;
    int maxTyped = 12;
    QString last_;
};

} // namespace pex
