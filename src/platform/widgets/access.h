// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What screen readers are told beyond what Qt's own accessibility interfaces say of a widget.
//
// Qt describes its standard controls by itself (a button by its caption, a radio button with its
// checked state). Widgets of the program's own (a tile, the board, a counter) get their role, name,
// value and action here: a description is registered for a widget, or a rule for a kind of widget,
// before a screen reader first asks for it, and Qt's accessibility layer then builds the widget's
// interface from it. News that belongs to no control (a hit, whose turn, the end of a game) goes out
// through an Announcer.
#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pex::access
{

// The Russian name of a picture by its resource name ("A4" gives "игральный кубик"), from the table
// the media generator writes beside the pictures; empty for a picture without one.
QString pictureTitle(const QString &resourceName);

struct Spoken {
    QAccessible::Role role = QAccessible::Client;
    std::function<QString()> name = {};             // none: Qt's own name for the widget
    std::function<QString()> description = {};      // none: Qt's own (the tooltip)
    std::function<std::optional<int>()> value = {}; // a number a screen reader may read and hear change
    std::function<void()> press = {};               // the "Press" action, as a click would press
    std::function<bool()> focused = {};             // the widget stands for the keyboard focus now
    std::function<bool()> checked = {};             // a radio button's or check box's state
    std::function<QWidget *()> focusChild = {};     // the part of the widget that has the focus
    // Instead of Qt's: how the widget stands to others, each (other, what the other is to it),
    // QAccessible::Label meaning "other labels this one". Qt makes a titled group box the label of
    // every control in it, which screen readers then say before each of them; and a screen reader
    // reads a dialog's labels that stand in no relation as its text.
    std::function<QList<std::pair<QWidget *, QAccessible::Relation>>()> relations = {};
};

// Gives w this description. Qt keeps an interface once made for as long as its widget lives, so one
// made before (a screen reader that listens from the start may ask while the window is built, and
// Qt itself may ask before accessibility is on) is dropped here, to be made anew from the
// description.
void describe(QWidget *w, Spoken spoken);

// Describes every widget for which rule gives a description, asked when the widget's interface is
// first made, for as long as owner lives; the rules of earlier calls come first.
void describeAll(QObject *owner, std::function<std::optional<Spoken>(QWidget *)> rule);

// A radio button that keeps its group's rule itself (not auto-exclusive, which Qt would present as
// a check box): presented as a radio button, with its caption, checked state and "Press".
void describeRadioButton(QAbstractButton *button);

// Sends ev to the screen reader when one listens; costs nothing otherwise.
void send(QAccessibleEvent &ev);
// The focus of the screen reader moves to w, a part of the focused widget; or w's name changed.
void focusMoved(QWidget *w);
void nameChanged(QWidget *w);
// A described widget's value changed (a label that shows it sends its name's change by itself).
void valueChanged(QWidget *w);

// While a screen reader runs, whether a key is one it takes for itself: a keypad key other than the
// digits and the decimal point that NumLock types (Orca's review keys, keypad Enter its "where am
// I"), and Insert and Caps Lock, its modifier keys. Qt passes a key to the program when the screen
// reader answers it late, so such a key can still arrive: it is to do nothing there.
bool isScreenReaderKey(const QKeyEvent &key);

// From now on the keys a screen reader takes for itself go nowhere in window, neither to a key
// preview of it nor to its controls. Belongs to window and ends with it.
void keepScreenReaderKeys(QWidget *window);

// The news of a window, for screen readers: each say() shows a new notification that keeps its
// text for good. A screen reader reads a notification's name when it gets to the event, which may
// be a good while later (Orca takes the name then, from its cache or the program); a notification
// renamed meanwhile would be read with the later text, and the earlier one lost. So no message is
// ever renamed: the last one is hidden when the next appears, and one that has been replaced for
// half a minute goes.
class Announcer : public QObject
{
    Q_OBJECT
public:
    // The messages appear in window (in its top-left corner, a pixel large, drawn as nothing).
    explicit Announcer(QWidget *window);
    ~Announcer() override;
    void say(const QString &text);

private:
    QWidget *window_;
    struct Said {
        QPointer<QWidget> message;
        qint64 replacedAt = -1; // on the game's clock; -1 while it is the last one
    };
    QList<Said> said;
};

} // namespace pex::access
