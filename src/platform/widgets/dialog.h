// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the toolkit gave each of the game's dialog windows, kept here once: the fixed black frame,
// the key preview, and a click handler for the window itself.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace pex
{

// A dialog's title bar: the help, authors and preview windows keep the system menu beside the close
// box; the records window has the close box alone.
enum class TitleBar { WithSystemMenu, CloseBoxOnly };

// Sets a dialog up as the game's dialogs are: its title, a client area of width × height that cannot
// be resized, a black background, "MS Sans Serif" of 11 pixels, centred on the desktop when first
// shown.
void setUpDialog(QDialog *dialog, const QString &title, int width, int height,
                 TitleBar bar = TitleBar::WithSystemMenu);

// Key preview: every key pressed in the window, whichever of its controls has the focus (also one
// made later), goes to the handler first. The handler returns true when it has used the key up; the
// control then never sees it. An error raised by the handler is shown in the error box. Belongs to
// the window and ends with it.
class KeyPreview : public QObject
{
public:
    using Handler = std::function<bool(int key)>;
    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    Handler handler_;
};

// The window's own click handler: a left-button click on the window itself, or on a control of it
// that passes clicks on, runs the handler when the button is released inside the window. Presses
// stop there. An error raised by the handler is shown in the error box.
void onWindowClick(QWidget *window, std::function<void()> handler);

} // namespace pex
