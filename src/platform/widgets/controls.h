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
} // namespace colors

// A font by face name and character height in pixels.
QFont pixelFont(const QString &family, int pixelHeight, bool bold = false);

// A text label. It sizes itself to its text unless given a fixed size; its background is
// transparent unless a colour is set.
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

private:
    void applyPalette();
    bool autoSize = true;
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

// A panel with a raised one-pixel bevel and a solid colour.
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
// brought, or the program on a key's behalf, until the mouse presses it (see RadioButton).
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
    bool focusShown = true;
};

// An item of a RadioGroup: a radio button of its own class, so that screen readers are given the
// game's description of it (a radio button with its checked state) rather than Qt's, which calls a
// radio button that is not auto-exclusive a check box. Its focus box is drawn as the other radio
// buttons' is (see RadioButton).
class RadioGroupItem : public QRadioButton
{
    Q_OBJECT
public:
    RadioGroupItem(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool focusShown = true;
};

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
    void updateTabStop();
    void select(int index, bool byUser);
    QList<QRadioButton *> buttons_;
    int index_ = -1;
};

// A radio button whose focus box is a dotted frame round its caption in the window's text colour,
// as the classic toolkit drew it: the style's own box is a faint tint that stands out too little
// from the window (WCAG 2.1, 1.4.11 asks 3:1). As with the classic keyboard cues, the box is for
// the keyboard: focus given by a mouse click, or by the window coming to the front, shows none
// until a key is pressed.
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
    bool focusShown = true;
};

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

private:
    void insertTyped(QString text);
    int room() const;
    int maxTyped = 12;
    QString last_;
};

} // namespace pex
